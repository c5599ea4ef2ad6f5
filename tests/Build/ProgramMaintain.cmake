# The program folder the client's own target lays out (as scripts/run-demo.sh
# builds it) converts earlier databases:
#  - every file the build lays out in program/maintain/ is made on the way to
#    the target Orka6300 (read from the build's graph, nothing is built);
#  - a folder of only what that target lays out (maintain/ and the files beside
#    the program, copied from the tests' template) imports an earlier
#    "NetSys.db", converts it at start, and refuses an Access "NetSys.mdb"
#    with the message the README quotes.
# cmake -DNINJA=... -DBUILD=<build folder> -DTEMPLATE=<tests' template> -DCHILD=<ImportChild>
#       -DSQLITE3=... -DSCHEMA=<NetSys schema> -DFIXTURE=<earlier rows> -DWORK=<folder> -P ProgramMaintain.cmake
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${text}\n${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

run(all "${NINJA}" -C "${BUILD}" -t targets all)
string(REGEX MATCHALL "(^|\n)program/maintain/[^:\n]+:" laid "${all}")
list(TRANSFORM laid REPLACE "^\n?(.*):$" "\\1")
run(graph "${NINJA}" -C "${BUILD}" -t graph Orka6300)
string(REGEX MATCHALL "\"program/[^\"]+\"" reached "${graph}")
list(TRANSFORM reached REPLACE "\"" "")
list(REMOVE_DUPLICATES reached)
set(missing ${laid})
list(REMOVE_ITEM missing ${reached})
if(NOT laid OR missing)
  message(FATAL_ERROR "not laid out by the target Orka6300: ${missing} (of: ${laid})")
endif()

# lay_out(folder): what the conversion reads of the target's program folder,
# maintain/ and the files beside the program.
file(REMOVE_RECURSE "${WORK}")
function(lay_out folder)
  foreach(node IN LISTS reached)
    string(REGEX REPLACE "^program/" "" name "${node}")
    if(name MATCHES "^maintain/[^/]+$" OR (name MATCHES "^[^/]+$" AND NOT name STREQUAL "Orka6300"))
      get_filename_component(dir "${folder}/${name}" DIRECTORY)
      file(MAKE_DIRECTORY "${dir}")
      file(COPY_FILE "${TEMPLATE}/${name}" "${folder}/${name}")
    endif()
  endforeach()
endfunction()
# child(folder, expected output, arguments...)
function(child folder expected)
  run(out "${CHILD}" "${folder}" ${ARGN})
  string(STRIP "${out}" out)
  if(NOT out STREQUAL "ready\n${expected}")
    message(FATAL_ERROR "${ARGN}: expected\n${expected}\ngot\n${out}")
  endif()
endfunction()
function(query file sql expected)
  run(out "${SQLITE3}" "${file}" "${sql}")
  string(STRIP "${out}" out)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "${file}: ${sql} gave '${out}', expected '${expected}'")
  endif()
endfunction()

set(earlier "${WORK}/NetSys.db")
execute_process(COMMAND "${CMAKE_COMMAND}" -DSQLITE3=${SQLITE3} "-DSCHEMA=${SCHEMA};${FIXTURE}" "-DOUTPUTS=${earlier}"
  -P "${CMAKE_CURRENT_LIST_DIR}/../../logical/Common/schema/MakeDatabase.cmake" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot make the earlier database")
endif()

# Imported, it arrives with the next start.
set(imported "${WORK}/imported")
lay_out("${imported}")
child("${imported}" "done 0" "${earlier}")
query("${imported}/Entity" "SELECT COUNT(*) FROM Grouping" "0")
child("${imported}" "done 0" --check)
query("${imported}/Entity" "SELECT Name FROM Grouping" "Earlier site")

# Found at start, it is converted into every store.
set(started "${WORK}/started")
lay_out("${started}")
file(COPY_FILE "${earlier}" "${started}/NetSys.db")
child("${started}" "done 0" --check)
query("${started}/Entity" "SELECT Name FROM Grouping" "Earlier site")
query("${started}/maintain/EncodeDevice" "SELECT COUNT(*) FROM Device" "3")
query("${started}/maintain/MainView" "SELECT ViewName FROM MainViewInfo" "Entrance view")

set(access "${imported}/NetSys.mdb")
file(WRITE "${access}" "Standard Jet DB")
child("${imported}" "done 1\nFailed to import database, error code:Access databases (NetSys.mdb) are not converted: \
convert the file with an earlier version first, then import the NetSys.db it makes. File: ${access}
Nothing was imported from ${access}." "${access}")
file(REMOVE_RECURSE "${WORK}")
