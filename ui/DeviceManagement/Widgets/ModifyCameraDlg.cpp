/*
 * Edits one camera's name and connection and can copy the connection to other cameras. SetName and
 * SetCamera fill m_previousName, m_params and m_savedParams, and ShowParams puts the values into
 * the boxes and enables them by the operator's rights. The copy dialog only fills m_copyToCameras;
 * nothing is written until OK. OnOKBtnClicked reads the boxes back into m_params, lets
 * DecideModifyCamera compare them with the saved ones, and writes through the functions that
 * Target builds for each camera. Any failure keeps the dialog open.
 */
#include "ui/DeviceManagement/Widgets/ModifyCameraDlg.h"

#include <algorithm>

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTimer>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/Permission.h"
#include "logical/Entity/Camera.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "ui/MainWindow/Common/CopytoDlg.h"
#include "ui/MainWindow/State/DialogChecks.h"
#include "ui/ServerManagement/SMSManage.h"

namespace {

// Looked up in the controller's list of supported types; CategoriesToEnable uses the same number
// for stream media.
const int StreamMediaServerCategory = 3;
// For cameras of this channel type ShowParams keeps the stream type box disabled.
const int FixedStreamChannelType = 2;
// The camera management log row of a changed camera.
const int CameraChangedLog = 104;

QString Text(const char* text) { return QCoreApplication::translate("CModifyCameraDlg", text); }

QString CameraName(const CModifyCameraDlg::CameraRef& camera)
{
    return OrkaGUIToolkit::ConvertToUnicode(camera->GetName().c_str());
}

// Without a controller the answer is no, so the fields stay disabled rather than open.
bool HasRight(int permission, QWidget* parent)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller != nullptr && controller->CheckOtherOperRight(permission, parent, 0);
}

// Asks for this one camera, by ID and name, unlike HasRight, which asks for a general permission.
// The camera must not be null.
bool HasCameraRight(const CModifyCameraDlg::CameraRef& camera, QWidget* parent)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller != nullptr && controller->CheckCameraOperRight(orka6300::Permission::CameraConfig,
                                                                     camera->GetID(), camera->GetName(), parent, 0);
}

QLabel* FixedLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(140, 24);
    return label;
}

// Returns the widget under its own type, so one line can create it, name it and assign it to a
// typed member.
template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

