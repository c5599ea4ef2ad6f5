# Our types travel in queued signals with the constructor of
# Base/QtMetaType.h, which hands each copy over where ThreadSanitizer sees it:
# none is declared with Q_DECLARE_METATYPE nor registered with
# qRegisterMetaType, whose first registration would win with Qt's own
# constructor. Allowed: the types below, which never cross threads by value
# (the toolkit's item role; pointers declared where Base is out of reach; a
# Qt enum a test's spy needs).
# cmake -DROOT=<source folder> -P MetaTypeRegistration.cmake
set(allowed
  "OrkaGUIToolkit::CItemDataRole"
  "OrkaGUIToolkit::CTreeViewItem*"
  "LDEVICE_LOGIN_INFO"
  "Qt::CheckState")
set(files "")
foreach(dir platform logical controller plugins ui OrkaPlayWindow app tests tools bench fuzz CapabilitySet Sqlite3DO demo)
  file(GLOB_RECURSE found ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  list(APPEND files ${found})
endforeach()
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
