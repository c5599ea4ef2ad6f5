#pragma once

// The main-view application plug-in: one page, the main view, made when the
// user interface first asks for it. It keeps no store of its own.

#include <QObject>
#include <QPointer>

#include "controller/plugin/PluginAPI.h"
#include "ui/MainWindow/ClientWidgetFactory.h"

namespace MainView {

class CMainViewPage;

class CMainViewPlugin : public QObject, public IClientAppPluginAPI, public IClientWidgetFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IClientAppPluginAPI_iid)
    Q_INTERFACES(IClientAppPluginAPI)

public:
    CMainViewPlugin();
    ~CMainViewPlugin() override;

    std::string GetPluginID() override { return "MainViewPlugin"; }
    // The page reaches the logic layer through the data controller.
    void SetGroupManager(orka6300::IGroupManager*) override {}
    void SetAlarmCenter(orka6300::IAlarmCenter*) override {}
    void SetSystemManager(orka6300::ISystemManager*) override {}
    void SetLocalDataManager(orka6300::ILocalDataManager*) override {}
    void SetViewManager(orka6300::IViewManager*) override {}
    void SetStorageServerManager(orka6300::IStorageServerManager*) override {}
    void SetEncodeDeviceManager(orka6300::IAbstractEncodeDeviceManager*) override {}
    void SetDecodeDeviceManager(orka6300::IAbstractDecodeDeviceManager*) override {}
    void SetCascadingServerManager(orka6300::IAbstractCascadingServerManager*) override {}
    orka6300::IManagerPluginDatabase* GetFileProvider() override { return nullptr; }
    bool Prepare() override { return true; }
    // The page goes, unless the main window that showed it deleted it already.
    void Release() override;
    void Start() override {}
    // The page stopped when the main window closed (OnMainWindowClosing); by
    // the logic layer's stop the data controller its windows ask may be gone.
    void Stop() override {}
    IClientWidgetFactory* GetWidgetFactory() override { return this; }

    // Null without a widget application.
    orka6300::IAbstractWidget* GetDefaultWidget() override;
    orka6300::IAbstractWidget* CreateWidget(const std::string& frameId) override;
    QString GetAuxiliaryScreenText() override { return QString(); }
    QPixmap GetAuxiliaryScreenIcon() override { return QPixmap(); }
    void OnMainWindowCreated() override {}
    void OnMainWindowClosing() override;

private:
    QPointer<CMainViewPage> m_page;
};

} // namespace MainView
