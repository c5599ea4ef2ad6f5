#pragma once

// The "Video Loss" page of the "Camera Event" tab: the video loss part of
// the channel's picture block, its arm schedule with the holiday day, the
// alarm outputs, and the client's actions and linked camera (kind 13).

#include "ui/EventManagement/CameraEventConfig.h"

class CVILostEventConfig : public CCameraEventConfig
{
    Q_OBJECT

public:
    CVILostEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget);

public slots:
    void OnVideoLossCheckStateChanged();

protected:
    QString ConfigTitle() const override;
    bool ReadPart(int loginID, int channel, QByteArray& part) override;
    bool WritePart(int loginID, int channel, const QByteArray& part) override;
    void ReadCapability(int loginID, int channel) override;
    void CopyDeviceItems(QByteArray& target) const override;
};
