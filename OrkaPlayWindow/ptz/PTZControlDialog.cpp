/*
 * Hosts the PTZ panel as the whole content of a fixed-size, frameless dialog that stays on top.
 * Closing goes through the panel first and then only hides the dialog, so the panel object
 * survives.
 */
#include "OrkaPlayWindow/ptz/PTZControlDialog.h"

#include <QToolButton>

#include "OrkaPlayWindow/ptz/PTZControlWnd.h"

// No confirm or cancel button: the panel is the whole content.
CPTZControlDialog::CPTZControlDialog(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, false, false, false, false, true)
{
    CreateContent();
    setFixedSize(205, 390);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetTitle(QStringLiteral("PTZ"));
    GetCloseBtn()->show();
    // Drops this dialog's earlier connections to the button, so that a click runs only
    // OnClickedCloseBtn.
    disconnect(GetCloseBtn(), &QToolButton::clicked, this, nullptr);
    connect(GetCloseBtn(), &QToolButton::clicked, this, &CPTZControlDialog::OnClickedCloseBtn);
}

CPTZControlDialog::~CPTZControlDialog() = default;

void CPTZControlDialog::CreateContent()
{
    m_pPTZControlWnd = new CPTZControlWnd(GetSetUpUiWidget());
    SetContentWnd(m_pPTZControlWnd);
}

void CPTZControlDialog::OnClickedCloseBtn()
{
    m_pPTZControlWnd->ClosePanel();
    hide();
}
