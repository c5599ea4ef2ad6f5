/*
 * Asks for a printer in a modal dialog and prints a text edit's document on it, with SignalPrinted
 * emitted only after the print call.
 */
#include "OrkaGUIToolkit/PrintManager.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTextEdit>

namespace OrkaGUIToolkit {

CPrintManager::CPrintManager(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("CPrintManager")); }

bool CPrintManager::Print(QTextEdit* edit)
{
    if (edit == nullptr)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // A parent that is no widget casts to null.
    QPrintDialog dialog(&printer, qobject_cast<QWidget*>(parent()));
    dialog.setWindowTitle(tr("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    edit->document()->print(&printer);
    emit SignalPrinted();
    return true;
}

} // namespace OrkaGUIToolkit
