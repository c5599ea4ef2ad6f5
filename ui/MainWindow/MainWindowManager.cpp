#include "ui/MainWindow/MainWindowManager.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDialog>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ClientRestoreMgr.h"
#include "ui/MainWindow/CustomEvent.h"
#include "ui/MainWindow/DragFrame.h"
#include "ui/MainWindow/State/MainWindowState.h"
#include "ui/MainWindow/ViewStoregeManager.h"

namespace Orka6300 {

namespace {

void SendOpenPage(QObject* frame, const QString& frameId, const QString& pluginPid, bool newWindow)
{
    CCustomEvent event(OpenPageEvent);
    event.SetData(frameId, FrameIDRole);
    event.SetData(pluginPid, PluginPIDRole);
    if (newWindow)
        event.SetData(true, NewWindowRole);
    QCoreApplication::sendEvent(frame, &event);
}

} // namespace

CMainWindowManager::CMainWindowManager() : m_nextFrameId(0), m_mainWindow(nullptr) {}

CMainWindowManager::~CMainWindowManager() = default;

void CMainWindowManager::ShowPage(const QString& frameId, const QString& pluginPid)
{
    orka6300::IAbstractWidget* module = CViewStoregeManager::Instance()->FindModule(frameId, pluginPid);
    if (module == nullptr)
        return;
    QWidget* widget = module->GetWidget();
    if (widget == nullptr)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(widget)) {
        dialog->setParent(m_mainWindow, dialog->windowFlags());
        dialog->exec();
        module->ReleaseWidget();
        return;
    }
    CClientRestoreMgr* restore = CClientRestoreMgr::Instance();
    int frameOfPage = restore->FindFrameOfView(frameId, pluginPid);
    if (frameOfPage < 0)
        frameOfPage = 0;
    QObject* frame = restore->GetFrame(frameOfPage);
    if (frame == nullptr)
        return;
    SendOpenPage(frame, frameId, pluginPid, false);
}

QWidget* CMainWindowManager::OpenInNewFrame(const QString& frameId, const QString& pluginPid, bool centred)
{
    auto* frame = new CAuxiliaryDragFrame(m_mainWindow, Qt::Dialog | Qt::FramelessWindowHint);
    SendOpenPage(frame, frameId, pluginPid, true);
    if (centred) {
        OrkaGUIToolkit::MoveToScreenCenter(frame);
    } else {
        QPoint p = OrkaGUIToolkit::GetAvailablePoint(QCursor::pos());
        p -= QPoint(1, 1);
        frame->move(OrkaGUIToolkit::GetAvailablePoint(p));
    }
    emit frame->SignalShowSize(1024, 768);
    frame->show();
    return frame;
}

QWidget* CMainWindowManager::ShowAuxiliaryScreen(const QString& pluginPid, bool centred)
{
    orka6300::IAbstractWidget* module = CViewStoregeManager::Instance()->FindModule(QString(), pluginPid);
    if (module == nullptr || module->GetWidget() == nullptr)
        return nullptr;
    return OpenInNewFrame(module->GetID(), pluginPid, centred);
}

} // namespace Orka6300
