#pragma once

// What the four pages of the "Camera Event" tab share: a camera chosen in
// the tab's tree is logged in when needed and read behind the wait dialog,
// shown, edited, and written back with the copies chosen in "Copy to...";
// the result is a notice and an operation log row for each camera written.
// A page gives its event part, its widgets and what its copy covers.
//
// The page's state is one value (State/CameraEventState.h) changed by the
// plain rules of State/EventBlocks.h; the workers touch only that value and
// the device. Notices raised on the worker are shown once it is done.

#include <memory>
#include <vector>

#include <QModelIndex>
#include <QStringList>

#include "Base/RefCounted.h"
#include "ui/EventManagement/BaseEventConfig.h"
#include "ui/EventManagement/State/CameraEventState.h"

class CCheckTableWidget;
class CScheduleChoice;
class CChannelParamAccessor;
class CDeviceParamAccessor;
class CCheckedEncodeGroupModel;
class CEncodeGroupMgrModel;
class CEventParamCopy;
class CGroupComboBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;

namespace OrkaGUIToolkit {
class CCombinationModel;
}
namespace orka6300 {
class CCamera;
}

// The encoding groups with their cameras, one model for the whole event module:
// the client's shared one, else a child of moduleWidget. Its tree and every
// camera page read the same, so a large installation is loaded once, not once
// a page.
CEncodeGroupMgrModel* CameraGroupModelOf(QObject* moduleWidget);

class CCameraEventConfig : public CBaseEventConfig
{
    Q_OBJECT

public:
    // How a page differs from the others.
    struct Spec
    {
        int stackIndex = -1;
        int linkageKind = -1;
        int copyKind = 0;
        EventBlocks::EventPartLayout layout{};
        int holidayRead = -1; // commands of the holiday block; -1: none
        int holidayWrite = -1;
        int scheduleCategory = -1; // -1: no schedule
        int scheduleOptions = 0;
        int segmentType = 0;
    };
    // The page's own widgets in the form (null where the page has none).
    struct Widgets
    {
        QCheckBox* enable = nullptr;
        QFrame* container = nullptr;
        CCheckTableWidget* alarmOutputs = nullptr;
        CCheckTableWidget* records = nullptr;
        CCheckTableWidget* clientActions = nullptr;
        QComboBox* schedule = nullptr;
        QPushButton* templateButton = nullptr;
        CGroupComboBox* linkedCamera = nullptr;
    };

    CCameraEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget, const Spec& spec, const Widgets& widgets);
    ~CCameraEventConfig() override;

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

    const CameraEventState& State() const { return m_state; }
    // The copy dialog as "Copy to..." opens it for the loaded camera, with its
    // target model (the dialog's child); null while no camera is loaded.
    CEventParamCopy* NewCopyDialog(CCheckedEncodeGroupModel*& targets);

public slots:
    void OnTreeIndexChanged(const QModelIndex& index);
    void OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void OnCopyto();
    void OnEditTemplate();
    void OnScheduleComboBoxIndexChanged(int index);
    void OnSaveTempNameModified();
    void OnComboBoxTriggerCameraPressed(const QModelIndex& index);

protected:
    // The page's configuration title in the failure notice.
    virtual QString ConfigTitle() const = 0;
    // On the worker: the event part of (login, channel); false when it could not be read or written.
    virtual bool ReadPart(int loginID, int channel, QByteArray& part) = 0;
    virtual bool WritePart(int loginID, int channel, const QByteArray& part) = 0;
    // On the worker: the channel's capability into the state (segments a day, the page's own flag).
    virtual void ReadCapability(int loginID, int channel) = 0;
    // On the worker: the chosen device items of the shown part onto a target's part.
    virtual void CopyDeviceItems(QByteArray& target) const = 0;
    // The page's own fields (the PIR name).
    virtual void FillPageFields() {}
    virtual void CollectPageFields() {}
    // A camera the page may edit: online and not a zero channel.
    virtual bool IsUsable() const;
    // After the load's login and online checks (the PIR capability).
    virtual void CheckAfterLoad() {}
    // The enable box's rule both ways; the common rule by default.
    virtual bool PartShowsEnabled() const;
    virtual void CollectEnableBox(bool checked);
    // On the worker, when the login changed: device-wide blocks of the page's own.
    virtual void ReadPageDeviceBlocks(int loginID) { Q_UNUSED(loginID) }
    // The shown camera left the group model (before it is forgotten).
    virtual void OnShownCameraRemoved() {}

    virtual void EnableForm(bool enabled);
    virtual void FillForm();
    virtual void CollectForm();
    // Every child of the detail frame enabled when the form may be, the enable box is checked and the right held.
    void ApplyEnableBox();
    // The linkage table headers.
    void SetTableHeaders();
    bool HasCamera() const;

    Spec m_spec;
    Widgets m_widgets;
    CameraEventState m_state;
    Base::CScopedRefptr<orka6300::CCamera> m_pCurrentCamera;
    std::vector<Base::CScopedRefptr<orka6300::CCamera>> m_copyCameras;
    CEncodeGroupMgrModel* m_pGroupModel = nullptr;
    OrkaGUIToolkit::CCombinationModel* m_pLinkCameraModel = nullptr;
    std::unique_ptr<CChannelParamAccessor> m_pChannelAccessor;
    std::unique_ptr<CDeviceParamAccessor> m_pDeviceAccessor;
    // The schedule choice of a page with a schedule.
    std::unique_ptr<CScheduleChoice> m_pSchedule;

private:
    bool EnableByRight() override;
    bool ChangesDevice() const override;
    void FillSchedule();
    void FillAlarmOutputTable();
    void FillRecordChannelTable();
    void FillClientActionTable();
    void FillLinkedCamera();
    // False when a block the rows are built from could not be read.
    bool ReadDeviceBlocks();
    void CopyDeviceParameters();
    // On the GUI thread, before the devices: each copy target's linkage with the copied items.
    void CopyClientLinkage();
    // A camera's linkage record written ahead of its device part (see WriteClientFirst).
    void WriteLinkageFirst(const Base::CScopedRefptr<orka6300::CCamera>& camera, const QString& name,
                           const QByteArray& record);
    void ClearCopyChoice();
};
