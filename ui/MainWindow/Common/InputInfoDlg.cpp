/*
 * Asks for a name and closes according to how it compares with the initial one. The confirm
 * button's signal and the confirm keys both lead to OnOKBtnClicked, which hands the decision to
 * CloseByName. That function is free-standing, so other name dialogs can use it with their own
 * edit, tip and save step.
 */
#include "InputInfoDlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "ui/MainWindow/State/DialogChecks.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Widgets.h"

CInputInfoDlg::CInputInfoDlg(QWidget* parent) : CBaseDialog(parent, true, true, true, false, true)
{
    QWidget* form = GetSetUpUiWidget();
    auto* row = new QWidget(form);
    row->setGeometry(30, 20, 251, 22);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pLabelName = new OrkaGUIToolkit::CLabel(QCoreApplication::translate("CInputInfoClass", "Name:"), row);
    m_pLabelName->setObjectName("labelName");
    m_pLabelName->setFixedWidth(90);
    m_pEditName = new OrkaGUIToolkit::CValidateLineEdit(row);
    m_pEditName->setObjectName("m_pEditName");
    m_pLabelName->setBuddy(m_pEditName);
    layout->addWidget(m_pLabelName);
    layout->addWidget(m_pEditName);

    GetCloseBtn()->show();
    SetConfirmBtnBehavior(false);
    // An edit does not own its validator; the dialog as parent deletes it.
    m_pEditName->setValidator(new OrkaGUIToolkit::CRegExpValidator(64, this));
    setFixedSize(324, 160);
    m_pEditName->setFocus();
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CInputInfoDlg::OnOKBtnClicked);
}

void CInputInfoDlg::SetInputText(const QString& text)
{
    m_pEditName->setText(text);
    // CloseByName compares against this text, so it must be set together with the edit. Without
    // this call the initial name is empty.
    m_initialText = text;
}

QString CInputInfoDlg::GetInputText() const { return m_pEditName->text().trimmed(); }

void CInputInfoDlg::keyPressEvent(QKeyEvent* event)
{
    // Confirm keys stop here, so the base dialog does not handle the same press again; other keys,
    // such as Escape, pass on.
    if (MainWindowCommon::IsConfirmKey(event->key()))
        OnOKBtnClicked();
    else
        CBaseDialog::keyPressEvent(event);
}

void CInputInfoDlg::OnOKBtnClicked() { CloseByName(this, m_pEditName, m_initialText, tr("Name cannot be empty.")); }

void CloseByName(QDialog* dialog, QLineEdit* edit, const QString& initial, const QString& emptyTip,
                 const std::function<bool()>& save)
{
    switch (MainWindowCommon::CheckName(edit->text(), initial)) {
    case MainWindowCommon::NameCheck::Empty:
        OrkaGUIToolkit::CToolTip::ShowText(edit->mapToGlobal(QPoint(0, 0)), emptyTip, edit);
        break;
    case MainWindowCommon::NameCheck::Unchanged:
        dialog->reject();
        break;
    case MainWindowCommon::NameCheck::Accepted:
        // An empty std::function throws when called, so it is tested first; without a save step
        // the new name is accepted at once.
        if (!save || save())
            dialog->accept();
        break;
    }
}
