/*
 * Shows a fixed time text beside an editable name and hands both back when the user confirms.
 * Every edit of the name runs UpdateConfirm, which keeps the confirm button enabled only while the
 * trimmed name is non-empty. The button and the Return key both end in OnConfirm, which emits
 * SignalSaveInput and then accepts the dialog.
 */
#include "OrkaGUIToolkit/TagEditDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "OrkaGUIToolkit/Widgets.h"

namespace OrkaGUIToolkit {

CTagEditDialog::CTagEditDialog(QWidget* parent) : CBaseDialog(parent, true, true, true, false, true)
{
    setObjectName(QStringLiteral("CTagEditDialog"));
    SetTitle(tr("Edit Tag"));
    GetCloseBtn()->show();
    auto* form = new QFormLayout(GetSetUpUiWidget());
    form->setContentsMargins(16, 16, 16, 8);
    form->setHorizontalSpacing(12);
    m_pTimeLabel = new QLabel(GetSetUpUiWidget());
    m_pTimeLabel->setObjectName(QStringLiteral("m_pTimeLabel"));
    m_pTimeLabel->setTextFormat(Qt::PlainText);
    m_pNameEdit = new QLineEdit(GetSetUpUiWidget());
    m_pNameEdit->setObjectName(QStringLiteral("m_pNameEdit"));
    m_pNameEdit->setValidator(new CRegExpValidator(MaxNameLength, m_pNameEdit));
    m_pNameEdit->setMaxLength(MaxNameLength);
    m_pNameEdit->setPlaceholderText(tr("Enter a tag name"));
    m_pNameEdit->setMinimumWidth(200);
    form->addRow(tr("Tag Time"), m_pTimeLabel);
    form->addRow(tr("Tag Name"), m_pNameEdit);
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CTagEditDialog::OnConfirm);
    connect(m_pNameEdit, &QLineEdit::textChanged, this, &CTagEditDialog::UpdateConfirm);
    // Return does not go through the button, so its enabled state is asked here.
    connect(m_pNameEdit, &QLineEdit::returnPressed, this, [this] {
        if (GetConfirmBtn()->isEnabled())
            OnConfirm();
    });
    // The field starts empty and no textChanged has come yet, so the button state is set once by
    // hand.
    UpdateConfirm();
    m_pNameEdit->setFocus();
}

void CTagEditDialog::SetTagTime(const QString& time) { m_pTimeLabel->setText(time); }

QString CTagEditDialog::GetTagTime() const { return m_pTimeLabel->text(); }

void CTagEditDialog::SetInputText(const QString& name)
{
    // A stored name the field would refuse is cut down rather than lost.
    QString text;
    // Quotes and control characters go before the cut to MaxNameLength, so they use up none of the
    // 32 places: "a'b" becomes "ab".
    for (const QChar c : name)
        if (c != QLatin1Char('\'') && c.category() != QChar::Other_Control)
            text += c;
    m_pNameEdit->setText(text.left(MaxNameLength));
    m_pNameEdit->selectAll();
}

QString CTagEditDialog::GetInputText() const { return m_pNameEdit->text().trimmed(); }

void CTagEditDialog::UpdateConfirm() { GetConfirmBtn()->setEnabled(!GetInputText().isEmpty()); }

void CTagEditDialog::OnConfirm()
{
    // Checked again here, so a blank name is never reported whichever signal led here.
    if (GetInputText().isEmpty())
        return;
    emit SignalSaveInput(GetTagTime(), GetInputText());
    accept();
}

} // namespace OrkaGUIToolkit
