# orka_source_files(out): the C++ sources and headers of the tree below ROOT
# that the source scans read (the program, its tests, tools, benchmarks and
# fuzz targets).
function(orka_source_files out)
  set(files "")
  foreach(dir platform logical controller plugins ui OrkaPlayWindow app tests tools bench fuzz CapabilitySet Sqlite3DO demo)
    file(GLOB_RECURSE found ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
