#pragma once

// The "Record Schedule" module: per camera of the group tree, the encoder
// record schedule, the snapshot schedule and the storage server record
// schedule, chosen from named templates, with their advanced settings;
// "Save" writes what changed to the camera's device and storage server
// (moving the camera between storage servers when another one is chosen),
// then copies to the cameras chosen in "Copy to...".
//
// The page's state is one value in its store (ui/RecordSchedule/State); the
// device work over it is CRecordScheduleDevices, whose loads and saves run on
// a worker behind the wait dialog; notices they raise are shown once the
// worker is done.

#include <functional>
#include <memory>
#include <vector>

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

#include "Base/RefCounted.h"
#include "ui/MainWindow/BaseFrame.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/RecordSchedule/State/RecordScheduleStore.h"

class CCheckedEncodeGroupModel;
class CCopytoDlg;
class CEncodeGroupMgrModel;
class CRecordScheduleDevices;
class CScheduleChoice;
class QComboBox;
class QPushButton;

namespace OrkaGUIToolkit {
class CBaseDialog;
class CCombinationModel;
class CSortFilterModel;
} // namespace OrkaGUIToolkit
namespace UiDataController {
class CDeviceLoginWaitManager;
class CIStorageServerManagerModel;
} // namespace UiDataController
namespace orka6300 {
class CCamera;
class IStorageServer;
} // namespace orka6300
namespace Ui {
class CRecordSchedule;
}

namespace Orka6300 {

class CRecordSchedule : public CLookFrame
{
    Q_OBJECT

public:
    explicit CRecordSchedule(QWidget* parent = nullptr);
    ~CRecordSchedule() override;

    // What the control panel, the menus and the tab show of the page, also before it is made
    // (the store sets the FrameID).
    static Orka6300::ViewElement Look();

    QString GetID() override;
    void OnCreated() override {}
    void OnTabShown() override {}
    void OnTabRemoved() override {}
    void OnUserLogin() override { RefreshRights(); }
    // Never busy: unsaved edits are asked about by AskLeave.
    bool IsBusy() override { return false; }
    void StopBusy() override {}
    QString GetBusyText() override { return QString(); }
    void ReleaseWidget() override {}
    // Leaving with unsaved edits: "Save", "Don't Save" (dropped) or "Cancel"
    // (kept, and the page stays); a save that fails keeps them too.
    bool AskLeave() override;

    bool IsModified();
    void EnableConfigWidgets(bool enabled);
    void ClearPage();
    bool LoadParameters();
    void FillRecordTemplateCombos();
    void FillSnapshotTemplateCombo();
    void FillRelatedHDDList();
    orka6300::IStorageServer* GetStorageServerByID(int id) const;
    // The "Storage Server Management" dialog over the storage server page.
    static OrkaGUIToolkit::CBaseDialog* CreateStorageServerDialog(QWidget* parent);

    CRecordScheduleStore* Store() const { return m_pStore; }
    // The copy dialog as "Copy to..." opens it for the loaded camera, with its
    // target model (the dialog's child).
    CCopytoDlg* NewCopyDialog(CCheckedEncodeGroupModel*& targets);

public slots:
    void OnTreeIndexChanged(const QModelIndex& index);
    void OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void OnEditRecordTemplate();
    void OnDVRRecordScheduleComboBoxIndexChanged(int index);
    void OnEditSnapshotTemplate();
    void OnSnapshotScheduleComboBoxIndexChanged(int index);
    void OnEditNVRRecordTemplate();
    void OnNVRRecordScheduleComboBoxIndexChanged(int index);
    void OnBtnSaveClicked();
    void OnCopyto();
    void OnEnableUseDVRChecked();
    void OnEnableSnapshotChecked();
    void OnEnableUseNVRChecked();
    void OnRelateHDChanged();
    void OnStorageServerChanged(int index);
    void OnBtnNVRMgrClick();
    void OnDVRRecordAdvance();
    void OnServerRecordAdvance();
    void OnSnapshotAdvance();
    void OnSupportDeviceTypeUpdated();
    void OnSaveTempNameModified();

private:
    enum EditorRow
    {
        EncoderRow,
        SnapshotRow,
        ServerRow
    };

