#pragma once

// The "Pir Alarm" page of the "Camera Event" tab: the PIR entry of the
// channel's auxiliary alarm block (its name, armed flag, alarm outputs and
// record channels) and the client's actions (kind 12). A channel without the
// PIR capability is shown but not editable.

#include "ui/EventManagement/CameraEventConfig.h"

class CPirAlarmEventConfig : public CCameraEventConfig
{
    Q_OBJECT

public:
    CPirAlarmEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget);

public slots:
    void OnPirAlarmCheckStateChanged();

protected:
    QString ConfigTitle() const override;
    bool ReadPart(int loginID, int channel, QByteArray& part) override;
    bool WritePart(int loginID, int channel, const QByteArray& part) override;
    void ReadCapability(int loginID, int channel) override;
    void CopyDeviceItems(QByteArray& target) const override;
    void FillPageFields() override;
    void CollectPageFields() override;
    bool IsUsable() const override;
    void CheckAfterLoad() override;
};
