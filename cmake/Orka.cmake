# Shared build helpers.

include(${CMAKE_CURRENT_LIST_DIR}/LinkGraph.cmake)

# What a program run by a test gets under a sanitizer. Leak suppressions name
# functions, so allocation stacks are unwound whole (Qt has no frame
# pointers). Races are looked for where instrumented code is on the stack:
# memory Qt allocates and frees inside itself (its posted events) is its own.
# Undefined behaviour halts the program with its stack. The instrumented code
# runs several times slower, so every test gets that much more time (and the
# tests' own waits alike: tests/support/Slowdown.h).
#
# A test that makes millions of allocations and leaves nothing of Qt's behind
# (what Qt makes while a test's application starts is not tracked) unwinds
# them by frame pointers instead, several times faster:
#   set_property(TEST name APPEND PROPERTY ENVIRONMENT ${ORKA_SANITIZER_FAST_UNWIND})
set(ORKA_SANITIZER_ENV "")
set(ORKA_SANITIZER_FAST_UNWIND "")
set(ORKA_SANITIZER_TIME_FACTOR 1)
if(ORKA_SANITIZE STREQUAL "address")
  set(ORKA_SANITIZER_ENV
    "ASAN_OPTIONS=fast_unwind_on_malloc=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  set(ORKA_SANITIZER_FAST_UNWIND "ASAN_OPTIONS=fast_unwind_on_malloc=1")
  set(ORKA_SANITIZER_TIME_FACTOR 3)
elseif(ORKA_SANITIZE STREQUAL "thread")
  set(ORKA_SANITIZER_ENV
    "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/tsan.supp:ignore_noninstrumented_modules=1")
  set(ORKA_SANITIZER_TIME_FACTOR 5)
endif()

# A program that loads plug-ins: they take the logic layer, the device SDK
# layer, the database access and the logger from it, so it exports its
# symbols and keeps every object of those libraries (a plug-in may ask for one
# the program never calls itself). The toolkit too: a plug-in's dialog derives
# from its base dialog, whose type and virtual functions the loader binds when
# the plug-in is loaded, also in a program that never shows a window.
function(orka_plugin_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE orka_platform_orkaguitoolkit)
  target_link_options(${target} PRIVATE LINKER:--whole-archive $<TARGET_FILE:orka_platform_vexnetsdk>
    $<TARGET_FILE:orka_platform_zut> $<TARGET_FILE:orka_platform_base> $<TARGET_FILE:orka_logical_common>
    $<TARGET_FILE:orka_sqlite3do> $<TARGET_FILE:orka_platform_orkaguitoolkit> LINKER:--no-whole-archive)
endfunction()

# A program that loads the main-view plug-in as well (in place of
# orka_plugin_host): the plug-in's page also takes the frame's page base, the
# group tree, the data controller's models, the views and the play-window
# library from it, kept in whole like the logic layer.
function(orka_mainview_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE orka_ui_mainwindow orka_ui_mainwindow_common_grouptree orka_orkaplaywindow
    orka_platform_uidatacontroller_models orka_logical_view)
  # One whole-archive group: linker options are de-duplicated, so a second
  # group would lose its switches.
  target_link_options(${target} PRIVATE LINKER:--whole-archive $<TARGET_FILE:orka_platform_vexnetsdk>
    $<TARGET_FILE:orka_platform_zut> $<TARGET_FILE:orka_platform_base> $<TARGET_FILE:orka_logical_common>
    $<TARGET_FILE:orka_sqlite3do> $<TARGET_FILE:orka_orkaplaywindow> $<TARGET_FILE:orka_ui_mainwindow_common_grouptree> $<TARGET_FILE:orka_logical_view>
    $<TARGET_FILE:orka_ui_mainwindow> LINKER:--no-whole-archive)
  add_dependencies(${target} orka_plugins_mainview)
endfunction()

# Precompiled Qt headers for a target that asks for them. GCC reads a
# precompiled header whole, so each target gets a small one of its own. clang
# reads one lazily: the targets share larger ones (cmake/pch for the
# libraries, tests/support for the tests), given by orka_share_pch once every
# target's links are known.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ORKA_SHARED_PCH TRUE)
else()
  set(ORKA_SHARED_PCH FALSE)
endif()
function(orka_qt_pch target)
  if(ORKA_SHARED_PCH)
    set_property(GLOBAL APPEND PROPERTY ORKA_PCH_LIBRARIES ${target})
  else()
    target_precompile_headers(${target} PRIVATE
      <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QMap> <QtCore/QVector>)
  endif()
endfunction()

# Whether the target what's headers, definitions and flags reach target's
# compile: through target's own links and, from there on, the links each
# passes on to its users. A link only for linking ($<LINK_ONLY:...>, a static
# library's private one) passes nothing on: a target given a precompiled
# header made with what's flags would compile with others than the header's.
function(orka_compile_sees target what out)
  set(${out} FALSE PARENT_SCOPE)
  set(seen "")
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  while(queue)
    list(POP_FRONT queue t)
    if(t MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    if(t STREQUAL what)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(real ${t} ALIASED_TARGET)
    if(real)
      list(APPEND queue ${real})
      continue()
    endif()
    get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND queue ${links})
    endif()
  endwhile()
endfunction()

# Gives the targets that asked for precompiled headers the shared ones when
# clang builds: a library compiled with QtWidgets the set with it, one with
# QtCore only the QtCore one; a test compiled with Qt the tests' set.
function(orka_share_pch)
  if(NOT ORKA_SHARED_PCH)
    return()
  endif()
  get_property(libraries GLOBAL PROPERTY ORKA_PCH_LIBRARIES)
  foreach(t IN LISTS libraries)
    orka_compile_sees(${t} Qt5::Widgets widgets)
    orka_compile_sees(${t} Qt5::Core core)
    if(widgets)
      target_precompile_headers(${t} REUSE_FROM orka_cmake_pch_widgets)
    elseif(core)
      target_precompile_headers(${t} REUSE_FROM orka_cmake_pch_core)
    endif()
  endforeach()
  get_property(tests GLOBAL PROPERTY ORKA_PCH_TESTS)
  foreach(t IN LISTS tests)
    orka_compile_sees(${t} Qt5::Core qt)
    if(qt)
      target_precompile_headers(${t} REUSE_FROM orka_tests_support_pch)
    endif()
  endforeach()
endfunction()

# Switches AUTOMOC off for the targets in which it would find nothing to
# process when clang builds (GCC folders keep their targets as they are): it
# still ran the compiler for its macros and compiled an empty file for each.
# What it reads is a target's sources and the headers beside them of the same
# name (also "_p"); a source that is not there yet keeps it on.
function(orka_automoc_where_needed)
  if(NOT ORKA_SHARED_PCH)
    return()
  endif()
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    foreach(t IN LISTS targets)
      get_target_property(automoc ${t} AUTOMOC)
      get_target_property(type ${t} TYPE)
      if(NOT automoc OR type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      get_target_property(sources ${t} SOURCES)
      get_target_property(source_dir ${t} SOURCE_DIR)
      set(needed FALSE)
      foreach(src IN LISTS sources)
        if(src MATCHES "\\$<")
          set(needed TRUE)
          break()
        endif()
        if(NOT src MATCHES "\\.(cpp|cc|cxx|h|hpp)$")
          continue()
        endif()
        get_filename_component(src ${src} ABSOLUTE BASE_DIR ${source_dir})
        if(NOT EXISTS ${src})
          set(needed TRUE)
          break()
        endif()
        get_filename_component(dir ${src} DIRECTORY)
        get_filename_component(base ${src} NAME_WLE)
        foreach(f ${src} ${dir}/${base}.h ${dir}/${base}.hpp ${dir}/${base}_p.h)
          if(EXISTS ${f})
            file(STRINGS ${f} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|moc_|\\.moc[\">]" LIMIT_COUNT 1)
            if(hits)
              set(needed TRUE)
              break()
            endif()
          endif()
        endforeach()
        if(needed)
          break()
        endif()
      endforeach()
      if(NOT needed)
        set_target_properties(${t} PROPERTIES AUTOMOC OFF)
      endif()
    endforeach()
  endwhile()
endfunction()

# A target that shares the libraries' precompiled headers when clang builds
# (a program compiled with them); nothing for GCC.
function(orka_shared_pch target)
  if(ORKA_SHARED_PCH)
    orka_qt_pch(${target})
  endif()
endfunction()

# When clang builds, a test's own code is compiled without optimisation: its
# gtest and Qt templates took most of the build's time at -O3, and the code it
# tests keeps the build type's flags in its libraries. Sanitizer builds keep
# them for the tests too, and so do GCC's (their folders' objects stay valid).
function(orka_test_code target)
  if(ORKA_SHARED_PCH AND ORKA_SANITIZE STREQUAL "")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# Library targets are named mechanically after the folder that defines them:
# "orka_" and the folder's path from the source root in lower case with "_"
# for "/" (platform/Base: orka_platform_base, logical/Entity/DatabaseSession:
# orka_logical_entity_databasesession); a further target of the same folder
# adds "_<what>" (orka_logical_alarm_core). orka_write_link_graph checks it.
function(orka_target_prefix out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(TOLOWER "orka_${rel}" prefix)
  string(REPLACE "/" "_" prefix "${prefix}")
  set(${out} ${prefix} PARENT_SCOPE)
endfunction()

# A library's users include its headers by their path from the source root
# ("logical/Entity/Group.h"; below platform/ without it: "Base/Log.h") and see
# nothing else of the tree: the headers are linked into a folder of the
# target's own, which is its only public include path. Without HEADERS every
# header of the folder is staged, but those of subfolders that are targets of
# their own.
function(orka_stage_headers target)
  cmake_parse_arguments(A "" "" "HEADERS" ${ARGN})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "^platform/" "" inc "${rel}")
  set(staged ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${staged})
  if(A_HEADERS)
    set(headers ${A_HEADERS})
  else()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
      ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  endif()
  foreach(h IN LISTS headers)
    set(own TRUE)
    get_filename_component(dir ${h} DIRECTORY)
    while(dir)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        set(own FALSE)
      endif()
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    if(own)
      get_filename_component(dir ${staged}/${inc}/${h} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${h} ${staged}/${inc}/${h} SYMBOLIC)
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${staged})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${staged})
  else()
    target_include_directories(${target} PUBLIC ${staged})
  endif()
endfunction()

# orka_add_library(NAME [INTERFACE] SOURCES ... [HEADERS ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [QT])
# A static library (or a header-only one) with its headers staged.
function(orka_add_library name)
  cmake_parse_arguments(A "QT;INTERFACE" "" "SOURCES;HEADERS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(A_INTERFACE)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_PUBLIC_LIBS})
  else()
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  endif()
  orka_stage_headers(${name} HEADERS ${A_HEADERS})
  if(A_QT)
    orka_qt_pch(${name})
  endif()
endfunction()

# A program that loads the encoding-device plug-in from the demo program
# folder: the plug-in takes the logic layer, the device SDK layer and the
# logger from the program, so they are exported and kept in whole (one
# instance of each).
function(orka_host_plugins target)
  orka_plugin_host(${target})
  add_dependencies(${target} orka_plugins_encodedevicemanager demo_program orka_databases)
endfunction()

# The program folder's files are laid out twice (ORKA_PROGRAM_DIRS): in
# program/, where the demo runs, and in test-program/, the template every test
# copies. A run changes its folder (users, devices, databases, logs), so the
# tests never start from the demo's. Each folder's file has a command of its
# own: remaking one never overwrites the other.
# orka_program_binary(target [SUBDIR dir]): a program or plug-in built into
# the program folder (or its subfolder dir), and copied into the tests'
# template with every build of it, so whatever depends on the target finds both.
function(orka_program_binary target)
  cmake_parse_arguments(A "" "SUBDIR" "" ${ARGN})
  set(dir ${ORKA_PROGRAM_DIR})
  set(test_dir ${ORKA_TEST_PROGRAM_DIR})
  if(A_SUBDIR)
    string(APPEND dir /${A_SUBDIR})
    string(APPEND test_dir /${A_SUBDIR})
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir} LIBRARY_OUTPUT_DIRECTORY ${dir})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${test_dir}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${test_dir}/
    VERBATIM)
