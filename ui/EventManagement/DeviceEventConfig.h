#pragma once

// The "Device Event" page: a device chosen in the tab's device tree (an
// encoding or decoding device, a sub-system, a storage server, or a
// cascading server in the extended mode) is read behind the wait dialog; the
// operator edits one exception type at a time (Enable, alarm outputs, the
// client actions, and on cascading servers the arm schedule and the
// temperature limits); Save writes the device's exception block and the
// copies chosen in "Copy to...", then the client actions on the GUI thread.
//
// The page's state is one value (State/DeviceExceptionState.h) changed by
// its plain rules; the workers touch only that value and the devices.

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QModelIndex>
#include <QStringList>

#include "ui/EventManagement/BaseEventConfig.h"
#include "ui/EventManagement/State/DeviceExceptionState.h"

class CDeviceCombinationModelEx;
class CScheduleChoice;
class CDeviceParamAccessor;
class CEventParamCopy;
class QAbstractItemModel;

namespace orka6300 {
class IAbstractDevice;
}

class CDeviceEventConfig : public CBaseEventConfig
{
    Q_OBJECT

public:
    CDeviceEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget);
    ~CDeviceEventConfig() override;

    bool LoadParameters() override;
    bool IsModified() override;
    bool SaveParameters() override;
    // The temperature limits of a cascading server's type 7.
    bool CheckParameters() override;
    void UpdateOperRight() override;
    void ClearPage() override;
    void RestoreParameters() override;
    void OnBtnSave() override;
    void DoLoadParameters() override;
    void DoSaveParameters() override;
    bool WriteTargetParameters(EventConfigTarget& target) override;

    const DeviceExceptionState& State() const { return m_state; }
    // The "Copy to..." dialog for the selected device as the button opens it;
    // `targets` (a child of the dialog) is its checkable target model. Null
    // without a device.
    CEventParamCopy* NewCopyDialog(QAbstractItemModel*& targets);
    orka6300::IAbstractDevice* CurrentDevice() const { return m_pDevice; }

public slots:
    void OnTreeIndexChanged(const QModelIndex& index);
    void OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void OnCheckStateChanged();
    void OnExceptionTypeChanged(int index);
    void OnScheduleComboBoxIndexChanged(int index);
    void OnEditTemplate();
    void OnSaveTempNameModified();
    void OnCopyto();

private:
    bool EnableByRight() override;
    bool ChangesDevice() const override;
    void EnableControls(bool enabled);
    orka6300::IAbstractDevice* ResolveDevice(int kind, int id) const;
    void FillTypeChoice();
    void ShowExceptionType();
    void FillAlarmOutputTable();
    void ShowClientLinkage();
    void CollectExceptionType();
    void LoadArmSchedule();
    void RefreshScheduleCombo();
    // On the worker: each copy target's block read, changed and written.
    void WriteCopyTargets();
    // On the GUI thread, before the devices: each target's client actions, one write a target.
    void WriteCopyClientLinkage();
    // A device's client records written ahead of its device part (see WriteClientFirst).
    void WriteRecordsFirst(orka6300::IAbstractDevice* device, int id, const QString& name,
                           const std::vector<std::pair<int, QByteArray>>& records);
    // The exception types the type choice offers (those with a client record).
    QList<int> OfferedTypes() const;
    void ClearCopyTargets();
    // The devices ticked in the copy dialog's model, the shown one left out.
    void CollectCopyTargets(QAbstractItemModel* targets);

    CDeviceCombinationModelEx* m_pDeviceModel = nullptr;
    std::unique_ptr<CDeviceParamAccessor> m_pParamAccessor;
    orka6300::IAbstractDevice* m_pDevice = nullptr;
    DeviceExceptionState m_state;
    QStringList m_listExceptionNames;
    const bool m_bHolidaySchedule = false;
    std::unique_ptr<CScheduleChoice> m_pSchedule;
    std::vector<orka6300::IAbstractDevice*> m_vecCopyTargets;
};
