#pragma once

// Launches the web server program beside the client: stops one left
// running, makes sure the configured web port is free (asking the operator
// for another one when it is not), starts the protocol service and then the
// program with the ports on its command line (and the service's forwarding
// key on its standard input), and checks that it answers. What the program
// writes to its standard error reaches the client's, and names the cause
// when it stops before it answers.
// GUI thread; the waits process events.

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace Orka6300 {

class CInitWebServerObject : public QObject
{
    Q_OBJECT

public:
    explicit CInitWebServerObject(QObject* parent = nullptr);
    ~CInitWebServerObject() override;

    // True when the web server answers on its port. On failure nothing is
    // left running and info holds a notice for the operator: why it did not
    // start, and what to do when the cause is the volume's. A port chosen in
    // the dialog that could not be saved is told in info either way.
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
    // Starts the protocol service and the program on the port; false with
    // the cause (and, for a cause of the volume, what to do) when it does
    // not answer.
    bool Run(int streamPort, const QString& port, QString& cause, QString& remedy);
    // Starts the program detached with the forwarding key as its standard
    // input and a pipe of ours as its standard error.
    bool Launch(const QStringList& args, qint64& pid, QString& cause);
    bool WaitUntilAnswering(qint64 pid, int port, QString& cause);
    // What the program wrote to its standard error so far, without waiting.
    QByteArray ReadWords();
    // From now on what it writes goes on to the client's standard error.
    void RelayWords(const QByteArray& before);
    void CloseWords();
    void RunStop();

    bool m_started = false;
    QString m_programPath;
    int m_readyTries = 200;
    int m_words = -1; // the read end of the program's standard error
    QSocketNotifier* m_relay = nullptr;
};

} // namespace Orka6300