endfunction()

# The tests' runtime folder (Qt's and the web server's locks and sockets), of the build's own: without
# one, Qt makes /tmp/runtime-<user>, which outlives the run.
set(ORKA_TEST_RUNTIME_DIR "${CMAKE_BINARY_DIR}/test-runtime")
file(MAKE_DIRECTORY "${ORKA_TEST_RUNTIME_DIR}")
file(CHMOD "${ORKA_TEST_RUNTIME_DIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# The tests' temporary folder, of the build's own (TMPDIR): Qt names its
# shared memory after a file there, so the stream server's segment of a test
# here is never that of another build's tests running on the machine.
set(ORKA_TEST_TMP_DIR "${CMAKE_BINARY_DIR}/test-tmp")
file(MAKE_DIRECTORY "${ORKA_TEST_TMP_DIR}")
# The tests' home folders, of the build's own, one a test: the default video,
# capture and profile folders lie in the home (and Qt keeps caches there), so
# a test run writes nothing into the user's, and two tests never into one.
set(ORKA_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")

include(CheckLinkerFlag)
# Not under GCC's thread sanitizer: there an exception thrown on several
# threads at once in a program lld linked finds no handler and ends the
# program in std::terminate (GNU ld's link unwinds as it should).
if(ORKA_SANITIZE STREQUAL "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ORKA_HAVE_LLD OFF)
else()
  check_linker_flag(CXX -fuse-ld=lld ORKA_HAVE_LLD)
endif()

# CTest fixes a test's time-out when the folder is configured, however busy
# the machine is when the test runs (a developer's machine building and
# testing beside it): each time-out leaves room for a machine this many times
# slower than the figure was chosen on. The tests' own deadlines grow with the
# load they see (tests/support/Slowdown.h, tests/support/slowdown.sh), so
# only a test that hangs waits this out.
set(ORKA_TEST_LOAD_ALLOWANCE 4)

# The time a test that sets its own gets: seconds, times the sanitizer build's
# factor and the load allowance.
function(orka_test_timeout var seconds)
  math(EXPR scaled "${seconds} * ${ORKA_SANITIZER_TIME_FACTOR} * ${ORKA_TEST_LOAD_ALLOWANCE}")
  set(${var} ${scaled} PARENT_SCOPE)
endfunction()

# orka_add_test(NAME SOURCES ... LIBS ... [GUI [X_SERVER]] [QT] [NO_GTEST_MAIN] [TIMEOUT s])
# NAME is what it tests, in CamelCase, ending in "Test" (AlarmTest, ProtocolTest).
# One executable, one CTest entry. The gtest main starts a QCoreApplication;
# GUI tests (the only ones that may make widgets) get a QApplication on the
# offscreen platform, or with X_SERVER on an X server of their own.
function(orka_add_test name)
  cmake_parse_arguments(A "GUI;QT;NO_GTEST_MAIN;X_SERVER" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_NO_GTEST_MAIN)
    target_link_libraries(${name} PRIVATE ${A_LIBS} orka_tests_support GTest::gtest GTest::gmock)
  elseif(A_GUI)
    target_link_libraries(${name} PRIVATE ${A_LIBS} orka_tests_support_main_gui GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} orka_tests_support_main GTest::gtest GTest::gmock)
  endif()
  orka_test_code(${name})
  # Every test's code sees tests/support/QtPrinters.h (a failed check prints a
  # QString as its text): the tests' shared precompiled header holds it when
  # clang builds; a precompiled header of a test's own must come first.
  set(printers ${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h)
  if(ORKA_SHARED_PCH)
    set_property(GLOBAL APPEND PROPERTY ORKA_PCH_TESTS ${name})
  elseif(A_QT)
    orka_qt_pch(${name})
    target_precompile_headers(${name} PRIVATE "${printers}")
  else()
    target_compile_options(${name} PRIVATE -include ${printers})
  endif()
  # lld links a test program in a fraction of GNU ld's time.
  if(ORKA_HAVE_LLD)
    target_link_options(${name} PRIVATE -fuse-ld=lld)
  endif()
  # X_SERVER: a GUI test on an X server of its own (xcb), for what only a
  # window system shows; the others run offscreen.
  if(A_X_SERVER)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/OnXServer.sh $<TARGET_FILE:${name}>)
    set(platform xcb)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(platform offscreen)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  orka_test_timeout(A_TIMEOUT ${A_TIMEOUT})
  set(env "QT_QPA_PLATFORM=${platform};ORKA6300_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;ORKA6300_PROGRAM_TEMPLATE=${ORKA_TEST_PROGRAM_DIR};XDG_RUNTIME_DIR=${ORKA_TEST_RUNTIME_DIR};TMPDIR=${ORKA_TEST_TMP_DIR};HOME=${ORKA_TEST_HOME}/${name}")
  file(MAKE_DIRECTORY "${ORKA_TEST_HOME}/${name}")
  list(APPEND env ${ORKA_SANITIZER_ENV})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# Adds every child folder of the current source folder that has a
# CMakeLists.txt, in name order; orka_add_child_dirs(EXCEPT name ...) skips some.
function(orka_add_child_dirs)
  cmake_parse_arguments(A "" "" "EXCEPT" ${ARGN})
  # Re-checked at build time, so a folder that arrives with a pull joins without a manual configure.
  file(GLOB lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list IN LISTS lists)
    get_filename_component(child ${list} DIRECTORY)
    if(NOT child IN_LIST A_EXCEPT)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()


# orka_add_ui_state([SOURCES ...] [PUBLIC_LIBS ...]) in any State/ folder of
# ui/ (ui/<Module>/State, ui/<Module>/<Part>/State), OrkaPlayWindow/ or
# plugins/: a page's state as plain values and functions. The target is named
# after the folder (orka_ui_<module>_state) and links QtCore and the logic interfaces;
# PUBLIC_LIBS may add the toolkit's widget-free core, nothing else but what
# cmake/LayeringRules.txt grants a folder (LayeringTest). Users include it as "ui/<Module>/State/X.h". Without
# sources it is an empty target a later page fills. A module name before
# SOURCES, as earlier calls give it, is ignored: the folder names the target.
function(orka_add_ui_state)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_LIBS" ${ARGN})
  orka_target_prefix(prefix)
  if(NOT prefix MATCHES "_state$")
    message(FATAL_ERROR "orka_add_ui_state belongs in a State folder, not ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  if(A_SOURCES)
    orka_add_library(${prefix} QT SOURCES ${A_SOURCES} PUBLIC_LIBS Qt5::Core orka_logical_api ${A_PUBLIC_LIBS})
  else()
    orka_add_library(${prefix} INTERFACE PUBLIC_LIBS Qt5::Core orka_logical_api ${A_PUBLIC_LIBS})
  endif()
endfunction()
