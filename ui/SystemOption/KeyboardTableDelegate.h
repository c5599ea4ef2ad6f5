#pragma once

// The key table's delegate, and line edits that capture a key combination
// for cells that ask for one (roles 1033 and 1034).

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/OptionWidgets.h"

namespace Orka6300 {

class CKeyboardTableDelegate : public OrkaGUIToolkit::CTableDelegate
{
    Q_OBJECT

public:
    enum
    {
        KeyboardCaptureRole = 1033,
        JoystickCaptureRole = 1034,
    };

    explicit CKeyboardTableDelegate(QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Shows the name of a Ctrl combination pressed in it.
class CKeyboardLineEdit : public OrkaGUIToolkit::CLineEdit
{
    Q_OBJECT

public:
    explicit CKeyboardLineEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class CJoystickLineEdit : public OrkaGUIToolkit::CLineEdit
{
    Q_OBJECT

public:
    explicit CJoystickLineEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace Orka6300
