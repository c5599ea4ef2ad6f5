# cmake -DROOT=<source folder> [-DFIXTURE=<folder>] -P PostedFunctor.cmake
# A call posted to another thread's object carries nothing in a functor:
# ThreadSanitizer cannot see Qt's hand-over of a posted functor, so what the
# functor holds (even `this`) is written on one thread and read on another
# unseen. Every QMetaObject::invokeMethod names its method (a string, its
# arguments copied through the registered types' hand-over) or posts a
# lambda that captures nothing, which reads what waits under a lock of ours.
# FIXTURE: scans that folder alone (the planted case), which the scan of the
# tree leaves out.
if(DEFINED FIXTURE)
  file(GLOB_RECURSE files ${FIXTURE}/*.h ${FIXTURE}/*.cpp)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/SourceFiles.cmake)
  orka_source_files(files)
  list(FILTER files EXCLUDE REGEX "/tests/Build/PostedFunctorFixture/")
endif()
set(offences "")
foreach(f IN LISTS files)
  file(READ ${f} text)
  string(FIND "${text}" "invokeMethod(" at)
  set(line 1)
  while(NOT at EQUAL -1)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks count)
    math(EXPR line "${line} + ${count}")
    # The text before the call on its line: a comment is skipped.
    string(REGEX REPLACE "^.*\n" "" start "${before}")
    math(EXPR from "${at} + 13")
    string(SUBSTRING "${text}" ${from} -1 text)
    # The call up to its functor's body, on one line.
    string(REGEX MATCH "^[^;{]+" rest "${text}")
    string(REGEX REPLACE "[ \t\r\n]+" " " rest "${rest}")
    if(NOT start MATCHES "^[ \t]*//")
      # The second argument: a method's name, or a lambda capturing nothing.
      string(REGEX MATCH "^[^,;]*,[ \t\r\n]*([^ \t\r\n])([^ \t\r\n]?)" unused "${text}")
      if(NOT CMAKE_MATCH_1 STREQUAL "\"" AND NOT (CMAKE_MATCH_1 STREQUAL "[" AND CMAKE_MATCH_2 STREQUAL "]"))
        file(RELATIVE_PATH rel ${ROOT} ${f})
        string(STRIP "${start}invokeMethod(${rest}" shown)
        string(APPEND offences "\n  ${rel}:${line}: ${shown}")
      endif()
    endif()
    string(FIND "${text}" "invokeMethod(" at)
  endwhile()
endforeach()
if(offences)
  message(FATAL_ERROR "posted functors that carry data (invoke a method by name with copied arguments, "
                      "or hand the data over under a lock and post a call that carries nothing):${offences}")
endif()