    // Load (GUI thread, then the worker, then the display).
    void LoadRemoteParameters();
    void ShowParameters();
    void ShowEncoderSchedule();
    void ShowSnapshotSchedule();
    void SetNVRRecordSchedule();
    // A camera on line whose schedules the page may show and edit.
    bool ShowsEditableCamera() const;
    bool MayEditSchedules();
    void UpdateEnableState();
    void RefreshRights();
    // The logged-in user's rights changed elsewhere: the controls follow, the edits stay.
    void FollowRights();
    // Each schedule's row by its check box and the right.
    void EnableScheduleRows();
    // Leaving unsaved edits (another camera, the page): "Save" saves as the
    // Save button does, "Don't Save" drops them, "Cancel" keeps them; false
    // when they stay (Cancel, or a save that did not take).
    bool AskToLeave(QWidget* parent);
    // The edits dropped: the page shows what the device holds.
    void DropEdits();

    // Save (GUI thread around the worker).
    bool SaveParameters();
    void SaveWorker();
    using CameraRef = Base::CScopedRefptr<orka6300::CCamera>;
    // A camera's storage server choice written ahead of the devices.
    struct KeptChoice
    {
        CameraRef camera;
        QString name;
        int before = -1; // the choice it had
        bool stands = false;
    };
    // The camera's new storage server kept in its store before the devices
    // are written; a refusal fails the camera with its cause, and its devices
    // are not written.
    void KeepStorageServer(const CameraRef& camera, const QString& name, int before, std::vector<KeptChoice>& choices);
    // After the devices: the choice of each failed camera the devices did not
    // place taken back; what stands of each told in m_whatStands.
    void TakeBackStorageServers(std::vector<KeptChoice>& choices);
    void ApplyTemplatesToParameters();
    TemplateChoice CurrentChoice();
    void ShowPendingNotices();

    // An entry activated in a row's list; the custom one opens the editor.
    void ChooseListedTemplate(EditorRow row, int entry);
    void OpenTemplateEditor(EditorRow row);
    void TakeIdentity(orka6300::CCamera* camera);
    // The record of the stream media server that relays a camera (none: empty).
    static StreamServerRecord StreamServerOf(int smsID);
    // Starts a login without waiting; the next worker waits for it.
    void StartLogin(std::unique_ptr<UiDataController::CDeviceLoginWaitManager>& manager, unsigned int id, int category,
                    void (CRecordScheduleDevices::*wait)(std::function<int()>));
    QString CameraName() const;
    void RunInWaitDialog(void (CRecordSchedule::*work)());

    Ui::CRecordSchedule* m_ui;
    CRecordScheduleStore* m_pStore;
    CEncodeGroupMgrModel* m_pGroupModel = nullptr;
    OrkaGUIToolkit::CSortFilterModel* m_pTreeProxy = nullptr;
    OrkaGUIToolkit::CCombinationModel* m_pServerComboModel = nullptr;
    Base::CScopedRefptr<orka6300::CCamera> m_pCurrentCamera;
    std::unique_ptr<CRecordScheduleDevices> m_devices;
    UiDataController::CIStorageServerManagerModel* m_pStorageServerModel = nullptr;
    orka6300::IStorageServer* m_pStorageServer = nullptr;
    std::unique_ptr<UiDataController::CDeviceLoginWaitManager> m_pLoginWaitManager;
    std::unique_ptr<UiDataController::CDeviceLoginWaitManager> m_pSSLoginWaitManager;
    std::unique_ptr<UiDataController::CDeviceLoginWaitManager> m_pNewSSLoginWaitManager;
    // Each row's template list with its editor, by EditorRow.
    std::unique_ptr<CScheduleChoice> m_choices[3];
    std::vector<Base::CScopedRefptr<orka6300::CCamera>> m_vecCopyTargets;
    // What stands of each failed camera of the last save whose storage server choice was written.
    QStringList m_whatStands;
    QString m_cameraName;
    // The tree's row of the camera shown, where a called-off selection returns.
    QPersistentModelIndex m_shownRow;
};

} // namespace Orka6300
