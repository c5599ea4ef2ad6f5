#pragma once

// The "Motion Detection" page of the "Camera Event" tab: the motion part of
// the channel's picture block (enable, sensitivity 1 to 6, the grid of cells
// armed on live video), its arm schedule with the holiday day, the alarm
// outputs, record channels and the client's actions (kind 11).

#include "ui/EventManagement/AreaEventConfig.h"

class CMotionEventConfig : public CAreaEventConfig
{
    Q_OBJECT

public:
    CMotionEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget);

public slots:
    void OnMontionCheckStateChanged();
    void OnBtnDeletAllClicked();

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
