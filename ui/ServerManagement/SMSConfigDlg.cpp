/*
 * Fills the dialog's check tree from the encoding groups, reads it back into choices and writes
 * what changed to the cameras. The constructor sets the ticks, collects them as the opening
 * choices and only then connects the tree, so that later ticks run through OnCheckChanged. OK
 * collects again, compares with the opening choices and hands the writes to the cameras one at a
 * time. While m_applying is set, ticks the code makes itself are not taken for the operator's.
 */
#include "ui/ServerManagement/SMSConfigDlg.h"

#include <vector>

#include <QStyledItemDelegate>
#include <QToolButton>

#include "UiDataController/GroupModels.h"
#include "UiDataController/InformationSink.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Config/Permission.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Entity/GroupManager.h"
#include "ui_SMSConfigUi.h"

using ServerManagement::SmsChoices;

namespace {

// The unsigned form of -1, 4294967295 where the type has 32 bits. CollectChoices skips a top-level
// row that reports it as its group ID.
const unsigned int kNoGroup = static_cast<unsigned int>(-1);

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

UiDataController::CIGroupManagerModel* EncodeGroups() { return GetGroupMgr()->GetEncodeGroupMgrModel(); }

} // namespace

CSMSConfigDlg::CSMSConfigDlg(int serverID, QWidget* parent)
    : CBaseDialog(parent, true, true, true, false, true), m_ui(new Ui::SMSConfigUi), m_serverID(serverID)
{
    m_ui->setupUi(GetSetUpUiWidget());
    setFixedSize(400, 500);
    SetTitle(tr("Stream Media Server Config"));
    GetCloseBtn()->show();
    SetConfirmBtnBehavior(false);

    m_ui->m_pLocationViewWidget->SetView(m_ui->m_pCopyTree);
    m_pModel = new CCheckedEncodeGroupModel(this);
    m_ui->m_pCopyTree->setModel(m_pModel);
    // A plain delegate: the group model's row buttons (delete, modify) belong to the group pages.
    m_ui->m_pCopyTree->setItemDelegate(new QStyledItemDelegate(m_ui->m_pCopyTree));

    // The order matters: the ticks must be set before they are collected, because
    // OnSignalClickedOKBtn compares against this first collection. Collected earlier, the
    // untouched tree would already look changed.
    m_choices.clear();
    SetCheckStates();
    CollectChoices(m_choices);
    connect(m_pModel, &QAbstractItemModel::dataChanged, this, &CSMSConfigDlg::OnCheckChanged);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CSMSConfigDlg::OnSignalClickedOKBtn);
}

CSMSConfigDlg::~CSMSConfigDlg() = default;

// Walks the groups and the dialog's rows side by side, taking row n of one for row n of the other,
// hence the double bound. Cameras without the configuration right lose their row, and so does each
// camera when there is no controller.
void CSMSConfigDlg::SetCheckStates()
{
    UiDataController::CIGroupManagerModel* groups = EncodeGroups();
    CPublicClientController* controller = Controller();
    if (groups == nullptr)
        return;
    m_applying = true;
    for (int row = 0; row < groups->rowCount() && row < m_pModel->rowCount(); ++row) {
        const QModelIndex group = m_pModel->index(row, 0);
        std::vector<orka6300::ICamera*> cameras;
        groups->GetCameras(group, cameras);
        if (cameras.empty()) {
            m_pModel->setData(group, Qt::Unchecked, Qt::CheckStateRole);
            continue;
        }
        int removed = 0;
        bool anyChecked = false;
        bool anyUnchecked = false;
        for (std::size_t i = 0; i < cameras.size(); ++i) {
            orka6300::ICamera* camera = cameras[i];
            // Each removed row moves the following ones up, so the list index has to be corrected.
            // With cameras A, B, C and B refused, B is removed at position 1 and C, at i = 2, is
            // found at 2 - 1 = 1.
            const int position = static_cast<int>(i) - removed;
            if (controller == nullptr ||
                !controller->CheckCameraOperRight(orka6300::Permission::CameraConfig, camera->GetID(),
                                                  camera->GetName(), this, 0)) {
                m_pModel->removeRow(position, group);
                ++removed;
                continue;
            }
            // A camera that streams through a different server shows as unticked here, just like
            // one that uses none.
            const bool checked = camera->GetSMSID() == m_serverID;
            m_pModel->setData(m_pModel->index(position, 0, group), checked ? Qt::Checked : Qt::Unchecked,
                              Qt::CheckStateRole);
            (checked ? anyChecked : anyUnchecked) = true;
        }
        // Set after the cameras, as only the rows that stayed count. If none stayed, both flags
        // are still false.
        m_pModel->setData(group, ServerManagement::GroupCheckState(anyChecked, anyUnchecked), Qt::CheckStateRole);
    }
    m_applying = false;
}

