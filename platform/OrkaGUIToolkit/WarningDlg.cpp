#include "OrkaGUIToolkit/WarningDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "OrkaGUIToolkit/GuiUtil.h"

namespace OrkaGUIToolkit {

namespace {

CWarningDlgScript* g_script = nullptr;

} // namespace

CWarningDlg::CWarningDlg(Kind kind, const QString& title, const QString& text, QWidget* parent)
    : CBaseDialog(parent, true, kind == Question || kind == SaveQuestion, true, false, true)
{
    setObjectName(QStringLiteral("CWarningDlg"));
    SetTitle(title);
    GetCloseBtn()->show();
    auto* layout = new QHBoxLayout(GetSetUpUiWidget());
    layout->setContentsMargins(16, 16, 16, 8);
    layout->setSpacing(12);
    auto* icon = new QLabel(GetSetUpUiWidget());
    const QStyle::StandardPixmap pixmap = kind == Information ? QStyle::SP_MessageBoxInformation
                                          : kind == Critical  ? QStyle::SP_MessageBoxCritical
                                                              : QStyle::SP_MessageBoxQuestion;
    icon->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    m_pText = new QLabel(text, GetSetUpUiWidget());
    m_pText->setObjectName(QStringLiteral("m_pText"));
    m_pText->setWordWrap(true);
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setMinimumWidth(240);
    layout->addWidget(m_pText, 1);
    setMinimumWidth(320);
    if (kind == SaveQuestion) {
        SetConfirmBtnText(tr("Save"));
        AddButton(tr("Don't Save"), DiscardAnswer)->setObjectName(QStringLiteral("m_pDiscardBtn"));
    }
}

QString CWarningDlg::GetText() const { return m_pText->text(); }

int CWarningDlg::CheckMessageInfo(const QString& title, const QString& text, QWidget* parent)
{
    return Run(Question, title, text, parent);
}

int CWarningDlg::ShowMessageInfo(const QString& title, const QString& text, QWidget* parent)
{
    return Run(Information, title, text, parent);
}

int CWarningDlg::AskToSave(const QString& title, const QString& text, QWidget* parent)
{
    return Run(SaveQuestion, title, text, parent);
}

bool CWarningDlg::AskToLeaveEdits(const QString& title, const QString& text, QWidget* parent,
                                  const std::function<bool()>& save, const std::function<void()>& drop)
{
    switch (AskToSave(title, text, parent)) {
    case SaveAnswer:
        return save();
    case DiscardAnswer:
        drop();
        return true;
    default:
        return false;
    }
}

int CWarningDlg::ShowErrorInfo(const QString& title, const QString& text, QWidget* parent)
{
    return Run(Critical, title, text, parent);
}

int CWarningDlg::Run(Kind kind, const QString& title, const QString& text, QWidget* parent)
{
    if (g_script != nullptr) {
        g_script->m_asked.append(qMakePair(title, text));
        return g_script->m_answers.isEmpty() ? 0 : g_script->m_answers.takeFirst();
    }
    QPointer<CWarningDlg> dialog = new CWarningDlg(kind, title, text, parent);
    dialog->adjustSize();
    if (parent == nullptr)
        MoveToScreenCenter(dialog);
    const int answer = dialog->exec();
    const int result = answer == QDialog::Accepted ? 1 : (kind == SaveQuestion && answer == DiscardAnswer ? answer : 0);
    // The parent may have gone while the box was open.
    delete dialog.data();
    return result;
}

CWarningDlgScript::CWarningDlgScript(const QList<int>& answers) : m_answers(answers) { g_script = this; }

CWarningDlgScript::~CWarningDlgScript()
{
    if (g_script == this)
        g_script = nullptr;
}

} // namespace OrkaGUIToolkit
