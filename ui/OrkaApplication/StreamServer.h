#pragma once

// Launches the stream server program and talks to it through the shared
// segment: waits for its ready text, reads its port, asks it to exit. The
// program's standard input is a pipe this object holds open: the server ends
// when it closes, so that it never outlives the client (a crash included).
// GUI thread; the waits process events.

#include <QObject>
#include <QSharedMemory>

class StreamServer : public QObject
{
    Q_OBJECT

public:
    explicit StreamServer(QObject* parent = nullptr);
    ~StreamServer() override;

    // Starts the program without waiting for it, so that it readies itself
    // while the caller goes on; false when already launched or started, the
    // path is null or the program does not start. A segment a crashed server
    // left is cleared before the start.
    bool Launch(const QString& path);
    // False when already started, the path is null or the program does not
    // start; otherwise (launching it first unless Launch did) waits up to
    // about 15 s for the ready text and is true.
    bool Start(const QString& path);
    // The server's port; 0 when it reports none or one outside 20000..65535.
    int GetPort();
    // Asks the server to exit and waits for its segment to go; false when
    // the segment is already gone.
    bool Stop();

    // Tries of the ready wait and of the stop wait, 50 ms apart (tests shorten them).
    void SetWaitTries(int tries) { m_waitTries = tries; }

private:
    void CloseLifeline();

    bool m_launched = false;
    bool m_started = false;
    QSharedMemory m_shared;
    int m_waitTries = 300;
    // The end of the server's standard input kept here; -1 for none.
    int m_lifeline = -1;
};
