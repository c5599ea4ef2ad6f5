# cmake -DLINE=<n> -DRULES=<rule file> -DBREAKS=<LayeringBreaks.txt> -DFIXTURE=<LayeringFixture>
#       -DGRAPH=<the fixture's link graph> -DQT_INCLUDE=<Qt include root> -P LayeringBreak.cmake
# Checks the n-th rule line against the fixture alone: LayeringTest must fail
# and say every "=>" text the breaks file gives for that line, and none of
# its "!>" texts. The fixture's link graph is written by configuring it with
# the build's own graph writer (LayeringFixtureTest, once for every line).
cmake_minimum_required(VERSION 3.18)

file(STRINGS "${RULES}" rules REGEX "^[^#].*:")
math(EXPR at "${LINE} - 1")
list(GET rules ${at} rule)
string(REGEX REPLACE ":.*$" "" key "${rule}")
separate_arguments(key UNIX_COMMAND "${key}")
list(JOIN key " " key)

set(says "")
set(never "")
file(STRINGS "${BREAKS}" breaks REGEX "^[^#].* [=!]> ")
foreach(b IN LISTS breaks)
  string(REGEX MATCH "^(.*) ([=!])> (.*)$" unused "${b}")
  separate_arguments(folders UNIX_COMMAND "${CMAKE_MATCH_1}")
  list(JOIN folders " " folders)
  if(folders STREQUAL key)
    if(CMAKE_MATCH_2 STREQUAL "=")
      list(APPEND says "${CMAKE_MATCH_3}")
    else()
      list(APPEND never "${CMAKE_MATCH_3}")
    endif()
  endif()
endforeach()
if(NOT says)
  message(FATAL_ERROR "Rule line ${LINE} (${rule}) has no planted break in ${BREAKS}")
endif()

if(NOT EXISTS "${GRAPH}")
  message(FATAL_ERROR "The fixture's targets have no link graph at ${GRAPH} (LayeringFixtureTest writes it)")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -DRULES=${RULES} -DGRAPH=${GRAPH}
          -DINCLUDES=${FIXTURE}/include -DQT_INCLUDE=${QT_INCLUDE} -DLINE=${LINE}
          -P ${CMAKE_CURRENT_LIST_DIR}/Layering.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(faults "")
if(result EQUAL 0)
  list(APPEND faults "LayeringTest passed on the planted breaks")
endif()
foreach(text IN LISTS says)
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    list(APPEND faults "it did not say: ${text}")
  endif()
endforeach()
foreach(text IN LISTS never)
  string(FIND "${out}" "${text}" at)
  if(NOT at EQUAL -1)
    list(APPEND faults "it said what the rule allows: ${text}")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "Rule line ${LINE} (${rule}):\n  ${faults}\nLayeringTest said:\n${out}")
endif()
message(STATUS "Rule line ${LINE} (${rule}) finds its planted breaks.")
