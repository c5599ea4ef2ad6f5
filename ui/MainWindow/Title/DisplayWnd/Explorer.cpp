/*
 * A dialog for browsing saved files, with a camera group tree and buttons to search, save, remove,
 * e-mail and print. CExplorer builds the common layout and passes the actions on to a display
 * control. Each derived dialog creates its own control and installs it through SetDisplayCtrl. The
 * action methods use that control without testing it, so it must be installed before they run.
 */
#include "ui/MainWindow/Title/DisplayWnd/Explorer.h"
#include "logical/Config/Permission.h"
#include "ui_Explorer.h"

#include <QToolButton>

#include "UiDataController/GroupModels.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/PublicClientController.h"
#include "pictures/Icon.h"
#include "pictures/MainView.h"
#include "pictures/Toolbar.h"
#include "pictures/Tree.h"
#include "ui/MainWindow/Title/DisplayWnd/SnapShotDisplayWnd/SnapShotDisplayPicture.h"
#include "ui/MainWindow/Title/DisplayWnd/VedioDisplayWnd/VedioDisplay.h"

namespace {
enum
{
    ShowRefusal = 1,
};
} // namespace

CExplorer::CExplorer(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, false, false, false, false, true), m_ui(std::make_unique<Ui::CExplorerUi>())
{
    // Creates the widgets that the rest of the constructor and the derived dialogs reach through
    // m_ui.
    m_ui->setupUi(GetSetUpUiWidget());
    resize(930, 615);
    GetCloseBtn()->setVisible(true);

    CGroupMgr* groups = GetGroupMgr();
    // Without a group manager the model stays null; the header step is then skipped and the tree
    // gets a null model.
    m_pGroupModel = groups != nullptr ? groups->GetEncodeGroupMgrModel() : nullptr;
    if (m_pGroupModel != nullptr)
        m_pGroupModel->setHeaderData(0, Qt::Horizontal, QVariant(static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter)),
                                     Qt::TextAlignmentRole);
    m_ui->m_pGroupTreeViewWidget->SetLabelText(tr("Camera Group"));
    m_ui->m_pGroupTreeViewWidget->SetModel(m_pGroupModel);

    // As the default button, Search is also triggered by Enter in the dialog.
    m_ui->m_pSearchBtn->setDefault(true);
    connect(m_ui->m_pBtnSave, &QPushButton::clicked, this, &CExplorer::OnSaveBtnClicked);
    connect(m_ui->m_pBtnRemove, &QPushButton::clicked, this, &CExplorer::OnRemoveBtnClicked);
    connect(m_ui->m_pBtnSendEmail, &QPushButton::clicked, this, &CExplorer::OnSendEmailBtnClicked);
    connect(m_ui->m_pSearchBtn, &QPushButton::clicked, this, &CExplorer::OnSearch);
}

// Defined here, where ui_Explorer.h makes the type held by the unique_ptr complete, as its
// deletion requires.
CExplorer::~CExplorer() = default;

void CExplorer::SetDisplayCtrl(CBaseDisplayCtrl* control, const QString& title, bool printable)
{
    SetTitle(title);
    m_pDisplayCtrl = control;
    // The layout places the control inside the dialog before InitDisplay runs.
    m_ui->m_pGridLayout->addWidget(control);
    control->InitDisplay();
    m_ui->m_pPrintBtn->setVisible(printable);
}

void CExplorer::SaveFiles() { m_pDisplayCtrl->SaveSelectedFiles(); }

void CExplorer::RemoveFiles() { m_pDisplayCtrl->RemovePicture(); }

void CExplorer::EmailFiles()
{
    CPublicClientController* controller = CPublicClientController::Instance();
    // Unlike saving, removing and searching, e-mailing asks for a permission here first; a missing
    // controller counts as a refusal.
    if (controller == nullptr || !controller->CheckOtherOperRight(orka6300::Permission::SendEmail, this, ShowRefusal))
        return;
    m_pDisplayCtrl->EmailSelectedFiles();
}

void CExplorer::Search() { m_pDisplayCtrl->SearchByTime(); }

CSnapShotExplorer::CSnapShotExplorer(QWidget* parent) : CExplorer(parent)
{
    setObjectName(QStringLiteral("CSnapShotExplorer"));
    // The base constructor has already set up m_ui, so the control can be given its widgets.
    auto* control = new CSnapShotDisplayPicture(*m_ui, this);
    SetDisplayCtrl(control, tr("Browse Snapshot Files"), true);
    // Print is connected straight to the control, since CExplorer has no forwarding step for it.
    connect(m_ui->m_pPrintBtn, &QPushButton::clicked, control, &CSnapShotDisplayPicture::OnPrint);
}

CVedioExplorer::CVedioExplorer(QWidget* parent) : CExplorer(parent)
{
    setObjectName(QStringLiteral("CVedioExplorer"));
    // Passing false hides the Print button, so it needs no connection here.
    SetDisplayCtrl(new CVedioDisplay(*m_ui, this), tr("Browse Clip Files"), false);
}
