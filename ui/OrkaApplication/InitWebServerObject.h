#pragma once

// Launches the web server program beside the client: stops one left
// running, makes sure the configured web port is free (asking the operator
// for another one when it is not), starts the protocol service and then the
// program with the ports on its command line (and the service's forwarding
// key on its standard input), and checks that it answers.
// GUI thread; the waits process events.

#include <QObject>
#include <QString>

namespace Orka6300 {

class CInitWebServerObject : public QObject
{
    Q_OBJECT

public:
    explicit CInitWebServerObject(QObject* parent = nullptr);
    ~CInitWebServerObject() override;

    // True when the web server answers on its port. On failure nothing is
    // left running and info holds a notice for the operator.
    bool Start(int streamPort, QString& info);
    // Asks the program to stop (without waiting) and stops the protocol service.
    void Stop();

    // True when the port cannot be listened on; processName is its holder,
    // or "unknown".
    static bool IsPortOccupied(int port, QString& processName);

    QString GetProgramPath() const { return m_programPath; }
    // Tries of the answer wait, 50 ms apart (tests shorten it).
    void SetReadyTries(int tries) { m_readyTries = tries; }

private:
    // Starts the program detached with the forwarding key as its standard input.
    bool Launch(const QStringList& args, qint64& pid);
    bool WaitUntilAnswering(qint64 pid, int port);
    void RunStop();

    bool m_started = false;
    QString m_programPath;
    int m_readyTries = 200;
};

} // namespace Orka6300
