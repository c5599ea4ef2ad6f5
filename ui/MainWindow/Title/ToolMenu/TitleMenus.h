#pragma once

// The five menus of the main title bar, with the entries the title supplies:
// Exit closes File, Lock heads System, the resolution actions head View.

#include "OrkaGUIToolkit/BasicWidgets.h"

class QAction;

namespace Orka6300 {

class CFileMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    explicit CFileMenu(QWidget* parent = nullptr);
};

class CSystemMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    // The lock action becomes the first entry.
    CSystemMenu(QAction* lockAction, QWidget* parent = nullptr);
};

class CViewMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    // The action source's actions head the menu; it may be null.
    CViewMenu(QWidget* actionSource, QWidget* parent = nullptr);

private:
    QWidget* m_actionSource;
};

class CToolMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    explicit CToolMenu(QWidget* parent = nullptr);

signals:
    void SignalOpenPlayer();
    void SignalCloseApp();
};

class CHelpMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    explicit CHelpMenu(QWidget* parent = nullptr);
};

} // namespace Orka6300
