#pragma once

// The toolkit's plain widgets: Qt's own under the toolkit's names, so that
// the skin can dress them by class.

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>

#define ORKA_PLAIN_WIDGET(Name, Base)                                                                                  \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        Q_OBJECT                                                                                                       \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
    };

namespace OrkaGUIToolkit {

ORKA_PLAIN_WIDGET(CLabel, QLabel)
ORKA_PLAIN_WIDGET(CPushButton, QPushButton)
ORKA_PLAIN_WIDGET(CToolButton, QToolButton)
ORKA_PLAIN_WIDGET(CCheckBox, QCheckBox)
ORKA_PLAIN_WIDGET(CRadioButton, QRadioButton)
ORKA_PLAIN_WIDGET(CComboBox, QComboBox)
ORKA_PLAIN_WIDGET(CLineEdit, QLineEdit)
ORKA_PLAIN_WIDGET(CTextEdit, QTextEdit)
ORKA_PLAIN_WIDGET(CSpinBox, QSpinBox)
ORKA_PLAIN_WIDGET(CTimeEdit, QTimeEdit)
ORKA_PLAIN_WIDGET(CFrame, QFrame)
ORKA_PLAIN_WIDGET(CMenu, QMenu)
ORKA_PLAIN_WIDGET(CTabBar, QTabBar)

// An action that can also drive a tool button: a button and its menu entry
// are then one command with one enabled state, icon and text.
class CAction : public QAction
{
    Q_OBJECT

public:
    using QAction::QAction;

    // Ties the button to this action: the button takes the action's icon, its
    // tool tip (the action's text unless one was set), its enabled, checkable
    // and checked state now and on every change; a click on the button
    // triggers the action, except for an action with a sub-menu, whose owner
    // pops the menu itself. The button's visibility stays the caller's. A
    // second call moves the tie to the new button; null unties.
    void SetLinkButton(QAbstractButton* button);
    QAbstractButton* GetLinkButton() const { return m_linkButton; }

private:
    void MirrorOntoButton();

    QPointer<QAbstractButton> m_linkButton;
    QMetaObject::Connection m_clickConnection;
};

// A tab widget whose tab bar is the toolkit's, so that style sheets reach
// both by their toolkit class names.
class CTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit CTabWidget(QWidget* parent = nullptr);
};

// A line edit whose validator also guards pasted and set text: text the
// validator refuses is not taken, and SignalInvalidInput reports it.
class CValidateLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CValidateLineEdit(QWidget* parent = nullptr);
    // Sets the text when the validator accepts it; false otherwise.
    bool SetValidatedText(const QString& text);

signals:
    void SignalInvalidInput();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A label of one line that never asks for more width than it is given, so
// a long text cannot widen its window: a text too long for it (its lines
// joined) is cut at its end with an ellipsis, the whole text its tool tip.
// text() keeps the whole text.
class CElidedLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as shown: the whole one when it fits.
    QString ShownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A line edit that reports its text as a filter while the operator types.
class CFilterLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CFilterLineEdit(QWidget* parent = nullptr);

signals:
    void SignalFilterChanged(const QString& text);
};

} // namespace OrkaGUIToolkit
