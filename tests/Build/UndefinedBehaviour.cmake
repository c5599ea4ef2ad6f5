# Runs PROBE with the tests' sanitizer environment (ENV, "NAME=value" pairs
# parted by "|"): it must
# report the undefined behaviour and end with a failure, as a test that
# causes some would.
string(REPLACE "|" ";" pairs "${ENV}")
foreach(pair IN LISTS pairs)
  string(FIND "${pair}" "=" at)
  string(SUBSTRING "${pair}" 0 ${at} name)
  math(EXPR from "${at} + 1")
  string(SUBSTRING "${pair}" ${from} -1 value)
  set(ENV{${name}} "${value}")
endforeach()
execute_process(COMMAND ${PROBE} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "the probe went on after undefined behaviour:\n${out}${err}")
endif()
if(NOT err MATCHES "runtime error: signed integer overflow")
  message(FATAL_ERROR "the probe failed without the sanitizer's report (${result}):\n${out}${err}")
endif()
