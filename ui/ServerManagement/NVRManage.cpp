#include "ui/ServerManagement/NVRManage.h"

CNVRManage::CNVRManage(QWidget* parent)
    : CServerPagePlaceholder(tr("Storage server management will come with a later version."), parent)
{
    setObjectName(QStringLiteral("CNVRManage"));
}
