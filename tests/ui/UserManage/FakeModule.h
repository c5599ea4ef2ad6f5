/*
 * Gives tests a concrete orka6300::IAbstractWidget whose answers are empty, null or false and
 * whose notifications do nothing, so a subclass only has to override the calls it wants to
 * observe.
 */
#pragma once

// A module of the store that shows nothing and does nothing; a test
// overrides what it watches.

#include "ui/MainWindow/AbstractWidget.h"

class CFakeModule : public orka6300::IAbstractWidget
{
public:
    // The one non-empty answer; instances share it, so modules that must be told apart by ID need
    // their own override.
    QString GetID() override { return QStringLiteral("Fake"); }
    QString GetTitle() override { return QString(); }
    QString GetDescription() override { return QString(); }
    QPixmap GetControlPanelIcon() override { return QPixmap(); }
    QString GetNavigateTitle() override { return QString(); }
    QPixmap GetNavigateIcon() override { return QPixmap(); }
    QString GetMenuTitle() override { return QString(); }
    QPixmap GetMenuIcon() override { return QPixmap(); }
    // No widget is ever made, so ReleaseWidget has nothing to free.
    QWidget* GetWidget() override { return nullptr; }
    void OnCreated() override {}
    void OnTabShown() override {}
    void OnTabRemoved() override {}
    void OnUserLogin() override {}
    bool IsBusy() override { return false; }
    void StopBusy() override {}
    QString GetBusyText() override { return QString(); }
    void ReleaseWidget() override {}
};
