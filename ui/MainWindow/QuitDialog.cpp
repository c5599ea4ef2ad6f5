/*
 * Builds two dialogs in code: a question with a title and close button, and an about box whose
 * rows sit in a four-column grid. Both put their widgets on the form taken from the toolkit's base
 * dialog. The about box reads the client's version type once, while it is built, to choose its
 * visible rows and its height. Afterwards it acts on two inputs: OK accepts the dialog, and a
 * double click on the logo passes through the event filter to switch the SDK's file log.
 */
#include "ui/MainWindow/QuitDialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "UiDataController/ClientConfigManager.h"
#include "VexNetSDK/VexNetSDK.h"
#include "pictures/Title.h"

namespace orka6300 {

CQuitDialog::CQuitDialog(QWidget* parent) : OrkaGUIToolkit::CBaseDialog(parent, true, true, true, false, true)
{
    QWidget* form = GetSetUpUiWidget();
    form->setObjectName(QStringLiteral("CQuitClass"));
    auto* grid = new QGridLayout(form);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    auto* label = new QLabel(tr("Are you sure you want to exit?"), form);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 0, 0);
    SetTitle(tr("Exit"));
    GetCloseBtn()->setVisible(true);
}

} // namespace orka6300

namespace {

// The build's version text.
const char kVersionText[] = "V1.0.0";

} // namespace

CAboutDialog::CAboutDialog(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, false, true, true, false, true), m_pLogoLabel(nullptr), m_pOkBtn(nullptr),
      m_sdkLogging(false)
{
    QWidget* form = GetSetUpUiWidget();
    form->setObjectName(QStringLiteral("AboutDialogClass"));
    auto* grid = new QGridLayout(form);
    // This expanding spacer and the one in row 12 share the spare height, which keeps the rows
    // between them together in the middle.
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0, 1, 4);
    m_pLogoLabel = new OrkaGUIToolkit::CLabel(form);
    m_pLogoLabel->setObjectName(QStringLiteral("m_pLogoLabel"));
    m_pLogoLabel->setPixmap(QPixmap(QStringLiteral(":/Orka6300/Title/Images/System/Title/EyeAbout.png")));
    m_pLogoLabel->setAlignment(Qt::AlignCenter);
    m_pLogoLabel->setFixedWidth(60);
    grid->addWidget(m_pLogoLabel, 2, 0, 2, 1);

    // Puts a caption in column 1 and its value across columns 2 and 3, and returns both labels so
    // that a row can be filled or hidden later.
    auto addRow = [&](int row, const char* labelName, const QString& label, const char* contentName,
                      const QString& content) {
        auto* left = new QLabel(label, form);
        left->setObjectName(QLatin1String(labelName));
        auto* right = new QLabel(content, form);
        right->setObjectName(QLatin1String(contentName));
        grid->addWidget(left, row, 1);
        grid->addWidget(right, row, 2, 1, 2);
        return std::make_pair(left, right);
    };
    addRow(2, "label_5", tr("Name:"), "label_6", tr("Orka-6300"));
    auto version = addRow(3, "label_7", tr("Version:"), "label_8", QString());
    addRow(4, "label_9", tr("Camera number for management:"), "label_10", QStringLiteral("256"));
    // The maker's rows carry no data in this build.
    auto tel = addRow(5, "m_pTelLabel", tr("Tel:"), "m_pTelContent", QString());
    auto mail = addRow(6, "m_pEmailLabel", tr("Email:"), "m_pEmailContent", QString());
    auto home = addRow(7, "m_pHomePageLabel", tr("Home Page:"), "m_pHomePageContent", QString());
    for (QLabel* link : {tel.second, mail.second, home.second}) {
        link->setOpenExternalLinks(true);
        link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    }
    auto* rights = new QLabel(form);
    rights->setObjectName(QStringLiteral("m_pRightsLabel"));
    grid->addWidget(rights, 8, 1, 1, 3);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 9, 2);
    m_pOkBtn = new OrkaGUIToolkit::CPushButton(tr("OK"), form);
    m_pOkBtn->setObjectName(QStringLiteral("m_pOkBtn"));
    grid->addWidget(m_pOkBtn, 9, 3);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 12, 0, 1, 4);

    SetTitle(tr("About"));
    GetCloseBtn()->setVisible(true);
    // Version type 1 hides the telephone, email, home page and rights labels. Hidden widgets take
    // no room in the grid, so the fixed height drops from 300 to 200.
    const bool makerRows = UiDataController::CClientConfigManager::Instance().GetVersionType() != 1;
    for (QWidget* widget :
         {static_cast<QWidget*>(tel.first), static_cast<QWidget*>(tel.second), static_cast<QWidget*>(mail.first),
          static_cast<QWidget*>(mail.second), static_cast<QWidget*>(home.first), static_cast<QWidget*>(home.second),
          static_cast<QWidget*>(rights)})
        widget->setVisible(makerRows);
    setFixedSize(520, makerRows ? 300 : 200);

    connect(m_pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    // QLabel has no double-click signal, so the dialog watches the label's events itself.
    m_pLogoLabel->installEventFilter(this);
    // Without a translation tr returns its source text, so the label then shows V1.0.0.
    version.second->setText(tr(kVersionText));
}

// Returning true consumes the logo's double click; other events go on to the base class, which may
// filter them too.
bool CAboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pLogoLabel && event->type() == QEvent::MouseButtonDblClick) {
        OnDoubleClickedAboutLogo();
        return true;
    }
    return OrkaGUIToolkit::CBaseDialog::eventFilter(watched, event);
}

// The flag is flipped before it is used, so the first double click passes 3 to the SDK and the
// second passes 0.
void CAboutDialog::OnDoubleClickedAboutLogo()
{
    m_sdkLogging = !m_sdkLogging;
    // The byte array has a name so that the pointer from constData stays valid during the call
    // below.
    const QByteArray folder = (OrkaGUIToolkit::GetTargetPath() + QStringLiteral("log/vexnetsdk/")).toLocal8Bit();
    VEX_SetLogToFile(m_sdkLogging ? 3 : 0, folder.constData(), true);
}