CModifyCameraDlg::CModifyCameraDlg(QWidget* parent) : CBaseDialog(parent, true, true, true, false, true)
{
    QWidget* form = GetSetUpUiWidget();
    form->setWindowTitle(Text("Form"));
    auto* outer = new QGridLayout(form);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 0, 0);

    grid->addWidget(FixedLabel(Text("Name:"), "labelName", form), 0, 0);
    m_pEditName = Named(new OrkaGUIToolkit::CValidateLineEdit(form), "m_pEditName");
    m_pEditName->setFixedSize(160, 24);
    grid->addWidget(m_pEditName, 0, 1);
    grid->addWidget(FixedLabel(Text("Camera Type:"), "label_363", form), 1, 0);
    m_pComboxStreamType = Named(new OrkaGUIToolkit::CComboBox(form), "m_pComboxStreamType");
    m_pComboxStreamType->setFixedSize(160, 24);
    grid->addWidget(m_pComboxStreamType, 1, 1);
    grid->addWidget(FixedLabel(Text("Protocol:"), "label_362", form), 2, 0);
    m_pComboxProtocal = Named(new OrkaGUIToolkit::CComboBox(form), "m_pComboxProtocal");
    m_pComboxProtocal->setFixedSize(160, 24);
    grid->addWidget(m_pComboxProtocal, 2, 1);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 1);
    m_pCheckBoxUseSMS =
        Named(new OrkaGUIToolkit::CCheckBox(Text("Use Stream Media Server"), form), "m_pCheckBoxUseSMS");
    m_pCheckBoxUseSMS->setMaximumHeight(22);
    grid->addWidget(m_pCheckBoxUseSMS, 4, 0, 1, 2);
    m_pLabelSMS = Named(new QLabel(Text("Stream Media Server:"), form), "m_pLabelSMS");
    m_pLabelSMS->setFixedHeight(24);
    m_pLabelSMS->setMinimumWidth(140);
    grid->addWidget(m_pLabelSMS, 5, 0);
    m_pComboxSMS = Named(new OrkaGUIToolkit::CComboBox(form), "m_pComboxSMS");
    m_pComboxSMS->setFixedSize(160, 24);
    grid->addWidget(m_pComboxSMS, 5, 1);
    m_pBtnSMSMgr = Named(new OrkaGUIToolkit::CPushButton(Text("Stream Media Servers"), form), "m_pBtnSMSMgr");
    m_pBtnSMSMgr->setFixedSize(200, 24);
    grid->addWidget(m_pBtnSMSMgr, 6, 0, 1, 2);
    grid->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Fixed), 7, 0);
    m_pBtnCopy = Named(new OrkaGUIToolkit::CPushButton(Text("Copy to ..."), form), "m_pBtnCopy");
    m_pBtnCopy->setFixedSize(120, 24);
    grid->addWidget(m_pBtnCopy, 8, 0);

    GetCloseBtn()->show();
    m_pEditName->setValidator(new OrkaGUIToolkit::CRegExpValidator(64, this));
    m_pEditName->setFocus();
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CModifyCameraDlg::OnOKBtnClicked);
    // Must run before the size is chosen below, since it sets m_bSupportSMS.
    FillComboBoxes();
    connect(m_pCheckBoxUseSMS, &QCheckBox::stateChanged, this, &CModifyCameraDlg::OnUseSMSCheckStateChanged);
    connect(m_pBtnSMSMgr, &QPushButton::clicked, this, &CModifyCameraDlg::OnSMSMgrBtnClicked);
    connect(m_pBtnCopy, &QPushButton::clicked, this, &CModifyCameraDlg::OnCopytoClicked);
    // Without stream media support the server rows are hidden and the window is smaller.
    if (m_bSupportSMS)
        setFixedSize(370, 360);
    else
        setFixedSize(350, 280);
}

void CModifyCameraDlg::FillComboBoxes()
{
    m_pComboxProtocal->clear();
    // Each entry carries the protocol's number as data because row and number differ: "RTSP Over
    // HTTP" is row 3 but number 5. Reading and setting therefore go through currentData and
    // findData, never the row.
    m_pComboxProtocal->addItem(tr("TCP"), 0);
    m_pComboxProtocal->addItem(tr("UDP"), 1);
    m_pComboxProtocal->addItem(tr("MCAST"), 2);
    m_pComboxProtocal->addItem(tr("RTSP Over HTTP"), 5);
    m_pComboxStreamType->clear();
    m_pComboxStreamType->addItem(tr("Main Stream"), 0);
    m_pComboxStreamType->addItem(tr("Sub Stream"), 1);

    std::vector<int> categories;
    if (CPublicClientController* controller = CPublicClientController::Instance())
        controller->GetSupportDeviceTypeList(categories);
    // Without a controller the list stays empty and the server fields are hidden.
    m_bSupportSMS = std::find(categories.begin(), categories.end(), StreamMediaServerCategory) != categories.end();
    if (m_bSupportSMS) {
        // The box starts unticked and its signal is not connected yet, so the handler is called
        // directly to disable the server fields.
        OnUseSMSCheckStateChanged(Qt::Unchecked);
    } else {
        m_pCheckBoxUseSMS->hide();
        m_pLabelSMS->hide();
        m_pComboxSMS->hide();
        m_pBtnSMSMgr->hide();
    }
}

void CModifyCameraDlg::SetName(const QString& name)
{
    m_pEditName->setText(name);
    // A name longer than the field shows from its start.
    m_pEditName->setCursorPosition(0);
    // OnOKBtnClicked compares the typed name with this one to see whether it changed.
    m_previousName = name;
}

void CModifyCameraDlg::showEvent(QShowEvent* event)
{
    OrkaGUIToolkit::CBaseDialog::showEvent(event);
    // Showing gives the name field the focus with its text selected and the
    // cursor at its end; the name keeps its selection but shows from its start.
    QTimer::singleShot(0, m_pEditName, [edit = m_pEditName] {
        // Runs from the event loop, after the focus handling of the show event. A negative length
        // selects backwards and leaves the cursor at the start: for 40 characters the selection
        // begins at 40 and runs to 0.
        const int length = edit->text().size();
        if (edit->selectedText() == edit->text())
            edit->setSelection(length, -length);
        else
            edit->setCursorPosition(0);
    });
}

