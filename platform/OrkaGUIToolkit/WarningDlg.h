#pragma once

#include <functional>

// CWarningDlg: the message and question box.
//
// Tests script its answers with CWarningDlgScript: while one lives, the
// static calls show nothing, take the next scripted answer (0 when none is
// left) and record what they were asked.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "OrkaGUIToolkit/BaseDialog.h"

class QLabel;

namespace OrkaGUIToolkit {

class CWarningDlg : public CBaseDialog
{
    Q_OBJECT

public:
    enum Kind
    {
        Information,
        Question,
        // "Save", "Don't Save" and "Cancel"; "Don't Save" ends it with DiscardAnswer.
        SaveQuestion,
        Critical
    };

    CWarningDlg(Kind kind, const QString& title, const QString& text, QWidget* parent = nullptr);

    QString GetText() const;
    // Keeps each of `runs` (a path, a name) that the text holds whole: lines
    // break around it, never inside it, and the box is made wide enough for
    // it; one wider than a box may be (two thirds of the screen) is cut in
    // its middle, and the whole text is the tool tip.
    void KeepWhole(const QStringList& runs);

    // Asks with confirm and cancel buttons, keeping whole the runs of the
    // text in `whole` (KeepWhole); 1 when confirmed, 0 otherwise.
    static int CheckMessageInfo(const QString& title, const QString& text, QWidget* parent = nullptr,
                                const QStringList& whole = QStringList());
    // The answers of AskToSave.
    enum SaveAnswer
    {
        CancelAnswer = 0,
        SaveAnswer = 1,
        DiscardAnswer = 2
    };
    // Asks whether to save with "Save", "Don't Save" and "Cancel"; closing
    // the box is Cancel.
    static int AskToSave(const QString& title, const QString& text, QWidget* parent = nullptr);
    // Leaving unsaved edits: asks as AskToSave, then saves (true when `save`
    // says the edits are kept) or drops them (true), or stays (false).
    static bool AskToLeaveEdits(const QString& title, const QString& text, QWidget* parent,
                                const std::function<bool()>& save, const std::function<void()>& drop);
    // Tells, with a confirm button only, keeping whole the runs of the text
    // in `whole` (KeepWhole); 1 when confirmed, 0 when closed.
    static int ShowMessageInfo(const QString& title, const QString& text, QWidget* parent = nullptr,
                               const QStringList& whole = QStringList());
    // The same for an error the operator cannot go on from (the error icon),
    // with the runs of the text to keep whole (KeepWhole).
    static int ShowErrorInfo(const QString& title, const QString& text, QWidget* parent = nullptr,
                             const QStringList& whole = QStringList());

private:
    static int Run(Kind kind, const QString& title, const QString& text, QWidget* parent,
                   const QStringList& whole = QStringList());

    QString m_text;
    QLabel* m_pText = nullptr;
};

// Scripted answers for tests (GUI thread; one script at a time).
class CWarningDlgScript
{
public:
    explicit CWarningDlgScript(const QList<int>& answers);
    ~CWarningDlgScript();
    CWarningDlgScript(const CWarningDlgScript&) = delete;
    CWarningDlgScript& operator=(const CWarningDlgScript&) = delete;

    // (title, text) of every call, in order.
    QList<QPair<QString, QString>> Asked() const { return m_asked; }
    int Remaining() const { return m_answers.size(); }

private:
    friend class CWarningDlg;
    QList<int> m_answers;
    QList<QPair<QString, QString>> m_asked;
};

} // namespace OrkaGUIToolkit
