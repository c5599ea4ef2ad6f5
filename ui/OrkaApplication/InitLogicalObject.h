#pragma once

// Starts and stops the logic layer, and loads and unloads the plug-ins with
// the alarm log listener, each once; every call is allowed in every state.
// GUI thread only.

#include <QObject>

namespace orka6300 {
class CAlarmLogsSave;
class INetworkDataHub;
} // namespace orka6300

namespace Orka6300 {

class CInitLogicalObject : public QObject
{
    Q_OBJECT

public:
    explicit CInitLogicalObject(QObject* parent = nullptr);
    // Unloads the plug-ins, then stops the logic layer.
    ~CInitLogicalObject() override;

    // True when the layer runs through this object; a false start can be
    // retried. The hub serves the GUI thread while the layer runs.
    bool InitLogical(orka6300::INetworkDataHub* hub = nullptr);
    // False only when the logic layer refuses to stop.
    bool UninitLogical();
    // Loads the plug-ins and registers the alarm log listener (restarting the
    // alarm center an unload stopped while the layer runs).
    void LoadPlugins();
    // Stops the alarm center (which delivers what it has taken), then removes
    // the alarm log listener and unloads the plug-ins.
    void UnloadPlugins();

private:
    bool m_logicStarted = false;
    bool m_pluginsLoaded = false;
    orka6300::CAlarmLogsSave* m_alarmLogsSave = nullptr;
};

} // namespace Orka6300