// Reads the current ticks into choices without clearing it first, so the second call from
// OnSignalClickedOKBtn works on top of the opening entries.
void CSMSConfigDlg::CollectChoices(SmsChoices& choices) const
{
    if (EncodeGroups() == nullptr)
        return;
    for (int row = 0; row < m_pModel->rowCount(); ++row) {
        const QModelIndex group = m_pModel->index(row, 0);
        const unsigned int groupID = group.data(UiDataController::GroupIDRole).toUInt();
        if (groupID == kNoGroup)
            continue;
        std::vector<orka6300::CGroup::CameraRef> cameras;
        if (!orka6300::GetGroupManager()->GetGroupCameraList(cameras, static_cast<int>(groupID)))
            return;
        // Only the length of the group manager's list is used; ID and tick come from the tree.
        // That list may be longer than the rows SetCheckStates left, and past the last row the
        // index is invalid, giving ID 0 and no tick.
        for (std::size_t j = 0; j < cameras.size(); ++j) {
            const QModelIndex camera = m_pModel->index(static_cast<int>(j), 0, group);
            ServerManagement::CollectChoice(choices, camera.data(UiDataController::CameraIDRole).toUInt(),
                                            camera.isValid() && camera.data(Qt::CheckStateRole).toInt() == Qt::Checked);
        }
    }
}

void CSMSConfigDlg::OnCheckChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QVector<int>& roles)
{
    // An empty role list is Qt's way of saying that any role may have changed, so it has to be
    // handled too. The m_applying test stops the recursion: each setData below can emit
    // dataChanged and come straight back here.
    if (m_applying || (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole) &&
                       !roles.contains(UiDataController::CheckStateStoreRole)))
        return;
    m_applying = true;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex index = m_pModel->index(row, 0, topLeft.parent());
        if (!topLeft.parent().isValid()) {
            // Only Qt::Checked counts as ticked. A group row that reports PartiallyChecked is set
            // to unticked, and all its cameras with it.
            const int state = index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
            m_pModel->setData(index, state, Qt::CheckStateRole);
            for (int child = 0; child < m_pModel->rowCount(index); ++child)
                m_pModel->setData(m_pModel->index(child, 0, index), state, Qt::CheckStateRole);
            continue;
        }
        // The group's state is worked out from all its cameras, not just the changed row. With one
        // of three ticked both flags end up true; with three of three only anyChecked does.
        bool anyChecked = false;
        bool anyUnchecked = false;
        const QModelIndex group = topLeft.parent();
        for (int child = 0; child < m_pModel->rowCount(group); ++child)
            (m_pModel->index(child, 0, group).data(Qt::CheckStateRole).toInt() == Qt::Checked ? anyChecked
                                                                                              : anyUnchecked) = true;
        m_pModel->setData(group, ServerManagement::GroupCheckState(anyChecked, anyUnchecked), Qt::CheckStateRole);
    }
    m_applying = false;
}

// Closes the dialog at once when nothing changed, without asking for a right. Otherwise the server
// management right is needed first, then the camera's own right for each write.
void CSMSConfigDlg::OnSignalClickedOKBtn()
{
    const SmsChoices opened = m_choices;
    CollectChoices(m_choices);
    if (m_choices == opened) {
        accept();
        return;
    }
    if (EncodeGroups() == nullptr)
        return;
    CPublicClientController* controller = Controller();
    if (controller == nullptr ||
        !controller->CheckOtherOperRight(orka6300::Permission::StreamMediaServerManagement, this, 1))
        return;
    // Each entry pairs a camera ID with the server ID to store. The first refused write ends the
    // loop, so the cameras before it have already been written by then.
    for (const auto& write : ServerManagement::ChoiceWrites(m_choices, m_serverID)) {
        const orka6300::CGroup::CameraRef camera =
            orka6300::GetGroupManager()->GetCamera(static_cast<int>(write.first));
        if (!camera)
            continue; // deleted meanwhile
        // Asked again because the right may have changed since the tree was filled; a camera that
        // fails is passed over and the rest go on.
        if (!controller->CheckCameraOperRight(orka6300::Permission::CameraConfig, camera->GetID(), camera->GetName(),
                                              this, 0))
            continue;
        // A choice the store refused is told; the dialog stays open with the choices.
        if (const orka6300::WriteAnswer stored = camera->SetSMSID(write.second); !stored) {
            UiDataController::ShowInformation(
                UiDataController::LastErrorText(CPublicClientController::AnswerText(stored),
                                                QString::fromLocal8Bit(camera->GetName().c_str()), tr("Save failed.")),
                this, true);
            return;
        }
    }
    accept();
}
