#pragma once

// The stream media server page, placed in the device management module's
// Server tab and opened by the modify-camera dialog. The page itself comes
// later and says so; its hosts' calls do nothing yet.

#include "ui/ServerManagement/ServerPagePlaceholder.h"

class CSMSManage : public CServerPagePlaceholder
{
    Q_OBJECT

public:
    explicit CSMSManage(QWidget* parent = nullptr);

    void UpdateButtonState() {}
    void ReloadDeviceList() {}
};
