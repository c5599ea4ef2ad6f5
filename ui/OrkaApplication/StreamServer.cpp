/*
 * Runs one server process in the order Launch (optional), Start, GetPort, Stop, with m_launched
 * and m_started guarding against a second start. Each exchange attaches to the segment, locks it,
 * copies or compares a few bytes and detaches again, so the segment is not held between calls. The
 * pipe end in m_lifeline stays open from a successful launch until Stop or the destructor closes
 * it.
 */
#include "ui/OrkaApplication/StreamServer.h"

#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "StreamServerApp/StreamServerShared.h"

namespace {

bool HoldsText(const QSharedMemory& shared, const char* text)
{
    // The size test comes first so that a smaller segment is not read past its end; the caller
    // holds the lock.
    return shared.size() >= int(StreamServerShared::kTextSize) &&
           std::memcmp(shared.constData(), text, StreamServerShared::kTextSize) == 0;
}

} // namespace

StreamServer::StreamServer(QObject* parent) : QObject(parent), m_shared(QString::fromLatin1(StreamServerShared::kKey))
{}

StreamServer::~StreamServer()
{
    if (m_shared.isAttached())
        m_shared.detach();
    CloseLifeline();
}

bool StreamServer::Launch(const QString& path)
{
    if (m_launched || m_started || path.isNull())
        return false;
    // A segment a crashed server left would fake readiness: wipe its text.
    if (m_shared.attach()) {
        m_shared.lock();
        std::memset(m_shared.data(), 0, std::min<std::size_t>(m_shared.size(), StreamServerShared::kTextSize));
        m_shared.unlock();
        m_shared.detach();
    }
    // Its standard input is a pipe whose other end only this process holds:
    // the pipe's end tells the server that the client is gone, however it
    // ended (a kill included, which leaves no time to ask it to exit).
    int lifeline[2];
    // O_CLOEXEC keeps the write end out of programs started from here; a copy inherited by the
    // server would keep its own input from ever ending.
    if (::pipe2(lifeline, O_CLOEXEC) != 0)
        return false;
    QProcess program;
    program.setProgram(path);
    // Opened anew for the program, it reads the same pipe.
    program.setStandardInputFile(QStringLiteral("/proc/self/fd/%1").arg(lifeline[0]));
    m_launched = program.startDetached();
    ::close(lifeline[0]);
    if (m_launched)
        m_lifeline = lifeline[1];
    else
        ::close(lifeline[1]);
    return m_launched;
}

void StreamServer::CloseLifeline()
{
    if (m_lifeline >= 0)
        ::close(m_lifeline);
    // With -1 a second call, such as the destructor's after Stop, cannot close a number the system
    // has since given to another file.
    m_lifeline = -1;
}

bool StreamServer::Start(const QString& path)
{
    if (m_started || path.isNull())
        return false;
    if (!m_launched && !Launch(path))
        return false;
    // 300 tries at 50 ms make 15 s; running out of them is not a failure, and Start still returns
    // true.
    for (int i = 0; i < m_waitTries; ++i) {
        if (m_shared.attach()) {
            m_shared.lock();
            const bool ready = HoldsText(m_shared, StreamServerShared::kReadyText);
            m_shared.unlock();
            if (ready) {
                m_shared.detach();
                break;
            }
        }
        OrkaGUIToolkit::qWait(50);
        // attach fails on an object that is still attached, so every try has to begin detached.
        if (m_shared.isAttached())
            m_shared.detach();
    }
    // Clearing m_launched lets a Start after Stop launch a new process.
    m_launched = false;
    m_started = true;
    return true;
}

int StreamServer::GetPort()
{
    std::uint32_t port = 0;
    for (int i = 0; i < 5; ++i) {
        if (m_shared.attach()) {
            if (m_shared.size() >= int(StreamServerShared::kPortOffset + sizeof(port))) {
                m_shared.lock();
                std::memcpy(&port, static_cast<const char*>(m_shared.constData()) + StreamServerShared::kPortOffset,
                            sizeof(port));
                m_shared.unlock();
            }
            // 0 counts as not yet reported and is tried again, for about 250 ms in all; another
            // value ends the wait, so 19999 returns 0 without further tries.
            if (port != 0) {
                m_shared.detach();
                break;
            }
        }
        OrkaGUIToolkit::qWait(50);
        if (m_shared.isAttached())
            m_shared.detach();
    }
    if (port < 20000 || port > 65535)
        return 0;
    return int(port);
}

bool StreamServer::Stop()
{
    if (!m_started)
        return true;
    if (!m_shared.attach())
        return false;
    m_shared.lock();
    std::memcpy(m_shared.data(), StreamServerShared::kExitText, StreamServerShared::kTextSize);
    m_shared.unlock();
    m_shared.detach();
    // A successful attach means the segment still exists; detaching at once keeps this object from
    // holding it alive during the wait.
    for (int i = 0; i < m_waitTries && m_shared.attach(); ++i) {
        m_shared.detach();
        OrkaGUIToolkit::qWait(50);
    }
    // Closed only after the wait, so that the server can first leave by the exit text; the end of
    // input then reaches one that still runs.
    CloseLifeline();
    m_started = false;
    return true;
}