QString CModifyCameraDlg::GetName() const { return m_pEditName->text().trimmed(); }

// The server list is attached before ShowParams runs, because that looks the camera's server up in
// it. With a null camera the earlier parameters stay and the connection fields are disabled.
void CModifyCameraDlg::SetCamera(const CameraRef& camera)
{
    m_camera = camera;
    // Clearing the box while it shows the library's server model would empty that shared model.
    if (m_pSMSModel == nullptr)
        m_pComboxSMS->clear();
    CPublicClientController* controller = CPublicClientController::Instance();
    UiDataController::CISMSManagerModel* servers =
        controller != nullptr ? controller->GetStreamMediaServerMgrModel() : nullptr;
    // When the shared server model is no longer available, an empty model owned by the box takes
    // its place, so the box stops showing the old one.
    if (servers != nullptr)
        m_pComboxSMS->setModel(servers);
    else if (m_pSMSModel != nullptr)
        m_pComboxSMS->setModel(new QStandardItemModel(m_pComboxSMS));
    // Set only now, because the tests above need to know what the box was showing before this
    // call.
    m_pSMSModel = servers;
    if (m_camera)
        m_params = DeviceManagement::LoadCameraParams(m_params, m_camera->GetProtocolType(), m_camera->GetStreamType(),
                                                      m_camera->GetSMSID());
    // The state to compare with on OK: only differences from here count as changed parameters.
    m_savedParams = m_params;
    ShowParams();
}

void CModifyCameraDlg::ShowParams()
{
    // Renaming and configuring are separate rights: an operator may be able to change the name but
    // not the connection, or the reverse.
    m_pEditName->setEnabled(HasRight(orka6300::Permission::GroupManagement, this));
    // The null test comes first since HasCameraRight uses the camera; the stream type line below
    // relies on it as well.
    const bool cameraRight = m_camera && HasCameraRight(m_camera, this);
    m_pComboxProtocal->setEnabled(cameraRight);
    m_pCheckBoxUseSMS->setEnabled(cameraRight);
    m_pBtnCopy->setEnabled(cameraRight);
    m_pComboxStreamType->setEnabled(cameraRight && m_camera->GetChannelType() != FixedStreamChannelType);
    // A number that is not in the list gives row -1, which leaves the box without a selection.
    m_pComboxProtocal->setCurrentIndex(m_pComboxProtocal->findData(m_params.protocolType));
    m_pComboxStreamType->setCurrentIndex(m_pComboxStreamType->findData(m_params.streamType));
    if (!m_bSupportSMS)
        return;
    m_pCheckBoxUseSMS->setChecked(m_params.useSMS);
    // Has to follow setChecked: a changed tick runs OnUseSMSCheckStateChanged, which enables the
    // server box without asking for the camera right. This line applies that right again.
    m_pComboxSMS->setEnabled(cameraRight && m_params.useSMS);
    if (m_pSMSModel != nullptr) {
        // Turns the stored server ID into a row of the list. If no server has that ID, the box
        // keeps its current row.
        const QModelIndexList found = m_pSMSModel->match(m_pSMSModel->index(0, 0), UiDataController::SMSIDRole,
                                                         m_params.smsID, 1, Qt::MatchExactly);
        if (!found.isEmpty())
            m_pComboxSMS->setCurrentIndex(found.first().row());
    }
}

void CModifyCameraDlg::OnUseSMSCheckStateChanged(int state)
{
    const bool use = state == Qt::Checked;
    m_pLabelSMS->setEnabled(use);
    m_pComboxSMS->setEnabled(use);
    // Managing servers needs a right of its own besides the tick. With the box unticked the right
    // is not even asked for.
    m_pBtnSMSMgr->setEnabled(use && HasRight(orka6300::Permission::StreamMediaServerManagement, this));
}

