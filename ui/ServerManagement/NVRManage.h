#pragma once

// The storage server page of the device management module's Server tab. The
// page itself comes later and says so; its host's calls do nothing yet.

#include "ui/ServerManagement/ServerPagePlaceholder.h"

class CNVRManage : public CServerPagePlaceholder
{
    Q_OBJECT

public:
    explicit CNVRManage(QWidget* parent = nullptr);

    void UpdateButtonState() {}
    void ReloadDeviceList() {}
};
