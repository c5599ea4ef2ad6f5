#pragma once

// The "Tampering Alarm" page of the "Camera Event" tab: the tamper part of
// the channel's picture block (sensitivity 1 to 3 as its level, one
// rectangle drawn on live video, stored at twice the preview's scale), its
// arm schedule with the holiday day, the alarm outputs, and the client's
// actions and linked camera (kind 10).

#include "ui/EventManagement/AreaEventConfig.h"

class CTamperEventConfig : public CAreaEventConfig
{
    Q_OBJECT

public:
    CTamperEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget);

public slots:
    void OnCoverCheckStateChanged();
    void OnBtnDeletClicked();

protected:
    QString ConfigTitle() const override;
    bool ReadPart(int loginID, int channel, QByteArray& part) override;
    bool WritePart(int loginID, int channel, const QByteArray& part) override;
    void ReadCapability(int loginID, int channel) override;
    void CopyDeviceItems(QByteArray& target) const override;
    void FillPageFields() override;
    void CollectPageFields() override;
    bool PartShowsEnabled() const override;
    void CollectEnableBox(bool checked) override;
    void LoadArea() override;
    void SelectWholeArea() override;
};
