# cmake -DSOURCE=... -DBINARY=... -DCXX=clang++|g++ -DCC=clang|gcc -DGENERATOR=... -DMAKE_PROGRAM=...
#   -DSANITIZE=thread|address [-DEXTRA=a|b] -P PrecompiledHeaderFlags.cmake
# Configures the tree with the compiler and the sanitizer into BINARY (nothing
# is built) and checks, in the compile commands CMake wrote, that every file
# compiled with a precompiled header is compiled as the header was: clang
# refuses a header made with other position-independence ("is pie differs"),
# another sanitizer, optimisation or language standard; GCC passes over one
# made with another sanitizer with a warning (an error in a build with
# warnings as errors).
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${BINARY}")
string(REPLACE "|" ";" extra "${EXTRA}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G "${GENERATOR}" -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
          -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} -DORKA_SANITIZE=${SANITIZE} -DORKA_BUILD_TESTS=ON
          ${extra}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE_RECURSE "${BINARY}")
  message(FATAL_ERROR "configure failed:\n${out}\n${err}")
endif()
# Its lines of folders and commands only (a list of its lines whole would not
# split after its opening "[").
file(READ "${BINARY}/compile_commands.json" json)
file(REMOVE_RECURSE "${BINARY}")
string(REGEX MATCHALL "\"(directory|command)\": \"[^\n]*" lines "${json}")

# The flags clang checks a precompiled header against, as one text.
function(header_flags command out)
  set(result "")
  foreach(pattern " -f(no-)?(pic|PIC|pie|PIE)" " -O[^ ]*" " -std=[^ ]*")
    set(last "")
    string(REGEX MATCHALL "${pattern}" found "${command}")
    list(POP_BACK found last)
    string(APPEND result "${last}")
  endforeach()
  string(REGEX MATCHALL " -f(no-)?sanitize[^ ]*" found "${command}")
  list(JOIN found "" sanitize)
  set(${out} "${result}${sanitize}" PARENT_SCOPE)
endfunction()

# A file of the current command compiled with the precompiled header PCH.
macro(user_of pch)
  string(MD5 key "${pch}")
  string(REGEX MATCH " -o [^ ]*CMakeFiles/([^/ ]+)\\.dir/" target "${command}")
  list(APPEND users "${key}|${CMAKE_MATCH_1}|${flags}")
endmacro()

set(directory "")
set(made "")
set(users "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\"directory\": \"(.*)\",?$")
    set(directory "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^\"command\": \"(.*)\",?$")
    set(command "${CMAKE_MATCH_1}")
    header_flags("${command}" flags)
    if(command MATCHES " -x c\\+\\+-header " AND command MATCHES " -o ([^ ]+)")
      set(pch "${CMAKE_MATCH_1}")
      if(NOT IS_ABSOLUTE "${pch}")
        set(pch "${directory}/${pch}")
      endif()
      string(MD5 key "${pch}")
      set(made_${key} "${flags}")
      list(APPEND made ${key})
    elseif(command MATCHES " -include-pch -Xclang ([^ ]+)")
      user_of("${CMAKE_MATCH_1}")
    elseif(command MATCHES " -include ([^ ]*/cmake_pch\\.hxx) ")
      # GCC reads "<file>.gch" in place of CMake's header it is told to include
      # (a test's plain -include of a header of ours is no precompiled one).
      user_of("${CMAKE_MATCH_1}.gch")
    endif()
  endif()
endforeach()

list(LENGTH users count)
if(count EQUAL 0)
  message(FATAL_ERROR "no file is compiled with a precompiled header: nothing was checked")
endif()
set(wrong "")
foreach(user IN LISTS users)
  string(REPLACE "|" ";" parts "${user}")
  list(GET parts 0 key)
  list(GET parts 1 target)
  list(GET parts 2 flags)
  if(NOT key IN_LIST made)
    list(APPEND wrong "${target}: its header is made by no command")
  elseif(NOT flags STREQUAL made_${key})
    list(APPEND wrong "${target}: compiled with '${flags}', its header with '${made_${key}}'")
  endif()
endforeach()
list(REMOVE_DUPLICATES wrong)
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "${SANITIZE}: compiled otherwise than their precompiled header:\n  ${text}")
endif()
list(LENGTH made headers)
message(STATUS "${SANITIZE}: ${count} files compiled as their ${headers} precompiled headers")
