// The stand-in web server program the client starts beside itself.
//   WebServer -s start -cmsp <port> -clientpath <dir> -webp <port> [-smsp <port>]
//   WebServer -s stop
// "-s start" serves TLS on the web port (-webp 0: any free one, which the
// line "serving on port N" names), on every interface, until "-s stop"
// (or SIGINT/SIGTERM); "-s stop" returns when the running server has let go
// of its port. The certificate and key are <clientpath>/WebServer/server.crt
// and server.key: made at the first start when neither is there. "-s start"
// reads the protocol service's forwarding key as the first line of its
// standard input when that is a pipe (the client writes it there, where no
// command line or environment shows it).

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WebServer/Certificate.h"
#include "WebServer/CommandLine.h"
#include "WebServer/Control.h"
#include "WebServer/Server.h"

namespace {

constexpr int kStopWaitMs = 25000;

std::string OwnPath()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

void Log(const std::string& text) { std::fprintf(stderr, "WebServer: %s\n", text.c_str()); }

// A closed standard descriptor is opened on /dev/null, so that no file this
// program opens later (a socket, the signal pipe) is taken for its input.
void OpenStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd)
            _exit(1);
}

// The first line of standard input when it is a pipe; empty otherwise, and
// when none is there at once (the launcher writes it before the start).
std::string ReadForwardKey()
{
    struct stat input;
    std::string key;
    char c = 0;
    if (fstat(STDIN_FILENO, &input) == 0 && S_ISFIFO(input.st_mode)) {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        while (key.size() < 256 && poll(&ready, 1, 200) == 1 && read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
            key += c;
    }
    if (c == '\n' && !key.empty())
        return key;
    // The protocol server then takes no forwarded client address from this
    // server: one remote guesser's login delay falls on every web client.
    Log("starting without the forward key (no key line on standard input): the protocol service counts every web "
        "client as this server's own address");
    return std::string();
}

int Serve(const WebServer::CommandLine& line)
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    const auto requestStop = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        wake.notify_all();
    };

    boost::asio::io_context controlIo;
    WebServer::CControl control(controlIo, requestStop);
    std::string error;
    std::vector<std::string> notes;
    const bool listening = control.Listen(WebServer::ControlPlaces(OwnPath()), error, notes);
    for (const std::string& note : notes)
        Log("stop channel: passed over " + note);
    if (!listening) {
        Log("cannot start: " + error);
        return 1;
    }
    boost::asio::signal_set signals(controlIo, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& ec, int) {
        if (!ec)
            requestStop();
    });

    const WebServer::CertificateFiles files = WebServer::CertificateFilesIn(line.clientPath);
    WebServer::CertificateSource source;
    if (!WebServer::EnsureCertificate(files, source, error)) {
        Log("cannot start: " + error);
        return 1;
    }
    Log((source == WebServer::CertificateSource::Created ? "made the certificate " : "using the certificate ") +
        files.certificate);

    WebServer::Options options;
    options.port = static_cast<unsigned short>(line.webPort);
    options.protocolPort = line.protocolPort;
    options.forwardKey = ReadForwardKey();
    options.certificateFile = files.certificate;
    options.keyFile = files.key;
    WebServer::CServer server(options);
    if (!server.Start(error)) {
        Log("cannot listen on port " + std::to_string(line.webPort) + ": " + error);
        return 1;
    }
    std::thread controlThread([&controlIo] { controlIo.run(); });
    Log("serving on port " + std::to_string(server.Port()));
    {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return stop; });
    }
    server.Stop();
    control.Remove();
    Log("stopped");
    // The stopper waits for this process to end; its connection goes with it.
    std::fflush(stderr);
    _exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    OpenStandardDescriptors();
    std::signal(SIGPIPE, SIG_IGN);
    WebServer::CommandLine line;
    std::string error;
    if (!WebServer::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), line, error)) {
        Log(error);
        std::fprintf(stderr, "usage: WebServer -s start -cmsp <port> -clientpath <dir> -webp <port> [-smsp <port>]\n"
                             "       WebServer -s stop\n");
        return 2;
    }
    if (line.action == WebServer::CommandLine::Action::Stop) {
        if (!WebServer::RequestStop(WebServer::ControlPlaces(OwnPath()), kStopWaitMs, error)) {
            Log("stop: " + error);
            return 1;
        }
        return 0;
    }
    return Serve(line);
}
