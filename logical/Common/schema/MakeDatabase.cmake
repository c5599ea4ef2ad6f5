# Builds one database file from its schema: cmake -DSQLITE3=... -DSCHEMA=...
# -DOUTPUTS="a;b" -P MakeDatabase.cmake. Each output is made owner-only.
list(GET OUTPUTS 0 first)
set(tmp "${first}.tmp")
# Not every generator makes an output's folder before running its command.
get_filename_component(tmp_dir "${tmp}" DIRECTORY)
file(MAKE_DIRECTORY "${tmp_dir}")
file(REMOVE "${tmp}")
execute_process(COMMAND "${SQLITE3}" -bail "${tmp}" INPUT_FILE "${SCHEMA}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  file(REMOVE "${tmp}")
  message(FATAL_ERROR "${SCHEMA}: ${err}")
endif()
foreach(output IN LISTS OUTPUTS)
  get_filename_component(dir "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(REMOVE "${output}")
  file(COPY_FILE "${tmp}" "${output}")
  file(CHMOD "${output}" PERMISSIONS OWNER_READ OWNER_WRITE)
endforeach()
file(REMOVE "${tmp}")
