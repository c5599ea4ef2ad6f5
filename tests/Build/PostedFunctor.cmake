# cmake -DROOT=<source folder> [-DFIXTURE=<folder>] -P PostedFunctor.cmake
# A call or an event posted to another thread's object carries nothing:
# ThreadSanitizer cannot see Qt's hand-over of what is posted, so what it
# holds (even `this`) is written on one thread and read on another unseen.
# - Every QMetaObject::invokeMethod names its method (a string, its arguments
#   copied through the registered types' hand-over) or posts a lambda that
#   captures nothing, which reads what waits under a lock of ours.
# - Every QTimer::singleShot(delay, object, functor), whatever its delay
#   (Qt posts a call of none as invokeMethod does, and hands a timed one to a
#   timer it moves to the object's thread), calls a member function, a SLOT or
#   a lambda that captures nothing.
# - Every QCoreApplication::postEvent posts an event made in the call that
#   carries nothing but its type (new QEvent(type), or new X without
#   arguments).
# The tests are read for the first only: their deferred calls and events
# drive dialogs on their one thread.
# Posts to an object of the posting thread hand nothing over. Those are
# allowed here, each with why:
# - ModifyCameraDlg's name field, from the dialog's show event: both on the
#   GUI thread.
# - The log search page's rows: the search threads send them to the page's
#   slots by queued signals (copied through the registered types' hand-over);
#   the slot, on the GUI thread, posts them to the page itself.
# - The event list's notices: the model's slot takes them on its thread
#   (queued from others), and the GUI thread adds its own.
# - The main window's restored tab: to a frame it made, on the GUI thread.
# - The screenshot program's timed steps: to a window, on the GUI thread.
# FIXTURE: scans that folder alone (the planted cases), which the scan of the
# tree leaves out.
cmake_minimum_required(VERSION 3.18)
set(allowed
  "ui/DeviceManagement/Widgets/ModifyCameraDlg.cpp: QTimer::singleShot(0, m_pEditName, [edit = m_pEditName]"
  "ui/LocalLog/LocalLogWidget.cpp: QCoreApplication::postEvent(this, new RemoteLogEvent(rows))"
  "ui/LocalLog/LocalLogWidget.cpp: QCoreApplication::postEvent(this, new ClientRecordsEvent(std::move(rows)))"
  "ui/MainWindow/Title/AlarmEvent/Model/EventModel.cpp: QCoreApplication::postEvent(this, new CErrorEvent(time, text))"
  "ui/MainWindow/MainWindow.cpp: QCoreApplication::postEvent(frame, select)"
  "tools/screenshots/ScreenRegistry.cpp: QTimer::singleShot(delayMs, window, [step = std::move(step), done]")
