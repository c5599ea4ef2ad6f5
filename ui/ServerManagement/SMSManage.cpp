#include "ui/ServerManagement/SMSManage.h"

CSMSManage::CSMSManage(QWidget* parent)
    : CServerPagePlaceholder(tr("Stream media server management will come with a later version."), parent)
{
    setObjectName(QStringLiteral("CSMSManage"));
}
