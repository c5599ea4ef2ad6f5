# cmake -DSOURCE=... -DBINARY=... -P DefaultGeneratorBuild.cmake
file(REMOVE_RECURSE "${BINARY}")
# A clean environment: no generator chosen by the caller's CMAKE_GENERATOR.
# Without the rules' progress messages: Make runs a program for each (a third
# of this test's CPU time).
unset(ENV{CMAKE_GENERATOR})
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -DORKA_BUILD_TESTS=OFF -DCMAKE_RULE_MESSAGES=OFF
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${out}\n${err}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY}"
  --target orka_databases earlier_version_benchmarks demo_program EncodeDeviceStore
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "build failed:\n${out}\n${err}")
endif()
foreach(file Entity System Local EncodeDevice maintain/Entity.benchmark maintain/NetSys.db.benchmark
    maintain/ResourceSys.db.benchmark maintain/EncodeDevice.benchmark maintain/TVWall.benchmark)
  foreach(dir program test-program)
    if(NOT EXISTS "${BINARY}/${dir}/${file}")
      message(FATAL_ERROR "${dir}/${file} was not laid out")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${BINARY}")
