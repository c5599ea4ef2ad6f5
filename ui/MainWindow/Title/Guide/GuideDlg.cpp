#include "ui/MainWindow/Title/Guide/GuideDlg.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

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

// The guide's pictures live in this static library: register them before use.
static void InitGuideResources() { Q_INIT_RESOURCE(Guide); }

namespace Orka6300 {

namespace {

const char* const kGuideLogger = "[Guide]";

QString GuideText(const char* source) { return QCoreApplication::translate("Orka6300::CGuideDlg", source); }

OrkaGUIToolkit::CPushButton* ControlButton(const char* name, QWidget* parent)
{
    auto* button = new OrkaGUIToolkit::CPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(80, 24);
    return button;
}

ModuleMaker& RecordScheduleMaker()
{
    static ModuleMaker maker;
    return maker;
}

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

CGuideDlg::CGuideDlg(QWidget* parent) : OrkaGUIToolkit::CBaseDialog(parent, false, true, true, false, true)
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
    QFont font = pDescriptionLabel->font();
    font.setFamily(look.font);
    pDescriptionLabel->setFont(font);
    for (int i = 0; i < 3; ++i) {
        const QPixmap picture(m_pictures.value(i));
        m_pictureLabels[i]->setPixmap(
            picture.isNull() ? picture : picture.scaled(150, 106, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    OnAClicked();
    connect(m_pictureLabels[0], &CPicLabel::SignalMouseClicked, this, &CGuideDlg::OnAClicked);
    connect(m_pictureLabels[1], &CPicLabel::SignalMouseClicked, this, &CGuideDlg::OnBClicked);
    connect(m_pictureLabels[2], &CPicLabel::SignalMouseClicked, this, &CGuideDlg::OnCClicked);
    m_pictureLabels[2]->setVisible(
        GuideShowsWebAccess(config.GetClientConfig(UiDataController::CClientConfigManager::StatusBarPicture)));

    pLinkBtn->setText(tr("Config Device and Record Schedule"));
    connect(pLinkBtn, &QPushButton::clicked, this, &CGuideDlg::OnEnterResConfig);
    // The close button leaves the page first, as the guide's own buttons do.
    disconnect(GetCloseBtn(), &QToolButton::clicked, this, &QDialog::reject);
    connect(GetCloseBtn(), &QToolButton::clicked, this, &CGuideDlg::OnGuidClose);
    connect(pBackBtn, &QPushButton::clicked, this, &CGuideDlg::OnBackPage);
    connect(pNextBtn, &QPushButton::clicked, this, &CGuideDlg::OnNextPage);
    connect(pStatusBtn, &QPushButton::clicked, this, &CGuideDlg::OnStatusBtnClicked);
    connect(pHomeBtn, &QPushButton::clicked, this, &CGuideDlg::OnHomePage);
    setFixedSize(1000, 732);

    TakeResourcePage();
    ShowPage(GuideHomePage);
    OnEnterResConfig();
}

CGuideDlg::~CGuideDlg() { GiveBackResourcePage(); }

void CGuideDlg::BuildForm()
{
    QWidget* form = GetSetUpUiWidget();
    form->setObjectName(QStringLiteral("CGuideDlgClass"));
    auto* gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);

    pSwitchWidget = new QStackedWidget(form);
    pSwitchWidget->setObjectName(QStringLiteral("pSwitchWidget"));
    gridLayout->addWidget(pSwitchWidget, 0, 0);

    // The home page: a feature picture behind its description, the thumbnails below.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto* pageLayout = new QGridLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pHomePageFrame = new CGuideFrame(page);
    pHomePageFrame->setObjectName(QStringLiteral("pHomePageFrame"));
    pHomePageFrame->setFrameShape(QFrame::NoFrame);
    pageLayout->addWidget(pHomePageFrame, 0, 0);
    auto* gridLayout_9 = new QGridLayout(pHomePageFrame);
    gridLayout_9->setObjectName(QStringLiteral("gridLayout_9"));
    gridLayout_9->setContentsMargins(0, 9, 9, 0);
    gridLayout_9->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    gridLayout_9->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    pDescriptionLabel = new CDrawLabel(pHomePageFrame);
    pDescriptionLabel->setObjectName(QStringLiteral("pDescriptionLabel"));
    pDescriptionLabel->setMinimumWidth(400);
    pDescriptionLabel->setMinimumHeight(240);
    gridLayout_9->addWidget(pDescriptionLabel, 1, 1);
    gridLayout_9->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    pPhotoFrame = new QFrame(pHomePageFrame);
    pPhotoFrame->setObjectName(QStringLiteral("pPhotoFrame"));
    pPhotoFrame->setMinimumHeight(120);
    pPhotoFrame->setFrameShape(QFrame::NoFrame);
    auto* photoLayout = new QHBoxLayout(pPhotoFrame);
    photoLayout->setContentsMargins(6, 6, 6, 6);
    photoLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (int i = 0; i < 3; ++i) {
        m_pictureLabels[i] = new CPicLabel(pPhotoFrame);
        m_pictureLabels[i]->setObjectName(QStringLiteral("pLblPic") + QChar(QLatin1Char('A' + i)));
        m_pictureLabels[i]->setFixedSize(150, 106);
        photoLayout->addWidget(m_pictureLabels[i]);
    }
    gridLayout_9->addWidget(pPhotoFrame, 3, 0, 1, 2);
    pSwitchWidget->addWidget(page);

    // The step pages: the step bar above the page of the step.
    auto* page_2 = new QWidget;
    page_2->setObjectName(QStringLiteral("page_2"));
    auto* gridLayout_3 = new QGridLayout(page_2);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setContentsMargins(0, 0, 0, 0);
    gridLayout_3->setSpacing(0);
    m_pStepFrame = new QFrame(page_2);
    m_pStepFrame->setObjectName(QStringLiteral("m_pStepFrame"));
    m_pStepFrame->setFixedHeight(52);
    auto* stepLayout = new QVBoxLayout(m_pStepFrame);
    stepLayout->setSpacing(2);
    stepLayout->setContentsMargins(0, 6, 0, 0);
    auto* markRow = new QHBoxLayout;
    markRow->setSpacing(0);
    markRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const char* const markNames[5] = {"m_pStep1Label", "m_pStep12Label", "m_pStep2Label", "m_pStep23Label",
                                      "m_pStep3Label"};
    for (int i = 0; i < 5; ++i) {
        m_markLabels[i] = new QLabel(m_pStepFrame);
        m_markLabels[i]->setObjectName(QLatin1String(markNames[i]));
        // The lines reach from step to step over the middles of the captions below.
        if (i == GuideMarkLine12 || i == GuideMarkLine23)
            m_markLabels[i]->setFixedWidth(240);
        markRow->addWidget(m_markLabels[i]);
    }
    markRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    stepLayout->addLayout(markRow);
    auto* infoRow = new QHBoxLayout;
    infoRow->setSpacing(0);
    infoRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const char* const infoNames[3] = {"m_pStep1Info", "m_pStep2Info", "m_pStep3Info"};
    for (int i = 0; i < 3; ++i) {
        m_stepInfoLabels[i] = new QLabel(m_pStepFrame);
        m_stepInfoLabels[i]->setObjectName(QLatin1String(infoNames[i]));
        m_stepInfoLabels[i]->setAlignment(Qt::AlignCenter);
        infoRow->addWidget(m_stepInfoLabels[i]);
    }
    m_stepInfoLabels[0]->setMinimumSize(225, 20);
    m_stepInfoLabels[1]->setMinimumSize(306, 20);
    m_stepInfoLabels[1]->setMaximumWidth(306);
    m_stepInfoLabels[2]->setMinimumSize(225, 20);
    infoRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    stepLayout->addLayout(infoRow);
    gridLayout_3->addWidget(m_pStepFrame, 0, 0);

    pGuideWidget = new QStackedWidget(page_2);
    pGuideWidget->setObjectName(QStringLiteral("pGuideWidget"));
    m_pRecordScheduleModule = RecordScheduleMaker() ? RecordScheduleMaker()() : nullptr;
    QWidget* recordSchedule = m_pRecordScheduleModule != nullptr ? m_pRecordScheduleModule->GetWidget() : new QWidget;
    recordSchedule->setObjectName(QStringLiteral("page_4"));
    m_pRecordSchedulePage = recordSchedule;
    pGuideWidget->addWidget(recordSchedule);
    gridLayout_3->addWidget(pGuideWidget, 1, 0);
    pSwitchWidget->addWidget(page_2);
    pSwitchWidget->setCurrentIndex(0);

    // The control row.
    m_pCtrlFrame = new QFrame(form);
    m_pCtrlFrame->setObjectName(QStringLiteral("m_pCtrlFrame"));
    m_pCtrlFrame->setMinimumHeight(50);
    auto* ctrlLayout = new QHBoxLayout(m_pCtrlFrame);
    ctrlLayout->setContentsMargins(9, 9, 6, 9);
    ctrlLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pBackBtn = ControlButton("pBackBtn", m_pCtrlFrame);
    pHomeBtn = ControlButton("pHomeBtn", m_pCtrlFrame);
    pNextBtn = ControlButton("pNextBtn", m_pCtrlFrame);
    pLinkBtn = ControlButton("pLinkBtn", m_pCtrlFrame);
    pLinkBtn->setFixedHeight(24);
    pStatusBtn = ControlButton("pStatusBtn", m_pCtrlFrame);
    for (QWidget* button : {pBackBtn, pHomeBtn, pNextBtn, pLinkBtn})
        ctrlLayout->addWidget(button);
    ctrlLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    ctrlLayout->addWidget(pStatusBtn);
    gridLayout->addWidget(m_pCtrlFrame, 1, 0);

    pBackBtn->setText(tr("Previous"));
    pHomeBtn->setText(tr("HomePage"));
    pNextBtn->setText(tr("Next"));
    pStatusBtn->setText(tr("Close"));
}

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
        m_pGuidePage = dynamic_cast<IGuidePage*>(m_pResMgrModule);
        if (m_pGuidePage != nullptr) {
            m_savedTab = m_pGuidePage->CurrentTab();
            m_pGuidePage->HideTabBar();
            m_pGuidePage->SetAddDeviceTypeVisible(false);
            m_pGuidePage->SetCurrentTab(0);
        }
        pGuideWidget->insertWidget(0, m_pResMgrFrame);
    } else {
        ORKA_LOG_INFO(kGuideLogger, "[m_pResMgrFrame Load Fail.]");
    }
    ORKA_LOG_INFO(kGuideLogger, "[ResourceManagement Load Success.]");
}

void CGuideDlg::GiveBackResourcePage()
{
    if (m_pResMgrFrame != nullptr) {
        if (m_pGuidePage != nullptr) {
            m_pGuidePage->SetCurrentTab(m_savedTab);
            m_pGuidePage->ShowTabBar();
            m_pGuidePage->SetAddDeviceTypeVisible(true);
        }
        m_pResMgrFrame->hide();
        m_pResMgrFrame->setParent(nullptr);
        pGuideWidget->removeWidget(m_pResMgrFrame);
        m_pResMgrFrame = nullptr;
        m_pGuidePage = nullptr;
    }
    if (CBaseDragFrame* frame = FrameOfResourcePage())
        frame->RefreshCurrentTab();
}

void CGuideDlg::ShowPage(int page)
{
    const GuideView view = GetGuideView(page);
    if (!view.known)
        return;
    if (!view.stepPages) {
        pSwitchWidget->setCurrentIndex(0);
    } else if (view.recordSchedule) {
        pGuideWidget->setCurrentWidget(m_pRecordSchedulePage);
        pSwitchWidget->setCurrentIndex(1);
    } else if (m_pResMgrFrame != nullptr) {
        if (m_pGuidePage != nullptr)
            m_pGuidePage->SetCurrentTab(view.moduleTab);
        pGuideWidget->setCurrentWidget(m_pResMgrFrame);
        pSwitchWidget->setCurrentIndex(1);
    }

    pBackBtn->setVisible(view.backVisible);
    pHomeBtn->setVisible(view.homeVisible);
    pNextBtn->setVisible(view.nextVisible);
    pLinkBtn->setVisible(view.linkVisible);
    if (view.backText != nullptr)
        pBackBtn->setText(GuideText(view.backText));
    if (view.homeText != nullptr)
        pHomeBtn->setText(GuideText(view.homeText));
    if (view.nextText != nullptr)
        pNextBtn->setText(GuideText(view.nextText));
    pStatusBtn->setText(GuideText(view.statusText));
    if (view.linkVisible) {
        pLinkBtn->setFixedWidth(pLinkBtn->sizeHint().width() + 20);
        pLinkBtn->setFocus();
    }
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

void CGuideDlg::LeaveCurrentPage()
{
    // A page settles its own state when asked whether it is busy (the record
    // schedule asks whether to save its changes); the answer does not matter here.
    QWidget* shown = pGuideWidget->currentWidget();
    orka6300::IAbstractWidget* module = nullptr;
    if (shown == m_pResMgrFrame)
        module = m_pResMgrModule;
    else if (shown == m_pRecordSchedulePage)
        module = m_pRecordScheduleModule;
    else
        module = dynamic_cast<orka6300::IAbstractWidget*>(shown);
    if (module != nullptr)
        module->IsBusy();
}

void CGuideDlg::OnGuidClose()
{
    LeaveCurrentPage();
    reject();
}

void CGuideDlg::OnEnterResConfig() { GoTo(GetGuideTarget(m_currentPage, GuideMove::Link)); }

void CGuideDlg::OnBackPage()
{
    LeaveCurrentPage();
    GoTo(GetGuideTarget(m_currentPage, GuideMove::Back));
}

void CGuideDlg::OnNextPage()
{
    LeaveCurrentPage();
    GoTo(GetGuideTarget(m_currentPage, GuideMove::Next));
}

void CGuideDlg::OnHomePage()
{
    LeaveCurrentPage();
    GoTo(GetGuideTarget(m_currentPage, GuideMove::Home));
}

void CGuideDlg::OnStatusBtnClicked()
{
    if (pSwitchWidget->currentIndex() == 0) {
        reject();
        return;
    }
    LeaveCurrentPage();
    const std::string pluginId = kMainViewPluginId;
    IClientAppPluginAPI* mainView = CViewStoregeManager::Instance()->FindAppPlugin(pluginId);
    QString defaultPageId;
    if (mainView != nullptr) {
        IClientWidgetFactory* factory = mainView->GetWidgetFactory();
        orka6300::IAbstractWidget* page = factory != nullptr ? factory->GetDefaultWidget() : nullptr;
        if (page != nullptr)
            defaultPageId = page->GetID().isNull() ? QStringLiteral("") : page->GetID();
    }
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

void CGuideDlg::SelectFeature(int index)
{
    pHomePageFrame->SetImage(m_pictures.value(index));
    pDescriptionLabel->SetTitle(GuideText(kGuideFeatures[index].title));
    pDescriptionLabel->SetDescription(GuideText(kGuideFeatures[index].text));
    for (int i = 0; i < 3; ++i)
        m_pictureLabels[i]->SetSelected(i == index);
    update();
}

void CGuideDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the guide as its close button does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        OnGuidClose();
        return;
    }
    OrkaGUIToolkit::CBaseDialog::keyPressEvent(event);
}

} // namespace Orka6300
