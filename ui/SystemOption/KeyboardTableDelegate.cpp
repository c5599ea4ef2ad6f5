/*
 * Gives cells that carry a capture role an editor that turns key presses into key names, and
 * leaves other valid cells to the base delegate. Both line edits are read-only and pass no key
 * press on to their base class, so pressed keys change the text only through setText.
 */
#include "ui/SystemOption/KeyboardTableDelegate.h"

#include <QDebug>
#include <QKeyEvent>

namespace Orka6300 {

CKeyboardTableDelegate::CKeyboardTableDelegate(QObject* parent) : CTableDelegate(parent) {}

QWidget* CKeyboardTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // Any valid data under the role counts, even false. A cell with both roles gets the keyboard
    // editor.
    if (index.data(KeyboardCaptureRole).isValid()) {
        auto* edit = new CKeyboardLineEdit(parent);
        edit->setText(index.data().toString());
        return edit;
    }
    if (index.data(JoystickCaptureRole).isValid()) {
        auto* edit = new CJoystickLineEdit(parent);
        edit->setText(index.data().toString());
        return edit;
    }
    return CTableDelegate::createEditor(parent, option, index);
}

CKeyboardLineEdit::CKeyboardLineEdit(QWidget* parent) : CLineEdit(parent) { setReadOnly(true); }

void CKeyboardLineEdit::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be Ctrl alone: Ctrl with Shift is ignored, and so is a keypad digit,
    // which brings its own modifier.
    if (event->modifiers() != Qt::ControlModifier)
        return;
    qDebug() << "key" << event->key();
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The digit key codes are consecutive, so the difference is the digit itself: Key_7 gives
        // "Ctrl + 7".
        setText(QStringLiteral("Ctrl + %1").arg(key - Qt::Key_0));
        return;
    }
    switch (key) {
    case Qt::Key_Minus:
        setText(QStringLiteral("Ctrl + -"));
        break;
    // Shown as plus, because typing a plus with Shift would fail the modifier test above.
    case Qt::Key_Equal:
        setText(QStringLiteral("Ctrl + +"));
        break;
    case Qt::Key_Print:
        setText(QStringLiteral("Ctrl + Print Screen"));
        break;
    case Qt::Key_Home:
        setText(QStringLiteral("Ctrl + Home"));
        break;
    case Qt::Key_End:
        setText(QStringLiteral("Ctrl + End"));
        break;
    case Qt::Key_PageUp:
        setText(QStringLiteral("Ctrl + Page Up"));
        break;
    case Qt::Key_PageDown:
        setText(QStringLiteral("Ctrl + Page Down"));
        break;
    default:
        break;
    }
}

CJoystickLineEdit::CJoystickLineEdit(QWidget* parent) : CLineEdit(parent) { setReadOnly(true); }

void CJoystickLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_PageUp)
        return;
    // Only the Ctrl bit is tested, so Shift with Page Up still gives "Page Up".
    setText(event->modifiers() & Qt::ControlModifier ? QStringLiteral("Ctrl + Page Up") : QStringLiteral("Page Up"));
}

} // namespace Orka6300