if(DEFINED FIXTURE)
  file(GLOB_RECURSE files ${FIXTURE}/*.h ${FIXTURE}/*.cpp)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/SourceFiles.cmake)
  orka_source_files(files)
  list(FILTER files EXCLUDE REGEX "/tests/Build/PostedFunctorFixture/")
endif()
set(space "[ \t\r\n]*")

# The arguments of a call, from the text after its opening parenthesis:
# arg_count and arg_0, arg_1, ..., split at the commas outside parentheses,
# brackets, braces and strings. Only the first 600 characters are read: a
# functor's body may be cut, its start is kept.
function(call_arguments text)
  string(SUBSTRING "${text}" 0 600 text)
  string(LENGTH "${text}" length)
  set(depth 0)
  set(count 0)
  set(current "")
  set(quoted FALSE)
  set(escaped FALSE)
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${text}" ${at} 1 c)
    math(EXPR at "${at} + 1")
    if(quoted)
      if(escaped)
        set(escaped FALSE)
      elseif(c STREQUAL "\\")
        set(escaped TRUE)
      elseif(c STREQUAL "\"")
        set(quoted FALSE)
      endif()
    elseif(c STREQUAL "\"")
      set(quoted TRUE)
    elseif(c MATCHES "^[[({]$")
      math(EXPR depth "${depth} + 1")
    elseif(c MATCHES "^[])}]$")
      if(depth EQUAL 0)
        break()
      endif()
      math(EXPR depth "${depth} - 1")
    elseif(depth EQUAL 0 AND c STREQUAL ";")
      break()
    elseif(depth EQUAL 0 AND c STREQUAL ",")
      string(STRIP "${current}" current)
      set(arg_${count} "${current}" PARENT_SCOPE)
      math(EXPR count "${count} + 1")
      set(current "")
      continue()
    endif()
    string(APPEND current "${c}")
  endwhile()
  string(STRIP "${current}" current)
  set(arg_${count} "${current}" PARENT_SCOPE)
  math(EXPR count "${count} + 1")
  set(arg_count ${count} PARENT_SCOPE)
endfunction()
set(offences "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${ROOT} ${f})
  set(calls "invokeMethod(")
  if(DEFINED FIXTURE OR NOT rel MATCHES "^tests/")
    list(APPEND calls "singleShot(" "postEvent(")
  endif()
  file(READ ${f} whole)
  foreach(call IN LISTS calls)
    string(LENGTH "${call}" call_length)
    set(text "${whole}")
    set(line 1)
    string(FIND "${text}" "${call}" at)
    while(NOT at EQUAL -1)
      string(SUBSTRING "${text}" 0 ${at} before)
      string(REGEX MATCHALL "\n" breaks "${before}")
      list(LENGTH breaks count)
      math(EXPR line "${line} + ${count}")
      # The text before the call on its line: a comment is skipped.
      string(REGEX REPLACE "^.*\n" "" start "${before}")
      math(EXPR from "${at} + ${call_length}")
      string(SUBSTRING "${text}" ${from} -1 text)
      # The call up to its functor's body, on one line.
      string(REGEX MATCH "^[^;{]+" rest "${text}")
      string(REGEX REPLACE "[ \t\r\n]+" " " rest "${rest}")
      set(carries FALSE)
      if(start MATCHES "^[ \t]*//")
      elseif(call STREQUAL "invokeMethod(")
        # The second argument: a method's name, or a lambda capturing nothing.
        string(REGEX MATCH "^[^,;]*,${space}([^ \t\r\n])([^ \t\r\n]?)" unused "${text}")
        if(NOT CMAKE_MATCH_1 STREQUAL "\"" AND NOT (CMAKE_MATCH_1 STREQUAL "[" AND CMAKE_MATCH_2 STREQUAL "]"))
          set(carries TRUE)
        endif()
      elseif(call STREQUAL "singleShot(")
        # Any delay, a timer type perhaps, and an object to post to (without
        # one it is the call of the posting thread itself); the functor after
        # it: a member function, a SLOT, or a lambda capturing nothing.
        call_arguments("${text}")
        set(functor 2)
        if(arg_1 MATCHES "^Qt::[A-Za-z]*Timer$")
          set(functor 3)
        endif()
        if(arg_count GREATER functor)
          set(posted "${arg_${functor}}")
          if(NOT posted MATCHES "^&" AND NOT posted MATCHES "^\\[\\]" AND NOT posted MATCHES "^SLOT\\(")
            set(carries TRUE)
          endif()
        endif()
      else()
        # The event, made in the call with nothing but its type.
        string(REGEX MATCH "^[^,;]*,${space}([^;]*)" unused "${text}")
        set(event "${CMAKE_MATCH_1}")
        if(NOT event MATCHES "^new${space}QEvent${space}\\("
           AND NOT event MATCHES "^new[ \t\r\n]+[A-Za-z_][A-Za-z_0-9:]*${space}(\\(${space}\\))?${space}\\)")
          set(carries TRUE)
        endif()
      endif()
      if(carries)
        string(STRIP "${start}${call}${rest}" shown)
        if(NOT "${rel}: ${shown}" IN_LIST allowed)
          string(APPEND offences "\n  ${rel}:${line}: ${shown}")
        endif()
      endif()
      string(FIND "${text}" "${call}" at)
    endwhile()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "posted calls and events that carry data (invoke a method by name with copied arguments, "
                      "or hand the data over under a lock and post a call or an event that carries nothing):"
                      "${offences}")
endif()
