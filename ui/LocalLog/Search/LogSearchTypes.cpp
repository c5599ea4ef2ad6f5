/*
 * Supplies what the search threads and the page share at run time: the picture and tip of a row's
 * action button, the registration of signal argument types, and the marks that tell the thread
 * sanitizer of a batch changing threads. The marks do nothing unless ORKA_TSAN is defined.
 */
#include "ui/LocalLog/Search/LogSearchTypes.h"
#include "Base/QtMetaType.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QPixmapCache>

#include "ui/LocalLog/Search/LogSearchData.h"

QVariant LogActionData(const QString& icon, int role)
{
    if (role == ActionTipRole)
        return QCoreApplication::translate("CLogDisplayCtrl", "Preview");
    if (role != ActionPixmapRole)
        return QVariant();
    // A search's rows name the same two or three pictures thousands of times.
    QPixmap pixmap;
    if (!QPixmapCache::find(icon, &pixmap)) {
        pixmap.load(icon);
        QPixmapCache::insert(icon, pixmap);
    }
    return pixmap;
}

void RegisterLogSearchMetaTypes()
{
    // The strings are the spellings used in signal declarations, such as ClientLogBatchPtr, by
    // which a queued connection can find the type.
    Base::RegisterMetaType<QList<OrkaGUIToolkit::CTreeViewItem*>>("QList<CTreeViewItem*>");
    Base::RegisterMetaType<ErrorMsg::Type>("ErrorMsg::Type");
    Base::RegisterMetaType<ClientLogBatchPtr>("ClientLogBatchPtr");
}

#if defined(ORKA_TSAN)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);

// One mark a batch: the release covers everything the thread wrote before it.
void HandOverLogRows(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows)
{
    // The first row's address is the mark, so TakeLogRows must see the same first row; an empty
    // list has none.
    if (!rows.isEmpty())
        __tsan_release(rows.constFirst());
}

void TakeLogRows(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows)
{
    if (!rows.isEmpty())
        __tsan_acquire(rows.constFirst());
}

void HandOverLogRows(const void* batch)
{
    if (batch != nullptr)
        __tsan_release(const_cast<void*>(batch));
}

void TakeLogRows(const void* batch)
{
    if (batch != nullptr)
        __tsan_acquire(const_cast<void*>(batch));
}
#else
void HandOverLogRows(const QList<OrkaGUIToolkit::CTreeViewItem*>&) {}
void TakeLogRows(const QList<OrkaGUIToolkit::CTreeViewItem*>&) {}
void HandOverLogRows(const void*) {}
void TakeLogRows(const void*) {}
#endif
