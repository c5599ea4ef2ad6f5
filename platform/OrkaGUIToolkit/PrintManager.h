#pragma once

// CPrintManager: prints a text edit's document as it stands (typed text
// included) on a printer the operator chooses in the print dialog.

#include <QObject>

class QTextEdit;

namespace OrkaGUIToolkit {

class CPrintManager : public QObject
{
    Q_OBJECT

public:
    explicit CPrintManager(QObject* parent = nullptr);

    // Asks for the printer (parented to the manager's widget parent) and
    // prints; false when cancelled or there is nothing to print.
    bool Print(QTextEdit* edit);

signals:
    void SignalPrinted();
};

} // namespace OrkaGUIToolkit
