#pragma once

// The "Alarm Input Event" page: an alarm input chosen in the tab's tree is
// read from its device behind the wait dialog (an input of the device's list
// from its alarm input and holiday arming blocks, a wireless or call-help
// alarm from its record in the auxiliary alarm block), shown, edited and
// written back with the copies chosen in "Copy to...". A changed alarm status
// on a device that needs it brings a reboot, once per device after the pass.
//
// The state is one value (State/AlarmInBlocks.h) changed by plain rules; the
// workers touch only that value and the devices. Notices raised on the worker
// are shown once it is done.

#include <memory>
#include <vector>

#include <QModelIndex>
#include <QStringList>

#include "Base/RefCounted.h"
#include "ui/EventManagement/BaseEventConfig.h"
#include "ui/EventManagement/State/AlarmInBlocks.h"

class CAlarmInputGroupMgrModel;
class CCheckedAlarmInModel;
class CEventParamCopy;
class CScheduleChoice;
class CChannelParamAccessor;
class CDeviceParamAccessor;

namespace orka6300 {
class CAlarmInputNode;
}

class CAlarmInEventConfig : public CBaseEventConfig
{
    Q_OBJECT

public:
    CAlarmInEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget);
    ~CAlarmInEventConfig() override;

    bool LoadParameters() override;
    bool IsModified() override;
    bool SaveParameters() override;
    bool CheckParameters() override { return true; }
    void UpdateOperRight() override;
    void ClearPage() override;
    void RestoreParameters() override;
    void OnBtnSave() override;
    void DoLoadParameters() override;
    void DoSaveParameters() override;
    bool WriteTargetParameters(EventConfigTarget& target) override;

    const AlarmInBlocks::AlarmInEventState& State() const { return m_state; }
    // The copy dialog as "Copy to..." opens it for the loaded alarm input,
    // with its target model (the dialog's child); null while none is loaded.
    CEventParamCopy* NewCopyDialog(CCheckedAlarmInModel*& targets);

public slots:
    void OnTreeIndexChanged(const QModelIndex& index);
    void OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void OnCopyto();
    void OnEditTemplate();
    void OnScheduleComboBoxIndexChanged(int index);
    void OnAlarmInCheckStateChanged();
    void OnSaveTempNameModified();

private:
    bool EnableByRight() override;
    bool ChangesDevice() const override;
    using AlarmInputRef = Base::CScopedRefptr<orka6300::CAlarmInputNode>;

    // The tree's model, loaded when its tab is first chosen: every alarm input of the installation is a row of it.
    CAlarmInputGroupMgrModel* AlarmInModel();

    void EnableControls(bool enable);
    void ShowParameters();
    void ShowSchedule();
    void UpdateTemplateNames();
    void ShowAlarmOutLinkage();
    void ShowRecordLinkage();
    void ShowClientLinkage();
    void CollectParameters();
    void ReadDeviceBlocks();
    void ClearCopyChoice();
    void Reboot(bool rebootCurrent);
    bool HasAlarmInput() const;

    // On the worker: the chosen device items to each copy target.
    void WriteCopyTargets();
    bool WriteCopyAlarmIn(const EventConfigTarget& target);
    bool WriteCopyWireless(const EventConfigTarget& target);
    bool WriteCopyCallHelp(const EventConfigTarget& target);
    // On the GUI thread before the worker: the client-side items.
    void WriteCopyClientLinkage();
    // An alarm input's linkage record written ahead of its device part (see WriteClientFirst).
    void WriteLinkageFirst(const AlarmInputRef& element, const QString& name, const QByteArray& record);

    AlarmInBlocks::AlarmInEventState m_state;
    AlarmInputRef m_pAlarmInput;
    std::vector<AlarmInputRef> m_vecCopyTargets;
    CAlarmInputGroupMgrModel* m_pAlarmInModel = nullptr;
    std::unique_ptr<CChannelParamAccessor> m_pChannelAccessor;
    std::unique_ptr<CDeviceParamAccessor> m_pDeviceAccessor;
    std::unique_ptr<CScheduleChoice> m_pSchedule;
};
