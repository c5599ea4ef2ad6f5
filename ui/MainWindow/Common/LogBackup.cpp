/*
 * Asks where to back up the log and passes the chosen path on, without writing a file itself.
 * Confirming runs OnAccepted, which stops at the first failed check with a tip and leaves the
 * dialog open, or closes it and emits SignalAccepted with the path.
 */
#include "LogBackup.h"

#include <QCoreApplication>
#include <QGridLayout>

#include "ui/MainWindow/State/DialogChecks.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Widgets.h"

CLogBackup::CLogBackup(QWidget* parent) : CBaseDialog(parent, true, true, true, false, true)
{
    QWidget* form = GetSetUpUiWidget();
    auto* grid = new QGridLayout(form);
    const QMargins margins = grid->contentsMargins();
    // Only the top and bottom margins are replaced; the sides keep the layout's defaults.
    grid->setContentsMargins(margins.left(), 20, margins.right(), 20);
    m_pLabel = new OrkaGUIToolkit::CLabel(QCoreApplication::translate("UiLogBackup", "File Path:"), form);
    m_pLabel->setObjectName("label_2");
    m_pLabel->setFixedHeight(22);
    m_pLabel->setSizePolicy(QSizePolicy::Fixed, m_pLabel->sizePolicy().verticalPolicy());
    grid->addWidget(m_pLabel, 0, 0, 1, 2);
    m_pBackcBox = new OrkaGUIToolkit::CPathComboBox(form);
    m_pBackcBox->setObjectName("pBackcBox");
    grid->addWidget(m_pBackcBox, 1, 0, 1, 2);

    GetCloseBtn()->show();
    SetConfirmBtnBehavior(false);
    SetTitle(tr("Backup Log"));
    SetConfirmBtnText(tr("Backup"));
    setFixedSize(300, 180);
    m_pBackcBox->SetTitle(tr("Select Log Backup File"));
    // AnyFile also allows a name that does not exist yet, as a new backup needs.
    m_pBackcBox->SetFileMode(QFileDialog::AnyFile);
    m_pBackcBox->SetFilter("XML(*.xml)");
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CLogBackup::OnAccepted);
}

void CLogBackup::OnAccepted()
{
    const QString path = m_pBackcBox->currentText();
    // Emptiness is checked first so that a blank path gets its own tip, not the one about folders.
    if (!MainWindowCommon::IsBackupPathGiven(path)) {
        OrkaGUIToolkit::CToolTip::ShowText(mapToGlobal(m_pBackcBox->pos()), tr("File path cannot be empty."),
                                           m_pBackcBox);
        return;
    }
    if (!MainWindowCommon::BackupPathNamesAFile(path)) {
        OrkaGUIToolkit::CToolTip::ShowText(mapToGlobal(m_pBackcBox->pos()),
                                           tr("The file path names a folder: add the name of the backup file."),
                                           m_pBackcBox);
        return;
    }
    // The dialog is already closed with an accepted result when receivers get the path. Under
    // exec, directly connected ones finish before exec returns.
    accept();
    emit SignalAccepted(path);
}