void CModifyCameraDlg::OnSMSMgrBtnClicked()
{
    OrkaGUIToolkit::CBaseDialog dialog(this, false, false, false, false, true);
    dialog.SetTitle(tr("Stream Media Server Management"));
    dialog.GetCloseBtn()->show();
    // The page is a child of the dialog's own widget, so it goes when this local dialog is
    // destroyed after exec returns.
    dialog.SetContentWnd(new CSMSManage(dialog.GetSetUpUiWidget()));
    dialog.setFixedSize(800, 600);
    dialog.exec();
}

void CModifyCameraDlg::OnCopytoClicked()
{
    if (!m_camera)
        return;
    CCopytoDlg copy(CameraName(m_camera), this);
    copy.HideCopyItems();
    // Only other cameras are offered.
    CCheckedEncodeGroupModel checked;
    auto* proxy = new OrkaGUIToolkit::CSortFilterModel(this);
    proxy->setSourceModel(&checked);
    proxy->setDynamicSortFilter(true);
    proxy->setFilterKeyColumn(0);
    proxy->SetFilterMode(1);
    proxy->setFilterRole(UiDataController::CameraIDRole);
    // The anchors make the whole ID count: for camera 5 the pattern is ^5$, which matches neither
    // 15 nor 50.
    proxy->setFilterRegularExpression(QRegularExpression(QStringLiteral("^%1$").arg(m_camera->GetID())));
    copy.SetModel(proxy);
    // Accepting replaces the earlier choice, even by an empty one; cancelling leaves it as it was.
    // The copying itself waits for OK in this dialog.
    if (copy.exec() == QDialog::Accepted) {
        m_copyToCameras.clear();
        checked.GetCheckedCameras(m_copyToCameras);
    }
    // The order matters: the dialog lets go of the proxy before it is deleted, and the proxy is
    // deleted while its source model still exists. Local objects are destroyed in reverse order,
    // so the model goes before the dialog.
    copy.SetModel(nullptr);
    delete proxy;
}

// Packs a camera into plain values and two functions, so that the writing code needs no camera
// class. An empty name means that the camera keeps its own.
DeviceManagement::CameraParamTarget CModifyCameraDlg::Target(const CameraRef& camera, const QString& name) const
{
    DeviceManagement::CameraParamTarget target;
    target.name = CameraName(camera);
    target.channelType = camera->GetChannelType();
    // The right is settled when the target is built, not when it is written.
    target.mayConfigure = HasCameraRight(camera, nullptr);
    // Camera and name are captured by value because the function outlives this call.
    target.write = [camera, name](const DeviceManagement::CameraConnectionParams& params, bool withSMS,
                                  QString& cause) {
        // SetSettings takes the whole set, so the current settings are read first and only the
        // edited fields replaced; all others go back as they were.
        orka6300::CameraSettings settings = camera->GetSettings();
        if (!name.isEmpty())
            settings.name = OrkaGUIToolkit::ConvertFromUnicode(name).toStdString();
        settings.protocolType = params.protocolType;
        settings.streamType = params.streamType;
        // Without this flag the camera keeps the server ID just read.
        if (withSMS)
            settings.smsID = params.smsID;
        const orka6300::WriteAnswer stored = camera->SetSettings(settings);
        if (stored)
            return true;
        // A store that refused names its cause and what to do.
        if (stored.Code() == 0)
            cause = CPublicClientController::AnswerText(stored);
        // With any code other than 0 the cause is left as the caller passed it.
        return false;
    };
    // The camera's details are fetched when the log is written, not when the target is built.
    target.writeLog = [camera] {
        if (CPublicClientController* controller = CPublicClientController::Instance())
            controller->WriteEncodeCameraManageLog(CameraChangedLog, camera->GetCameraInfo());
    };
    return target;
}

void CModifyCameraDlg::keyPressEvent(QKeyEvent* event)
{
    // A confirm key takes the same path as the OK button, so the same checks apply.
    if (MainWindowCommon::IsConfirmKey(event->key()))
        OnOKBtnClicked();
    else
        CBaseDialog::keyPressEvent(event);
}

