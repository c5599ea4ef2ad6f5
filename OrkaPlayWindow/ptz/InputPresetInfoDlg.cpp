/*
 * Asks for a preset name and hands it on without closing itself. The OK button and the Enter keys
 * both end in ClickedOKBtn, so both pass the same check for an empty name.
 */
#include "OrkaPlayWindow/ptz/InputPresetInfoDlg.h"

#include <QKeyEvent>

#include "OrkaGUIToolkit/Widgets.h"
#include "ui_InputPresetInfoDlg.h"

namespace {
constexpr int kNameLimit = 64;
}

CInputPresetInfoDlg::CInputPresetInfoDlg(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, true, true, true, false, true), m_pUi(new Ui::CInputPresetInfoClass)
{
    m_pUi->setupUi(GetSetUpUiWidget());
    GetCloseBtn()->show();
    m_pUi->m_pEditName->setValidator(new OrkaGUIToolkit::CRegExpValidator(kNameLimit, this));
    // Qt cuts longer text at this limit, so a name of 70 characters given to SetName keeps its
    // first 64.
    m_pUi->m_pEditName->setMaxLength(kNameLimit);
    setFixedSize(324, 160);
    m_pUi->m_pEditName->setFocus();
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CInputPresetInfoDlg::ClickedOKBtn);
}

CInputPresetInfoDlg::~CInputPresetInfoDlg() { delete m_pUi; }

QString CInputPresetInfoDlg::GetName() const { return m_pUi->m_pEditName->text().trimmed(); }

void CInputPresetInfoDlg::SetName(const QString& name) { m_pUi->m_pEditName->setText(name); }

void CInputPresetInfoDlg::ClickedOKBtn()
{
    const QString name = GetName();
    // The top left corner of the edit in screen coordinates. It places the hint and goes out with
    // the name, so the receiver can show its own message there.
    const QPoint pos = m_pUi->m_pEditName->mapToGlobal(QPoint(0, 0));
    if (name.isEmpty()) {
        OrkaGUIToolkit::CToolTip::ShowText(pos, tr("Name cannot be empty."));
        return;
    }
    emit ClickedOKSig(name, pos);
}

void CInputPresetInfoDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // The base class does not get these keys, so its own handling of them cannot bypass the
        // name check.
        ClickedOKBtn();
        return;
    default:
        CBaseDialog::keyPressEvent(event);
    }
}
