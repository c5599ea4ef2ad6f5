#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"

namespace Orka6300 {

CFileMenu::CFileMenu(QWidget* parent) : OrkaGUIToolkit::CMenu(tr("&File"), parent) {}

CSystemMenu::CSystemMenu(QAction* lockAction, QWidget* parent) : OrkaGUIToolkit::CMenu(tr("&System"), parent)
{
    if (lockAction != nullptr)
        addAction(lockAction);
}

CViewMenu::CViewMenu(QWidget* actionSource, QWidget* parent)
    : OrkaGUIToolkit::CMenu(tr("&View"), parent), m_actionSource(actionSource)
{
    if (m_actionSource != nullptr) {
        addActions(m_actionSource->actions());
        addSeparator();
    }
}

CToolMenu::CToolMenu(QWidget* parent) : OrkaGUIToolkit::CMenu(tr("&Tools"), parent) {}

CHelpMenu::CHelpMenu(QWidget* parent) : OrkaGUIToolkit::CMenu(tr("&Help"), parent) {}

} // namespace Orka6300
