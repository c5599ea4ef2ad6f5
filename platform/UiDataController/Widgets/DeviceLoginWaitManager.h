#pragma once

// Logs a device in behind the wait dialog. A page makes a local manager,
// calls LoginWithWaitDialog with the manager and its EmptyWaiteFunction,
// and gets the login ID, or -1 when the login could not start or failed.

#include <atomic>
#include <future>

#include <QObject>
#include <QString>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/WaitDialog.h"

class QWidget;

namespace orka6300 {
class IAbstractDevice;
}

namespace UiDataController {

class CDeviceLoginWaitManager : public QObject
{
    Q_OBJECT

public:
    explicit CDeviceLoginWaitManager(QObject* parent = nullptr);
    ~CDeviceLoginWaitManager() override;

    // Starts the device's login on a pool thread; false (nothing started)
    // when the controller knows no such device.
    bool NoWaitLogin(unsigned int deviceID, int category);
    // On a worker thread: waits for the login and returns its login ID or -1.
    int EmptyWaiteFunction();

    bool IsLoginInProgress() const { return m_bLoginInProgress.load(); }
    int GetLoginResult() const { return m_nLoginResult.load(); }

    template <class T>
    int LoginWithWaitDialog(unsigned int deviceID, int category, T* object, int (T::*work)(), QWidget* parent,
                            const QString& picture, const QString& text)
    {
        if (!NoWaitLogin(deviceID, category))
            return -1;
        OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(object, work, parent, picture, text, false);
        while (m_bLoginInProgress.load())
            OrkaGUIToolkit::qWait(200);
        return m_nLoginResult.load();
    }

private:
    orka6300::IAbstractDevice* m_device = nullptr;
    // A plain thread rather than Qt's pool: its hand-over of the result is
    // then visible to the thread sanitizer as well.
    std::future<bool> m_login;
    std::atomic<bool> m_bLoginInProgress{false};
    std::atomic<int> m_nLoginResult{-1};
};

} // namespace UiDataController
