#pragma once

// Registering our types (records, Base::CScopedRefptr<T>, enums, std::string,
// lists of them) as Qt meta types so that they can travel in queued signals.
// Only code that already uses Qt includes this header; the Base library
// itself does not need Qt.
//
//   ORKA_DECLARE_METATYPE(orka6300::CameraStruct)    // instead of Q_DECLARE_METATYPE
//   Base::RegisterMetaType<Base::CScopedRefptr<orka6300::CStorageServer>>(
//       "Base::CScopedRefptr<orka6300::CStorageServer>");    // instead of qRegisterMetaType
//
// The name must be the type as written in the signal's signature.
//
// A queued signal copies its arguments on the sending thread with the type's
// registered constructor and reads and destroys the copies on the receiving
// one, under Qt's lock, which ThreadSanitizer cannot see (Debian's Qt is not
// instrumented). Our types are registered with a constructor that hands the
// copy over once it is made (Base/HandOver.h) and a destructor that takes it
// over; in ThreadSanitizer builds the receiving thread takes each argument
// over before the call is delivered (QtHandOver.cpp). A race in a copy of
// ours, or on what the sender still changes after the emit, still shows.
// The first registration of a name wins, so a type of ours is never declared
// with Q_DECLARE_METATYPE nor registered with qRegisterMetaType.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QMetaType>

#include <type_traits>

#include "Base/HandOver.h"
#include "Base/RefCounted.h"

namespace Base {
namespace Detail {

template <class T>
struct CHandOverMetaType
{
    static void* Construct(void* where, const void* copy)
    {
        T* made = copy != nullptr ? new (where) T(*static_cast<const T*>(copy)) : new (where) T;
        HandOver(made);
        return made;
    }

    static void Destruct(void* object)
    {
        TakeOver(object);
        static_cast<T*>(object)->~T();
    }
};

// Types declared with ORKA_DECLARE_METATYPE.
template <class T>
struct CDeclaredHandOver : std::false_type
{};

template <class T>
struct CListOf : std::false_type
{};

template <class T>
struct CListOf<QList<T>> : std::true_type
{
    typedef T Element;
};

#if defined(ORKA_TSAN)
// Installs the receiving side once, before the program's threads start.
bool InstallMetaCallTakeOver();
inline const bool kMetaCallTakeOver = InstallMetaCallTakeOver();
#endif

// Registers T under its own (normalized) name with the hand-over constructor.
// A name registered before keeps its first constructor.
template <class T>
int RegisterHandOverType(const QByteArray& normalizedName, bool declared)
{
    QMetaType::TypeFlags flags(QtPrivate::QMetaTypeTypeFlags<T>::Flags);
    if (declared)
        flags |= QMetaType::WasDeclaredAsMetaType;
    const int id = QMetaType::registerNormalizedType(normalizedName, &CHandOverMetaType<T>::Destruct,
                                                     &CHandOverMetaType<T>::Construct, int(sizeof(T)), flags,
                                                     QtPrivate::MetaObjectForType<T>::value());
    if (id > 0) {
        QtPrivate::SequentialContainerConverterHelper<T>::registerConverter(id);
        QtPrivate::AssociativeContainerConverterHelper<T>::registerConverter(id);
        QtPrivate::MetaTypePairHelper<T>::registerConverter(id);
        QtPrivate::MetaTypeSmartPointerHelper<T>::registerConverter(id);
    }
    return id;
}

} // namespace Detail

template <class T>
int RegisterMetaType(const char* typeName)
{
    if constexpr (QMetaTypeId2<T>::IsBuiltIn || std::is_pointer<T>::value) {
        // Qt's own types copy themselves, out of sight of the sanitizer; a
        // queued signal copies a pointer as Qt's own void pointer, and what it
        // points to is handed over by its owner.
        return qRegisterMetaType<T>(typeName);
    } else if constexpr (Detail::CListOf<T>::value && QMetaTypeId2<T>::Defined) {
        // Qt declares lists itself, under "QList<element's name>": that name
        // is registered with the hand-over constructor before Qt's own.
        const int element = RegisterMetaType<typename Detail::CListOf<T>::Element>(
            QMetaType::typeName(qMetaTypeId<typename Detail::CListOf<T>::Element>()));
        QByteArray name = QByteArray("QList<") + QMetaType::typeName(element);
        if (name.endsWith('>'))
            name.append(' ');
        name.append('>');
        Detail::RegisterHandOverType<T>(QMetaObject::normalizedType(name.constData()), true);
        return qRegisterMetaType<T>(typeName);
    } else if constexpr (QtPrivate::IsQEnumHelper<T>::Value) {
        // Qt declares an enum of a class's Q_ENUM itself, under "Class::Enum":
        // that name is registered with the hand-over constructor before.
        const QByteArray name = QByteArray(qt_getEnumMetaObject(T())->className()) + "::" + qt_getEnumName(T());
        Detail::RegisterHandOverType<T>(name, true);
        return qRegisterMetaType<T>(typeName);
    } else if constexpr (QMetaTypeId2<T>::Defined) {
        static_assert(Detail::CDeclaredHandOver<T>::value, "declare the type with ORKA_DECLARE_METATYPE");
        // The name becomes another name of the declared type.
        return qRegisterMetaType<T>(typeName);
    } else {
        return Detail::RegisterHandOverType<T>(QMetaObject::normalizedType(typeName), false);
    }
}

} // namespace Base

// Q_DECLARE_METATYPE with the hand-over constructor (Qt registers a declared
// type by itself the first time it needs its number).
#define ORKA_DECLARE_METATYPE(TYPE)                                                                                    \
    namespace Base {                                                                                                   \
    namespace Detail {                                                                                                 \
    template <>                                                                                                        \
    struct CDeclaredHandOver<TYPE> : std::true_type                                                                    \
    {};                                                                                                                \
    }                                                                                                                  \
    }                                                                                                                  \
    QT_BEGIN_NAMESPACE                                                                                                 \
    template <>                                                                                                        \
    struct QMetaTypeId<TYPE>                                                                                           \
    {                                                                                                                  \
        enum                                                                                                           \
        {                                                                                                              \
            Defined = 1                                                                                                \
        };                                                                                                             \
        static int qt_metatype_id()                                                                                    \
        {                                                                                                              \
            static QBasicAtomicInt metatype_id = Q_BASIC_ATOMIC_INITIALIZER(0);                                        \
            if (const int id = metatype_id.loadAcquire())                                                              \
                return id;                                                                                             \
            const int newId = Base::Detail::RegisterHandOverType<TYPE>(QMetaObject::normalizedType(#TYPE), true);      \
            metatype_id.storeRelease(newId);                                                                           \
            return newId;                                                                                              \
        }                                                                                                              \
    };                                                                                                                 \
    QT_END_NAMESPACE
