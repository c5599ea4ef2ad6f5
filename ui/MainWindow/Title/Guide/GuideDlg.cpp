/*
 * Runs the first-use guide as a set of numbered pages. The Back, Next and Home slots ask the
 * current step page whether it may be left, look up the target number and hand it to GoTo, and
 * ShowPage turns that number into a stack page, a module tab, button texts and step marks. Two
 * pages come from modules: BuildForm puts the record schedule page in place of an empty form page,
 * and TakeResourcePage borrows the device management page. The form must be built before that page
 * is taken, and the destructor hands the page back while the form still exists.
 */
#include "ui/MainWindow/Title/Guide/GuideDlg.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

#include "Base/Log.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/PublicClientController.h"
#include "controller/plugin/PluginAPI.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ClientRestoreMgr.h"
#include "ui/MainWindow/ClientWidgetFactory.h"
#include "ui/MainWindow/Common/GuideWidgets.h"
#include "ui/MainWindow/DragFrame.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/State/GuideState.h"
#include "ui/MainWindow/Title/Guide/GuidePage.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui_GuideDlg.h"

// The guide's pictures live in this static library: register them before use.
static void InitGuideResources() { Q_INIT_RESOURCE(Guide); }

namespace Orka6300 {

namespace {

const char* const kGuideLogger = "[Guide]";

// The page tables hold untranslated source texts; translating them in the dialog's own context
// gives the same result as tr() inside the class.
QString GuideText(const char* source) { return QCoreApplication::translate("Orka6300::CGuideDlg", source); }

// Created at the first call, so a maker can be registered before any guide exists. An empty one
// means that no module was registered.
ModuleMaker& RecordScheduleMaker()
{
    static ModuleMaker maker;
    return maker;
}

// Null when no frame shows the device management page, or when the frame found is not a
// CBaseDragFrame.
CBaseDragFrame* FrameOfResourcePage()
{
    CClientRestoreMgr* restore = CClientRestoreMgr::Instance();
    const int frameId = restore->FindFrameOfView(QString::fromLatin1(kResourceManagementId), QString());
    if (frameId < 0)
        return nullptr;
    return qobject_cast<CBaseDragFrame*>(restore->GetFrame(frameId));
}

} // namespace

void CGuideDlg::SetRecordScheduleMaker(ModuleMaker maker) { RecordScheduleMaker() = std::move(maker); }

CGuideDlg::CGuideDlg(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, false, true, true, false, true), m_ui(new Ui::CGuideDlgClass)
{
    InitGuideResources();
    setObjectName(QStringLiteral("CGuideDlg"));
    // The guide's own buttons close it; a second way out would skip the page's question.
    SetCancelBtnVisible(false);
    BuildForm();
    layout()->setContentsMargins(0, 0, 0, 0);
    SetTitle(tr("Guide"));
    GetCloseBtn()->setVisible(true);

    UiDataController::CClientConfigManager& config = UiDataController::CClientConfigManager::Instance();
    const GuideLook look = GetGuideLook(config.GetClientConfig(UiDataController::CClientConfigManager::Language));
    m_pictures = look.pictures;
    QFont font = m_ui->pDescriptionLabel->font();
    font.setFamily(look.font);
    m_ui->pDescriptionLabel->setFont(font);
    // A list of fewer than three pictures gives an empty name and so a null pixmap, which is set
    // as it is, since scaling one makes Qt print a warning. The others are forced to 150 by 106
    // whatever their proportions.
    for (int i = 0; i < 3; ++i) {
        const QPixmap picture(m_pictures.value(i));
        m_pictureLabels[i]->setPixmap(
            picture.isNull() ? picture : picture.scaled(150, 106, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // Needs m_pictures, filled above, as it puts the first feature's picture and texts on the home
    // page.
    OnAClicked();
    connect(m_pictureLabels[0], &CPicLabel::SignalMouseClicked, this, &CGuideDlg::OnAClicked);
    connect(m_pictureLabels[1], &CPicLabel::SignalMouseClicked, this, &CGuideDlg::OnBClicked);
    connect(m_pictureLabels[2], &CPicLabel::SignalMouseClicked, this, &CGuideDlg::OnCClicked);
    m_pictureLabels[2]->setVisible(
        GuideShowsWebAccess(config.GetClientConfig(UiDataController::CClientConfigManager::StatusBarPicture)));

    m_ui->pLinkBtn->setText(tr("Config Device and Record Schedule"));
    connect(m_ui->pLinkBtn, &QPushButton::clicked, this, &CGuideDlg::OnEnterResConfig);
    // The close button leaves the page first, as the guide's own buttons do.
    disconnect(GetCloseBtn(), &QToolButton::clicked, this, &QDialog::reject);
    connect(GetCloseBtn(), &QToolButton::clicked, this, &CGuideDlg::OnGuidClose);
    connect(m_ui->pBackBtn, &QPushButton::clicked, this, &CGuideDlg::OnBackPage);
    connect(m_ui->pNextBtn, &QPushButton::clicked, this, &CGuideDlg::OnNextPage);
    connect(m_ui->pStatusBtn, &QPushButton::clicked, this, &CGuideDlg::OnStatusBtnClicked);
    connect(m_ui->pHomeBtn, &QPushButton::clicked, this, &CGuideDlg::OnHomePage);
    setFixedSize(1000, 732);

    // Has to come before the first ShowPage, which can show the borrowed page only once it is in
    // the stack.
    TakeResourcePage();
    ShowPage(GuideHomePage);
    // Moves on from m_currentPage, still 0 here, so the guide opens on the page the link leads to.
    OnEnterResConfig();
}

// A page still parented to the stack would be deleted with the form, although the main window goes
// on using it.
CGuideDlg::~CGuideDlg() { GiveBackResourcePage(); }

void CGuideDlg::BuildForm()
{
    m_ui->setupUi(GetSetUpUiWidget());
    // The positions count: the picture slots, SelectFeature and the mark and caption tables
    // address these labels by number.
    m_pictureLabels = {m_ui->pLblPicA, m_ui->pLblPicB, m_ui->pLblPicC};
    m_markLabels = {m_ui->m_pStep1Label, m_ui->m_pStep12Label, m_ui->m_pStep2Label, m_ui->m_pStep23Label,
                    m_ui->m_pStep3Label};
    m_stepInfoLabels = {m_ui->m_pStep1Info, m_ui->m_pStep2Info, m_ui->m_pStep3Info};
    // The record schedule page comes from its module (the frame does not know
    // it) in place of the form's empty page.
    m_pRecordSchedulePage = m_ui->page_4;
    // The first call fetches the registered maker and the second runs it. Without a maker the
    // form's empty page stays and the module pointer is null, which lets the guide leave that page
    // unasked.
    m_pRecordScheduleModule = RecordScheduleMaker() ? RecordScheduleMaker()() : nullptr;
    if (m_pRecordScheduleModule != nullptr) {
        QWidget* recordSchedule = m_pRecordScheduleModule->GetWidget();
        // The module's widget takes over the form page's object name, so a lookup by that name
        // still finds the page.
        recordSchedule->setObjectName(QStringLiteral("page_4"));
        // removeWidget takes the page out of the stack without deleting it, hence the delete, and
        // the form's pointer is cleared so that nothing reaches the deleted page. The new page
        // lands at the end of the stack, which does not matter because ShowPage picks pages by
        // widget, not by index.
        m_ui->pGuideWidget->removeWidget(m_ui->page_4);
        delete m_ui->page_4;
        m_ui->page_4 = nullptr;
        m_ui->pGuideWidget->addWidget(recordSchedule);
        m_pRecordSchedulePage = recordSchedule;
    }
}

// Works in two halves: the frame that shows the page, if there is one, captures it, then the
// module's widget moves into the guide's stack. The second half also runs when no frame was found,
// as the module is looked up separately.
void CGuideDlg::TakeResourcePage()
{
    const QString frameId = QString::fromLatin1(kResourceManagementId);
    const int wndId = CClientRestoreMgr::Instance()->FindFrameOfView(frameId, QString());
    if (wndId < 0) {
        ORKA_LOG_INFO(kGuideLogger, "[iWndId < 0 fail.]");
    } else {
        ORKA_LOG_INFO(kGuideLogger, "[iWndId > 0 Success.]");
        auto* dragFrame = qobject_cast<CBaseDragFrame*>(CClientRestoreMgr::Instance()->GetFrame(wndId));
        if (dragFrame != nullptr) {
            ORKA_LOG_INFO(kGuideLogger, "[ResourceManagement Load Success Step1.]");
            dragFrame->CaptureFillPage(frameId, QString());
            ORKA_LOG_INFO(kGuideLogger, "[Capture Success.]");
        } else {
            ORKA_LOG_INFO(kGuideLogger, "[pDragFrame == NULL fail.]");
        }
    }

    m_pResMgrModule = CViewStoregeManager::Instance()->FindModule(frameId, QString());
    m_pResMgrFrame = m_pResMgrModule != nullptr ? m_pResMgrModule->GetWidget() : nullptr;
    ORKA_LOG_INFO(kGuideLogger, "[m_pResMgrFrame Loading.]");
    if (m_pResMgrFrame != nullptr) {
        ORKA_LOG_INFO(kGuideLogger, "[m_pResMgrFrame Load Success.]");
        // A module that does not implement IGuidePage is still borrowed, but its tabs and tab bar
        // stay as they are.
        m_pGuidePage = dynamic_cast<IGuidePage*>(m_pResMgrModule);
        if (m_pGuidePage != nullptr) {
            // Read before the tab changes below, because GiveBackResourcePage restores this one.
            m_savedTab = m_pGuidePage->CurrentTab();
            m_pGuidePage->HideTabBar();
            m_pGuidePage->SetAddDeviceTypeVisible(false);
            m_pGuidePage->SetCurrentTab(0);
        }
        // Inserting makes the stack the widget's parent and so takes it out of its frame; the
        // capture above has to come first.
        m_ui->pGuideWidget->insertWidget(0, m_pResMgrFrame);
    } else {
        ORKA_LOG_INFO(kGuideLogger, "[m_pResMgrFrame Load Fail.]");
    }
    ORKA_LOG_INFO(kGuideLogger, "[ResourceManagement Load Success.]");
}

// Restores the tab, the tab bar and the device type row, then frees the widget from the stack.
// m_pResMgrFrame is a QPointer: if the page was deleted meanwhile it reads as null, and the plain
// m_pGuidePage pointer is not touched.
void CGuideDlg::GiveBackResourcePage()
{
    if (m_pResMgrFrame != nullptr) {
        if (m_pGuidePage != nullptr) {
            m_pGuidePage->SetCurrentTab(m_savedTab);
            m_pGuidePage->ShowTabBar();
            m_pGuidePage->SetAddDeviceTypeVisible(true);
        }
        m_pResMgrFrame->hide();
        // With no parent the widget is no longer deleted together with the guide's form.
        m_pResMgrFrame->setParent(nullptr);
        m_ui->pGuideWidget->removeWidget(m_pResMgrFrame);
        m_pResMgrFrame = nullptr;
        m_pGuidePage = nullptr;
    }
    // Runs with or without a borrowed page, and looks the frame up afresh instead of keeping a
    // pointer to it while the guide is open.
    if (CBaseDragFrame* frame = FrameOfResourcePage())
        frame->RefreshCurrentTab();
}

// Only lays the page out; GoTo is what records it in m_currentPage. A number that GetGuideView
// does not know changes nothing here.
void CGuideDlg::ShowPage(int page)
{
    const GuideView view = GetGuideView(page);
    if (!view.known)
        return;
    // Index 0 of the switch is the home page and index 1 holds the step pages. OnStatusBtnClicked
    // reads this index to tell the two apart.
    if (!view.stepPages) {
        m_ui->pSwitchWidget->setCurrentIndex(0);
    } else if (view.recordSchedule) {
        m_ui->pGuideWidget->setCurrentWidget(m_pRecordSchedulePage);
        m_ui->pSwitchWidget->setCurrentIndex(1);
    } else if (m_pResMgrFrame != nullptr) {
        if (m_pGuidePage != nullptr)
            m_pGuidePage->SetCurrentTab(view.moduleTab);
        m_ui->pGuideWidget->setCurrentWidget(m_pResMgrFrame);
        m_ui->pSwitchWidget->setCurrentIndex(1);
    }

    m_ui->pBackBtn->setVisible(view.backVisible);
    m_ui->pHomeBtn->setVisible(view.homeVisible);
    m_ui->pNextBtn->setVisible(view.nextVisible);
    m_ui->pLinkBtn->setVisible(view.linkVisible);
    // A null text means that the button keeps the one it has.
    if (view.backText != nullptr)
        m_ui->pBackBtn->setText(GuideText(view.backText));
    if (view.homeText != nullptr)
        m_ui->pHomeBtn->setText(GuideText(view.homeText));
    if (view.nextText != nullptr)
        m_ui->pNextBtn->setText(GuideText(view.nextText));
    m_ui->pStatusBtn->setText(GuideText(view.statusText));
    if (view.linkVisible) {
        // The text's natural width plus 20 pixels: a hint of 180 gives a button 200 wide.
        m_ui->pLinkBtn->setFixedWidth(m_ui->pLinkBtn->sizeHint().width() + 20);
        m_ui->pLinkBtn->setFocus();
    }
    // GuideMarkCount must not exceed the five labels of m_markLabels, and the mark tables must
    // follow their order.
    if (view.hasMarks) {
        for (int i = 0; i < GuideMarkCount; ++i)
            m_markLabels[i]->setStyleSheet(GetGuideMarkStyle(i, view.marks[i]));
    }
    if (view.stepPages) {
        for (int i = 0; i < 3; ++i)
            m_stepInfoLabels[i]->setText(GuideText(kGuideStepCaptions[i]));
    }
}

void CGuideDlg::GoTo(int page)
{
    ShowPage(page);
    m_currentPage = page;
}

bool CGuideDlg::LeaveCurrentPage()
{
    // A page settles its unsaved edits first (the record schedule asks whether
    // to save them); when the operator keeps them, the guide stays on the page.
    QWidget* shown = m_ui->pGuideWidget->currentWidget();
    // The two pages the guide placed have known modules. Any other page is cast, and one that is
    // no module gives null, which counts as permission to leave.
    orka6300::IAbstractWidget* module = nullptr;
    if (shown == m_pResMgrFrame)
        module = m_pResMgrModule;
    else if (shown == m_pRecordSchedulePage)
        module = m_pRecordScheduleModule;
    else
        module = dynamic_cast<orka6300::IAbstractWidget*>(shown);
    return module == nullptr || module->AskLeave();
}

void CGuideDlg::OnGuidClose()
{
    if (LeaveCurrentPage())
        reject();
}

// Asks no page for leave, unlike the other moves; the constructor calls it as well.
void CGuideDlg::OnEnterResConfig() { GoTo(GetGuideTarget(m_currentPage, GuideMove::Link)); }

void CGuideDlg::OnBackPage()
{
    if (LeaveCurrentPage())
        GoTo(GetGuideTarget(m_currentPage, GuideMove::Back));
}

void CGuideDlg::OnNextPage()
{
    if (LeaveCurrentPage())
        GoTo(GetGuideTarget(m_currentPage, GuideMove::Next));
}

void CGuideDlg::OnHomePage()
{
    if (LeaveCurrentPage())
        GoTo(GetGuideTarget(m_currentPage, GuideMove::Home));
}

void CGuideDlg::OnStatusBtnClicked()
{
    // On the home page this button just ends the guide as rejected; on a step page it completes
    // the guide.
    if (m_ui->pSwitchWidget->currentIndex() == 0) {
        reject();
        return;
    }
    if (!LeaveCurrentPage())
        return;
    const std::string pluginId = kMainViewPluginId;
    IClientAppPluginAPI* mainView = CViewStoregeManager::Instance()->FindAppPlugin(pluginId);
    // Stays null when the main view or its default page is missing. A page whose own ID is null is
    // passed on as an empty but non-null string, so the two cases remain distinct.
    QString defaultPageId;
    if (mainView != nullptr) {
        IClientWidgetFactory* factory = mainView->GetWidgetFactory();
        orka6300::IAbstractWidget* page = factory != nullptr ? factory->GetDefaultWidget() : nullptr;
        if (page != nullptr)
            defaultPageId = page->GetID().isNull() ? QStringLiteral("") : page->GetID();
    }
    // Showing a page and starting the work are decided separately, and both happen before accept
    // ends the dialog.
    const GuideCompletion completion = GetGuideCompletion(mainView != nullptr, defaultPageId);
    if (completion.showPage)
        CMainWindowManager::Instance()->ShowPage(completion.page.frameId, completion.page.pluginPid);
    if (completion.startWork) {
        if (CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance())
            controller->StartWorkAfterGuide();
    }
    accept();
}

void CGuideDlg::OnAClicked() { SelectFeature(0); }

void CGuideDlg::OnBClicked() { SelectFeature(1); }

void CGuideDlg::OnCClicked() { SelectFeature(2); }

// The index must be 0 to 2, as kGuideFeatures is indexed directly, while a missing picture name
// merely reads as empty.
void CGuideDlg::SelectFeature(int index)
{
    m_ui->pHomePageFrame->SetImage(m_pictures.value(index));
    m_ui->pDescriptionLabel->SetTitle(GuideText(kGuideFeatures[index].title));
    m_ui->pDescriptionLabel->SetDescription(GuideText(kGuideFeatures[index].text));
    for (int i = 0; i < 3; ++i)
        m_pictureLabels[i]->SetSelected(i == index);
    update();
}

void CGuideDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the guide as its close button does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog's own Escape handling would reject at once, without asking the page about its
        // unsaved edits.
        OnGuidClose();
        return;
    }
    OrkaGUIToolkit::CBaseDialog::keyPressEvent(event);
}

} // namespace Orka6300
