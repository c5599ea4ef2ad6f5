# cmake -DSOURCE=... -DBINARY=... -DSQLITE3=... -P ProgramTemplate.cmake
# A fresh build folder lays out its program folders; a run in the demo's
# folder registers a super user and adds a device; the folder is built again,
# as the test script does after the demo. The template the build hands the
# tests (what every fixture copies) must still hold what the sources give.
file(REMOVE_RECURSE "${BINARY}")
set(layout orka_databases demo_program EncodeDeviceStore)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(scalar var file sql)
  run("${sql} on ${file}" "${SQLITE3}" -bail "${file}" "${sql}")
  string(STRIP "${out}" out)
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

run(configure "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G Ninja -DORKA_BUILD_TESTS=ON)
run(layout "${CMAKE_COMMAND}" --build "${BINARY}" --target ${layout})

# The template every test is given.
run("listing the tests" "${CMAKE_CTEST_COMMAND}" --test-dir "${BINARY}" --show-only=json-v1 -R "^LocalStoreTest$")
string(JSON properties GET "${out}" tests 0 properties)
string(JSON count LENGTH "${properties}")
math(EXPR last "${count} - 1")
set(template "")
foreach(i RANGE ${last})
  string(JSON name GET "${properties}" ${i} name)
  if(name STREQUAL "ENVIRONMENT")
    string(JSON entries GET "${properties}" ${i} value)
    string(JSON entry_count LENGTH "${entries}")
    math(EXPR entry_last "${entry_count} - 1")
    foreach(j RANGE ${entry_last})
      string(JSON entry GET "${entries}" ${j})
      if(entry MATCHES "^ORKA6300_PROGRAM_TEMPLATE=(.*)$")
        set(template "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
endforeach()
if(template STREQUAL "")
  message(FATAL_ERROR "LocalStoreTest is given no ORKA6300_PROGRAM_TEMPLATE")
endif()

set(demo "${BINARY}/program")
scalar(users_before "${template}/System" "SELECT count(*) FROM User")
scalar(devices_before "${template}/EncodeDevice" "SELECT count(*) FROM Device")

# The demo's run: the first user registered (the super user), a device added.
scalar(ignored "${demo}/System" "INSERT INTO User (Name, Password, Role) VALUES ('operator', 'x', 0)")
scalar(ignored "${demo}/EncodeDevice" "INSERT INTO Device (Name, Address) VALUES ('added in the demo', '127.0.0.9')")
run("layout after the run" "${CMAKE_COMMAND}" --build "${BINARY}" --target ${layout})

scalar(users_after "${template}/System" "SELECT count(*) FROM User")
scalar(devices_after "${template}/EncodeDevice" "SELECT count(*) FROM Device")
scalar(demo_users "${demo}/System" "SELECT count(*) FROM User")
file(REMOVE_RECURSE "${BINARY}")
if(NOT users_after EQUAL users_before OR NOT devices_after EQUAL devices_before)
  message(FATAL_ERROR "the tests' template ${template} changed with a run in ${demo}: "
    "users ${users_before} -> ${users_after}, devices ${devices_before} -> ${devices_after}")
endif()
if(NOT users_before EQUAL 0)
  message(FATAL_ERROR "the tests' template starts with ${users_before} users, the sources give none")
endif()
# The run itself is kept: the demo's folder is not laid out again over it.
if(NOT demo_users EQUAL 1)
  message(FATAL_ERROR "the demo's registered user is gone after the build (${demo_users} users)")
endif()
