#pragma once

// What the frame asks of the system options module: its dialog on a page,
// for the e-mail settings the frame opens on request.

class QDialog;
class QWidget;

namespace Orka6300 {

// The options dialog's e-mail page, which the frame opens on request.
constexpr int kEmailOptionPage = 4;

class ISystemOptionDialogMaker
{
public:
    // A new options dialog showing that page (0 to 4); the caller owns it.
    virtual QDialog* CreateSystemOptionDialog(QWidget* parent, int page) = 0;

protected:
    ~ISystemOptionDialogMaker() = default;
};

} // namespace Orka6300
