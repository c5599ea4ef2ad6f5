# Our types travel in queued signals with the constructor of
# Base/QtMetaType.h, which hands each copy over where ThreadSanitizer sees it:
# none is declared with Q_DECLARE_METATYPE nor registered with
# qRegisterMetaType, whose first registration would win with Qt's own
# constructor. Allowed, with Qt's own constructor (tsan.supp names none of
# our frames, so a copy of one of these made on another thread would be
# reported, not hidden):
# - OrkaGUIToolkit::CItemDataRole: an enum the toolkit's views emit from
#   their mouse events (SignalClicked) to the widgets that show them; only
#   the GUI thread sends and receives it (the device group page queues it to
#   itself, on that thread).
# - OrkaGUIToolkit::CTreeViewItem*: never queued alone; the log searches'
#   threads send the rows as QList<OrkaGUIToolkit::CTreeViewItem*>, which
#   ui/LocalLog/Search/LogSearchTypes.cpp registers through
#   Base::RegisterMetaType (the list's copy is handed over).
# - LDEVICE_LOGIN_INFO: a pointer the server pages' workers send to the GUI
#   thread by blocking queued calls only, which copy nothing (the slot reads
#   the worker's own argument); the page hands the record and itself over
#   around the call (Base::LendWhile, CServerManagePage), and registers the
#   name through Base::RegisterMetaType. Declared in the page state's
#   header, which Base does not reach (cmake/LayeringRules.txt).
# - Qt::CheckState: a Qt enum a test's spy needs, on one thread.
# cmake -DROOT=<source folder> -P MetaTypeRegistration.cmake
set(allowed
  "OrkaGUIToolkit::CItemDataRole"
  "OrkaGUIToolkit::CTreeViewItem*"
  "LDEVICE_LOGIN_INFO"
  "Qt::CheckState")
include(${CMAKE_CURRENT_LIST_DIR}/SourceFiles.cmake)
orka_source_files(files)
set(offences "")
list(REMOVE_ITEM files ${ROOT}/platform/Base/QtMetaType.h)
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "(Q_DECLARE_METATYPE\\(|qRegisterMetaType<)")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*//")
      continue()
    endif()
    # A line neither form reads is shown as it stands.
    set(type "${line}")
    if(line MATCHES "Q_DECLARE_METATYPE\\(([^)]*)\\)")
      set(type "${CMAKE_MATCH_1}")
    elseif(line MATCHES "qRegisterMetaType<(.*)>\\(")
      set(type "${CMAKE_MATCH_1}")
    endif()
    string(STRIP "${type}" type)
    list(FIND allowed "${type}" at)
    if(at EQUAL -1)
      file(RELATIVE_PATH rel ${ROOT} ${f})
      string(STRIP "${line}" shown)
      string(APPEND offences "\n  ${rel}: ${shown}")
    endif()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "declare with ORKA_DECLARE_METATYPE and register with Base::RegisterMetaType (Base/QtMetaType.h):${offences}")
endif()
