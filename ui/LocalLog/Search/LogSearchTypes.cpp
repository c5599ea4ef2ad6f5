#include "ui/LocalLog/Search/LogSearchTypes.h"

void RegisterLogSearchMetaTypes()
{
    qRegisterMetaType<QList<OrkaGUIToolkit::CTreeViewItem*>>();
    qRegisterMetaType<QList<OrkaGUIToolkit::CTreeViewItem*>>("QList<CTreeViewItem*>");
    qRegisterMetaType<ErrorMsg::Type>("ErrorMsg::Type");
}

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);

// One mark a batch: the release covers everything the thread wrote before it.
void HandOverLogRows(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows)
{
    if (!rows.isEmpty())
        __tsan_release(rows.constFirst());
}

void TakeLogRows(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows)
{
    if (!rows.isEmpty())
        __tsan_acquire(rows.constFirst());
}
#else
void HandOverLogRows(const QList<OrkaGUIToolkit::CTreeViewItem*>&) {}
void TakeLogRows(const QList<OrkaGUIToolkit::CTreeViewItem*>&) {}
#endif
