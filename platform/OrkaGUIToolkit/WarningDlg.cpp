/*
 * Shows a modal message or question box and turns the way it was closed into a small integer
 * answer. The public static calls all end in Run, which either takes an answer from the registered
 * script or builds a dialog, fits it, executes it and deletes it. The file-level script pointer is
 * what links the two classes: a script registers itself on construction, and Run looks there
 * before creating any widget.
 */
#include "OrkaGUIToolkit/WarningDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"

namespace OrkaGUIToolkit {

namespace {

// Borrowed, not owned: it points at the script object that registered last, and null means real
// boxes are shown.
CWarningDlgScript* g_script = nullptr;

} // namespace

CWarningDlg::CWarningDlg(Kind kind, const QString& title, const QString& text, QWidget* parent)
    : CBaseDialog(parent, true, kind == Question || kind == SaveQuestion, true, false, true), m_text(text)
{
    setObjectName(QStringLiteral("CWarningDlg"));
    SetTitle(title);
    GetCloseBtn()->show();
    auto* layout = new QHBoxLayout(GetSetUpUiWidget());
    layout->setContentsMargins(16, 16, 16, 8);
    layout->setSpacing(12);
    auto* icon = new QLabel(GetSetUpUiWidget());
    // Question and SaveQuestion both fall through to the question icon.
    const QStyle::StandardPixmap pixmap = kind == Information ? QStyle::SP_MessageBoxInformation
                                          : kind == Critical  ? QStyle::SP_MessageBoxCritical
                                                              : QStyle::SP_MessageBoxQuestion;
    icon->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    m_pText = new QLabel(text, GetSetUpUiWidget());
    m_pText->setObjectName(QStringLiteral("m_pText"));
    m_pText->setWordWrap(true);
    // Plain text keeps a message holding characters such as < or & from being read as markup.
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setMinimumWidth(240);
    layout->addWidget(m_pText, 1);
    setMinimumWidth(320);
    if (kind == SaveQuestion) {
        SetConfirmBtnText(tr("Save"));
        AddButton(tr("Don't Save"), DiscardAnswer)->setObjectName(QStringLiteral("m_pDiscardBtn"));
    }
}

QString CWarningDlg::GetText() const { return m_text; }

// Works from m_text rather than the label's present text, so GetText() and the tool tip keep the
// uncut wording.
void CWarningDlg::KeepWhole(const QStringList& runs)
{
    // A window is made at most two thirds of the screen wide (adjustSize): a
    // run gets what that leaves beside the icon and the margins.
    QLayout* inner = GetSetUpUiWidget()->layout();
    const QMargins outerMargins = layout()->contentsMargins();
    const QMargins innerMargins = inner->contentsMargins();
    // Item 0 is the icon, which relies on the constructor adding it to the layout before the text.
    const int beside = outerMargins.left() + outerMargins.right() + innerMargins.left() + innerMargins.right() +
                       inner->itemAt(0)->sizeHint().width() + inner->spacing();
    const QScreen* shown = screen();
    // With 1920 pixels available and 100 taken beside the text, a run may be 1920 * 2 / 3 - 100 =
    // 1180 wide. Without a screen the label's minimum width is the limit.
    const int limit =
        std::max(m_pText->minimumWidth(), shown != nullptr ? shown->availableGeometry().width() * 2 / 3 - beside : 0);
    m_pText->ensurePolished();
    const QFontMetricsF metrics(m_pText->font());
    // Rounded up, so a run of 200.3 pixels counts as 201 and is not given too little room.
    auto advance = [&metrics](const QString& t) { return int(std::ceil(metrics.horizontalAdvance(t))); };
    QString text = m_text;
    int widest = 0;
    bool cut = false;
    // Longest first: a path and its backup share the path's text, which
    // would otherwise be made whole inside the backup's, leaving it breakable.
    QStringList longestFirst = runs;
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& run : longestFirst) {
        // An empty run has to be skipped: every string contains it, and replacing it would insert
        // text between all the characters.
        if (run.isEmpty() || !text.contains(run))
            continue;
        const QString fitted = ElideKeepingEnd(run, limit, advance);
        cut = cut || fitted != run;
        widest = std::max(widest, advance(fitted));
        text.replace(run, Unbreakable(fitted));
    }
    m_pText->setText(text);
    // A pixel to spare: the label lays the text out in fractions of one.
    m_pText->setMinimumWidth(std::max(m_pText->minimumWidth(), widest + 1));
    m_pText->setToolTip(cut ? m_text : QString());
    // Sized anew for the wider text: the layouts drop the sizes they kept.
    inner->invalidate();
    layout()->invalidate();
    adjustSize();
}

int CWarningDlg::CheckMessageInfo(const QString& title, const QString& text, QWidget* parent, const QStringList& whole)
{
    return Run(Question, title, text, parent, whole);
}

int CWarningDlg::ShowMessageInfo(const QString& title, const QString& text, QWidget* parent, const QStringList& whole)
{
    return Run(Information, title, text, parent, whole);
}

int CWarningDlg::AskToSave(const QString& title, const QString& text, QWidget* parent)
{
    return Run(SaveQuestion, title, text, parent);
}

bool CWarningDlg::AskToLeaveEdits(const QString& title, const QString& text, QWidget* parent,
                                  const std::function<bool()>& save, const std::function<void()>& drop)
{
    // A save that returns false keeps the user on the edits, just as Cancel does; drop runs only
    // on the explicit discard answer.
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

int CWarningDlg::ShowErrorInfo(const QString& title, const QString& text, QWidget* parent, const QStringList& whole)
{
    return Run(Critical, title, text, parent, whole);
}

int CWarningDlg::Run(Kind kind, const QString& title, const QString& text, QWidget* parent, const QStringList& whole)
{
    // The scripted number is returned as it stands, without the mapping applied to a real box's
    // result below.
    if (g_script != nullptr) {
        g_script->m_asked.append(qMakePair(title, text));
        return g_script->m_answers.isEmpty() ? 0 : g_script->m_answers.takeFirst();
    }
    // exec() runs a nested event loop in which the parent can be destroyed and take this child
    // along; the QPointer then turns null and the delete does nothing.
    QPointer<CWarningDlg> dialog = new CWarningDlg(kind, title, text, parent);
    if (!whole.isEmpty())
        dialog->KeepWhole(whole);
    // Sized before centring, since the position depends on the final size.
    dialog->adjustSize();
    if (parent == nullptr)
        MoveToScreenCenter(dialog);
    const int answer = dialog->exec();
    // Accepted gives 1, DiscardAnswer (2) passes only for a SaveQuestion, and any other ending,
    // such as closing the box, gives 0.
    const int result = answer == QDialog::Accepted ? 1 : (kind == SaveQuestion && answer == DiscardAnswer ? answer : 0);
    // The parent may have gone while the box was open.
    delete dialog.data();
    return result;
}

CWarningDlgScript::CWarningDlgScript(const QList<int>& answers) : m_answers(answers) { g_script = this; }

CWarningDlgScript::~CWarningDlgScript()
{
    // Only the script still registered clears the pointer, so destroying an older one leaves a
    // newer one in force.
    if (g_script == this)
        g_script = nullptr;
}

} // namespace OrkaGUIToolkit
