# Shared build helpers.

# Precompiled Qt headers, shared by every target that asks for them.
function(orka_qt_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QMap> <QtCore/QVector>)
endfunction()

# orka_add_library(NAME [STATIC] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [QT])
function(orka_add_library name)
  cmake_parse_arguments(A "QT" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform ${A_INCLUDES})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  if(A_QT)
    orka_qt_pch(${name})
  endif()
endfunction()

# orka_add_test(NAME SOURCES ... LIBS ... [GUI] [QT] [NO_GTEST_MAIN] [TIMEOUT s])
# One executable, one CTest entry. The gtest main starts a QCoreApplication;
# GUI tests (the only ones that may make widgets) get a QApplication on the
# offscreen platform.
function(orka_add_test name)
  cmake_parse_arguments(A "GUI;QT;NO_GTEST_MAIN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_NO_GTEST_MAIN)
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  elseif(A_GUI)
    target_link_libraries(${name} PRIVATE ${A_LIBS} orka_test_main_gui GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} orka_test_main GTest::gtest GTest::gmock)
  endif()
  if(A_QT)
    orka_qt_pch(${name})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;ORKA6300_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;ORKA6300_PROGRAM_TEMPLATE=${ORKA_PROGRAM_DIR}")
  if(ORKA_SANITIZE STREQUAL "address")
    list(APPEND env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# Adds every child folder of the current source folder that has a
# CMakeLists.txt, in name order; orka_add_child_dirs(EXCEPT name ...) skips some.
function(orka_add_child_dirs)
  cmake_parse_arguments(A "" "" "EXCEPT" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(NOT child IN_LIST A_EXCEPT AND IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
