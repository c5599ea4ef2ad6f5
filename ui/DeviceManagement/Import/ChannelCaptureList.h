#pragma once

// The picture view of the resource import page: for every device row of the
// encode device model one picture group with a picture per channel (its
// latest picture, or the placeholder), with "Refresh" and "Import to Group"
// in each title. Pictures still awaited are filled in by a 500 ms timer as
// the channel rows' picture role arrives.

#include <QFrame>
#include <QMap>
#include <QModelIndex>
#include <QStringList>
#include <map>
#include <utility>

#include "ui/DeviceManagement/State/ImportState.h"

class QAbstractItemModel;
class QTimer;
class CEncodeDeviceCombinationModel;

namespace orka6300 {
class IAbstractChannel;
}
namespace OrkaGUIToolkit {
class CPictureGroup;
class CSnapShotDialog;
} // namespace OrkaGUIToolkit

class CChannelCaptureList : public QFrame
{
    Q_OBJECT

public:
    using DeviceKey = DeviceManagement::CPictureWait::Key;

    static constexpr int kWaitIntervalMs = 500;
    static constexpr int kRefreshButton = 0;
    static constexpr int kImportButton = 1;

    explicit CChannelCaptureList(QWidget* parent = nullptr);
    ~CChannelCaptureList() override;

    void SetModel(QAbstractItemModel* model);
    bool ShowDeviceGroup(const QModelIndex& device);
    void ResetShownGroup();
    // The channel rows of the selected pictures.
    bool GetSelectedChannels(QList<QModelIndex>& channels) const;
    void SetAllFolded(bool folded);
    // Title button 1 follows the group management right.
    void UpdateImportButtonState();

    OrkaGUIToolkit::CPictureGroup* GetPictureGroup() const { return m_pPictureGroup; }
    OrkaGUIToolkit::CSnapShotDialog* GetSnapshotDialog() const { return m_pSnapshotDialog; }
    QTimer* GetLoadTimer() const { return m_pLoadTimer; }
    // The picture group serial of a device row, or 0.
    unsigned GroupSerial(const QModelIndex& device) const;
    bool IsAwaited(const QModelIndex& device) const;
    // The picture shown for a channel without one.
    static QString PlaceholderPath();

signals:
    void SignalPictureListRefresh(QModelIndex device);
    void SignalPictureListImport(QModelIndex device);
    void SignalMoveToNextChannel();

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnModelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnModelRowsInserted(const QModelIndex& parent, int first, int last);
    void OnModelRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void OnLoadCaptureTimerOut();
    void OnTitleBtnClicked(int id, unsigned int serial);
    void OnLabelDbClicked(unsigned int serial);

private:
    // A channel object of a channel row of the device, given back by the caller through ReleaseChannel.
    orka6300::IAbstractChannel* ChannelOf(const QModelIndex& device, int channelID) const;
    void ReleaseChannel(orka6300::IAbstractChannel* channel) const;
    bool HasChannelSource(const QModelIndex& device) const;
    static DeviceKey KeyOf(const QModelIndex& device);
    // The channel IDs of the device's child rows first to last.
    QList<unsigned> ChannelIDs(const QModelIndex& device, int first, int last) const;
    QModelIndex FindDevice(const DeviceKey& key) const;
    void ReloadGroups();
    int AddDeviceGroup(const QModelIndex& device);
    bool GetChannelPictures(const QModelIndex& device, QStringList& paths) const;
    void UpdateDeviceGroup(const QModelIndex& device);
    void RefreshDeviceGroup(const QModelIndex& device);
    void StartWaiting(const DeviceKey& key, const QList<unsigned>& channelIDs);

    CEncodeDeviceCombinationModel* m_pModel = nullptr;
    OrkaGUIToolkit::CPictureGroup* m_pPictureGroup = nullptr;
    QTimer* m_pLoadTimer = nullptr;
    OrkaGUIToolkit::CSnapShotDialog* m_pSnapshotDialog = nullptr;
    std::map<DeviceKey, unsigned> m_groupSerials;
    DeviceManagement::CPictureWait m_wait;
};
