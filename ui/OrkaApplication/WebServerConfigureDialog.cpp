/*
 * Builds a fixed-size dialog with a message above one port field and runs both OK and the confirm
 * keys through OnOKBtnClicked. That slot hands the text to CheckPortEntry with the launcher's
 * occupancy test, then shows a hint, renews the message, or saves the port and accepts. GetPort
 * and GetSaveAnswer give the result once the dialog is accepted. A failed save does not hold the
 * dialog open.
 */
#include "ui/OrkaApplication/WebServerConfigureDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QToolButton>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/ClientConfigManager.h"
#include "ui/OrkaApplication/InitWebServerObject.h"
#include "ui/OrkaApplication/State/WebServerRules.h"

namespace Orka6300 {

CWebServerConfigureDialog::CWebServerConfigureDialog(const QString& port, const QString& processName, QWidget* parent)
    : CBaseDialog(parent, true, true, true, false, true)
{
    SetTitle(tr("WebServer Configure"));
    setWindowTitle(tr("WebServer Configure"));

    QWidget* form = GetSetUpUiWidget();
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("CWebServerConfigureDialogUi"));
    form->resize(387, 114);
    auto* grid = new QGridLayout(form);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(2);
    const QMargins margins = grid->contentsMargins();
    // Only the top margin is replaced; the other three keep the values the layout had.
    grid->setContentsMargins(margins.left(), 15, margins.right(), margins.bottom());

    m_pTextBrowser = new QTextBrowser(form);
    m_pTextBrowser->setObjectName(QStringLiteral("textBrowser"));
    // Without focus on the message, key input stays with the port field.
    m_pTextBrowser->setFocusPolicy(Qt::NoFocus);
    m_pTextBrowser->setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_pTextBrowser->setFrameShape(QFrame::NoFrame);
    m_pTextBrowser->setOpenLinks(false);
    grid->addWidget(m_pTextBrowser, 0, 0);

    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    // This text is looked up in the context CWebServerConfigureDialogUi, not in the one tr uses,
    // so changing it to tr would miss its translation.
    m_pLabelName = new QLabel(QCoreApplication::translate("CWebServerConfigureDialogUi", "Port:"), form);
    m_pLabelName->setObjectName(QStringLiteral("labelName"));
    m_pLabelName->setMinimumSize(90, 22);
    m_pLabelName->setMaximumWidth(90);
    m_pEdit = new OrkaGUIToolkit::CValidateLineEdit(form);
    m_pEdit->setObjectName(QStringLiteral("m_pEdit"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(m_pEdit->sizePolicy().hasHeightForWidth());
    m_pEdit->setSizePolicy(policy);
    m_pLabelName->setBuddy(m_pEdit);
    row->addWidget(m_pLabelName);
    row->addWidget(m_pEdit);
    grid->addLayout(row, 1, 0);
    grid->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    SetMessage(port, processName);
    m_pEdit->setText(port);
    // The range is set here alone; CheckPortEntry tests only for empty and occupied.
    m_pEdit->setValidator(new OrkaGUIToolkit::CIntValidator(1, 32768, this));
    m_pEdit->setToolTip(tr("ranges from 1 to 32768"));
    setFixedSize(324, 190);
    m_pEdit->setFocus();
    GetCloseBtn()->show();
    // Whether OK closes the dialog is decided in OnOKBtnClicked, which accepts for a free port
    // only.
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CWebServerConfigureDialog::OnOKBtnClicked);
}

// Trimmed the same way as in CheckPortEntry, so after accepting it equals the port that was tested
// and handed to the save.
QString CWebServerConfigureDialog::GetPort() const { return m_pEdit->text().trimmed(); }

QString CWebServerConfigureDialog::GetMessage() const { return m_pTextBrowser->toPlainText(); }

// The two-argument arg fills both places in one pass, so a "%2" inside an inserted text is not
// replaced in turn.
void CWebServerConfigureDialog::SetMessage(const QString& port, const QString& processName)
{
    // The holder's name is outside text: never markup.
    m_pTextBrowser->setPlainText(
        tr("The %1 port is the process of %2 occupation, please configure.").arg(port, processName));
}

void CWebServerConfigureDialog::OnOKBtnClicked()
{
    const PortEntryCheck check = CheckPortEntry(m_pEdit->text(), &CInitWebServerObject::IsPortOccupied);
    switch (check.outcome) {
    case PortEntryCheck::Empty:
        OrkaGUIToolkit::CToolTip::ShowText(m_pEdit->mapToGlobal(QPoint(0, 0)), tr("The port number can not be empty."),
                                           m_pEdit);
        break;
    case PortEntryCheck::Occupied:
        SetMessage(check.port, check.holder);
        break;
    case PortEntryCheck::Free:
        // Not saved, the port still serves this run: the launcher tells it
        // with how the start went.
        m_saved = UiDataController::CClientConfigManager::Instance().SaveClientConfig(
            UiDataController::CClientConfigManager::WebServerPort, check.port);
        // m_saved has to be set before this call, since the caller may read it as soon as the
        // dialog ends.
        accept();
        break;
    }
}

void CWebServerConfigureDialog::keyPressEvent(QKeyEvent* event)
{
    // Confirm keys are not passed on to the base, so one key press leads to one check of the port.
    if (OrkaGUIToolkit::IsConfirmKey(event->key()))
        OnOKBtnClicked();
    else
        CBaseDialog::keyPressEvent(event);
}

} // namespace Orka6300
