#pragma once

// Runs a modal dialog of the device page offscreen: `act` works on it shown,
// then its OK button is pressed; says how the dialog ended, and puts the tool
// tip shown after the press in `tip`.

#include <functional>

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QToolTip>

enum class End
{
    Open,
    Accepted,
    Rejected,
};

template <class Dialog>
End PressOK(Dialog& dialog, const std::function<void()>& act, QString* tip = nullptr)
{
    QTimer::singleShot(0, [&] {
        act();
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        if (tip != nullptr)
            *tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        if (dialog.isVisible())
            dialog.done(-1);
    });
    const int result = dialog.exec();
    return result == QDialog::Accepted ? End::Accepted : result == QDialog::Rejected ? End::Rejected : End::Open;
}