// Works in stages: check the name, read the boxes, decide, then write. Only the write stage
// touches the connection, and only when something calls for it.
void CModifyCameraDlg::OnOKBtnClicked()
{
    const QString name = GetName();
    // GetName trims, so a name made only of blanks counts as empty too.
    if (name.isEmpty()) {
        OrkaGUIToolkit::CToolTip::ShowText(m_pEditName->mapToGlobal(QPoint(0, 0)), tr("Name cannot be empty."),
                                           m_pEditName);
        return;
    }
    m_params.protocolType = m_pComboxProtocal->currentData().toInt();
    m_params.streamType = m_pComboxStreamType->currentData().toInt();
    // Without support the server fields of m_params keep their loaded values, as the hidden boxes
    // hold no choice.
    if (m_bSupportSMS) {
        bool serverChosen = false;
        int serverID = -1;
        if (m_pSMSModel != nullptr) {
            // With nothing selected the row is -1, the index is invalid and so is its data.
            // serverChosen is then false, and serverID becomes 0 through toInt, so serverChosen is
            // the value to test.
            const QVariant id = m_pSMSModel->index(m_pComboxSMS->currentIndex(), 0).data(UiDataController::SMSIDRole);
            serverChosen = id.isValid();
            serverID = id.toInt();
        }
        DeviceManagement::ReadServerChoice(m_params, m_pCheckBoxUseSMS->isChecked(), serverChosen, serverID);
    }

    // Only Accepted counts as a change; every other answer of CheckName is treated as the old
    // name.
    const bool nameChanged = MainWindowCommon::CheckName(name, m_previousName) == MainWindowCommon::NameCheck::Accepted;
    // Cameras chosen for copying are part of the decision besides the name and the parameters.
    switch (DeviceManagement::DecideModifyCamera(nameChanged, m_params, m_savedParams, !m_copyToCameras.empty())) {
    case DeviceManagement::ModifyCameraStep::Reject:
        // Closes the dialog as cancelled, with nothing written.
        reject();
        return;
    case DeviceManagement::ModifyCameraStep::AcceptNameOnly:
        // Refused, the rename has told why; the typed name stays.
        if (m_rename && !m_rename(name))
            return;
        accept();
        return;
    case DeviceManagement::ModifyCameraStep::Write:
        // Only this case goes on below the switch; the others have returned.
        break;
    }

    QStringList failed;
    // A new name goes with the parameters, in the same write: both are kept, or neither.
    const QString rename = nameChanged && HasRight(orka6300::Permission::GroupManagement, this) ? name : QString();
    // Without the group right rename is empty, so the parameters are still written and the name is
    // left alone.
    if (m_camera)
        failed << DeviceManagement::WriteCameraParams(m_params, m_bSupportSMS, Target(m_camera, rename));
    if (!m_copyToCameras.empty()) {
        std::vector<DeviceManagement::CameraParamTarget> targets;
        // Copies get an empty name: they take over the connection, not the name.
        for (const CameraRef& camera : m_copyToCameras)
            if (camera)
                targets.push_back(Target(camera, QString()));
        failed << DeviceManagement::CopyCameraParams(m_params, m_bSupportSMS, targets);
        // The choice is used up by one attempt, whatever its result. After a failure the cameras
        // have to be picked again to copy once more.
        m_copyToCameras.clear();
    }
    UiDataController::CInformationMgr* notices = UiDataController::CInformationMgr::Instance();
    // Names from the camera's own write and from the copies share one list, so a single failure
    // anywhere leads to the notice at the end.
    if (failed.isEmpty()) {
        m_savedParams = m_params;
        // Shown on the parent, as this dialog is about to close.
        notices->ShowInfoAtRightBottomANDAddEvent(tr("Save successful. It will take effect after reconnecting."),
                                                  parentWidget());
        // The name is stored with the connection: the rename writes nothing more.
        if (!rename.isEmpty() && m_rename)
            static_cast<void>(m_rename(rename));
        accept();
        return;
    }
    // The dialog stays open and m_savedParams keeps the old values, so edited parameters still
    // differ from them at the next OK.
    notices->ShowInfoAtRightBottomANDAddEvent(
        DeviceManagement::FailureListText(tr("Modify camera connection parameters failed, failed list:"), failed),
        parentWidget());
}
