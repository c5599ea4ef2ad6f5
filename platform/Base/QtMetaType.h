#pragma once

// Registering Base::CScopedRefptr<T> (or any copyable record) as a Qt meta
// type so that it can travel in queued signals. Only code that already uses
// Qt includes this header; the Base library itself does not need Qt.
//
//   Q_DECLARE_METATYPE(Base::CScopedRefptr<orka6300::CStorageServer>)   // optional: for QVariant
//   Base::RegisterMetaType<Base::CScopedRefptr<orka6300::CStorageServer>>(
//       "Base::CScopedRefptr<orka6300::CStorageServer>");
//
// The name must be the type as written in the signal's signature.

#include <QtCore/QMetaType>

#include "Base/RefCounted.h"

namespace Base {

template <class T>
int RegisterMetaType(const char* typeName)
{
    return qRegisterMetaType<T>(typeName);
}

} // namespace Base
