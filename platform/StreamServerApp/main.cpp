// The stand-in stream server: listens on a local port, reports it and its
// readiness in the shared segment, and exits when the client writes the
// exit text (or on SIGINT/SIGTERM), removing the segment. Started with a
// pipe as its standard input, it exits too when the pipe ends: the client
// that holds its other end is gone.

#include <QCoreApplication>
#include <QSharedMemory>
#include <QTcpServer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "StreamServerApp/StreamServerShared.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "StreamServerApp: cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QSharedMemory segment(QString::fromLatin1(StreamServerShared::kKey));
    if (!segment.create(int(StreamServerShared::kSegmentSize))) {
        // One left by a crash: take it over.
        if (!segment.attach()) {
            std::fprintf(stderr, "StreamServerApp: no shared segment: %s\n", qPrintable(segment.errorString()));
            return 1;
        }
    }
    segment.lock();
    char* data = static_cast<char*>(segment.data());
    std::memset(data, 0, StreamServerShared::kSegmentSize);
    const std::uint32_t port = server.serverPort();
    std::memcpy(data + StreamServerShared::kPortOffset, &port, sizeof(port));
    std::memcpy(data, StreamServerShared::kReadyText, StreamServerShared::kTextSize);
    segment.unlock();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&]() {
        segment.lock();
        const bool exit =
            std::memcmp(segment.constData(), StreamServerShared::kExitText, StreamServerShared::kTextSize) == 0;
        segment.unlock();
        if (exit || g_stop)
            app.quit();
    });
    poll.start(50);
    std::unique_ptr<QSocketNotifier> lifeline;
    struct stat input;
    if (::fstat(STDIN_FILENO, &input) == 0 && S_ISFIFO(input.st_mode)) {
        lifeline = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(lifeline.get(), &QSocketNotifier::activated, &app, [&]() {
            char bytes[256];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                lifeline->setEnabled(false);
                app.quit();
            }
        });
    }
    app.exec();
    segment.detach(); // the last one attached removes the segment
    return 0;
}
