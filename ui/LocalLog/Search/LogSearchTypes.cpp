#include "ui/LocalLog/Search/LogSearchTypes.h"

void RegisterLogSearchMetaTypes()
{
    qRegisterMetaType<QList<OrkaGUIToolkit::CTreeViewItem*>>();
    qRegisterMetaType<QList<OrkaGUIToolkit::CTreeViewItem*>>("QList<CTreeViewItem*>");
    qRegisterMetaType<ErrorMsg::Type>("ErrorMsg::Type");
}
