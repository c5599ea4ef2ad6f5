// The remote protocol under load: the logic layer with the encoding-device
// plug-in over a generated installation (1024 cameras on 64 recorders of 16
// channels, dealt into 248 groups, so that the writers' groups fit under the
// limit of 256), the protocol server on loopback and the web server in front
// of it over TLS (in this process, with a certificate made for the run).
//
// `readers` clients read the group list with its cameras until `reads` reads
// are answered, while `writers` clients create and delete groups (performed by
// this thread, which plays the GUI thread). Figures: reads a second, median and
// 99th-percentile latency of reads and writes, the cores used (the clients'
// threads apart from the rest), resident memory before and after, and the
// machine's load. Runs, interleaved for `rounds` rounds: through the web
// server over TLS, straight to the loopback server over plain HTTP, and the
// plain baseline: the same readers and writers calling the resources
// in-process (no HTTP), for at least as long as the round's first run took.
// The clients log in once, before the rounds, as users of their own (as many
// as the installation takes), so that the logins do not wait for one another.
//
//   ProtocolBench [reads a run] [readers] [writers] [rounds]   (100000 64 8 2)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "NetworkComm/NetworkCommSvr.h"
#include "NetworkComm/XmlBody.h"
#include "bench/common/BenchLogic.h"
#include "bench/common/Histogram.h"
#include "bench/common/ProcessStats.h"
#include "logical/Config/ConfigManager.h"
#include "tests/support/ProtocolClient.h"
#ifdef ORKA_WITH_WEBSERVER
#include "WebServer/Certificate.h"
#include "WebServer/Server.h"
#endif

namespace fs = std::filesystem;
using namespace orka6300;
using Clock = std::chrono::steady_clock;
using protocoltest::CProtocolClient;

namespace {

const char kPassword[] = "Bench-Pass-77";
const char kGroups[] = "/PSIA/Custom/Groups";

// Users made for the clients; clients past them share.
int g_users = 0;

std::string UserName(int client) { return "bench-" + std::to_string(g_users > 0 ? client % g_users : client); }

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures
{
    double seconds = 0;
    long reads = 0;
    long readFailures = 0;
    long writes = 0;
    long writeFailures = 0;
    // Fixed size, so that the memory figures are not the latencies counted.
    BenchCommon::CHistogram readMs;
    BenchCommon::CHistogram writeMs;
    long beforeKB = 0;
    long afterKB = 0;
    double processCpu = 0; // seconds of every thread's CPU while the readers read
    double clientCpu = 0;  // of those, the client threads'
    double loadBefore = 0;
    double loadAfter = 0;
};

// One client of a run, on one thread: over HTTP (libcurl, its own connection)
// or in-process (the resource called directly, no HTTP).
class CClient
{
public:
    // base empty: in-process. token: the session the client's requests carry.
    CClient(const std::string& base, const std::string& cert, std::string token)
        : m_http(base.empty() ? nullptr : new CProtocolClient(base, cert)), m_token(std::move(token))
    {}

    // The status; the new identifier of a create.
    int Send(const std::string& method, const std::string& target, const std::string& body = std::string(),
             std::string* newID = nullptr)
    {
        if (m_http) {
            const protocoltest::Reply reply = m_http->Send(method, target, body, m_token);
            if (newID != nullptr)
                *newID = reply.doc.newID;
            return reply.status;
        }
        const networkcomm::HttpAnswer answer = Call(method, target, body);
        if (newID != nullptr) {
            networkcomm::xmlbody::Status status;
            std::string reason;
            if (networkcomm::xmlbody::ReadStatus(answer.Body(), status, reason))
                *newID = status.newID;
        }
        return answer.status;
    }

private:
    networkcomm::HttpAnswer Call(const std::string& method, const std::string& target, const std::string& body)
    {
        networkcomm::HttpRequest request;
        request.method = method;
        request.target = target;
        request.token = m_token;
        request.body = body;
        return networkcomm::Dispatch(request);
    }

    std::unique_ptr<CProtocolClient> m_http;
    std::string m_token;
};

// A session for each client, logged in over plain HTTP at once (a login
// costs seconds of password hashing), used by every run: TLS, plain HTTP and
// in-process requests all carry the same kind of token. Empty: that login failed.
std::vector<std::string> LogIn(const std::string& base, int clients)
{
    std::vector<std::string> tokens(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            CProtocolClient client(base);
            // Tries a few times: under a heavy machine load a login can time out.
            for (int attempt = 0; attempt < 5 && tokens[std::size_t(c)].empty(); ++attempt)
                tokens[std::size_t(c)] = client.Login(UserName(c), kPassword);
        });
    }
    for (std::thread& t : threads)
        t.join();
    return tokens;
}

// One turn of the GUI loop: sleeps until an event comes (the timer brings one
// at least every few milliseconds), so that the waiting costs no core.
void Turn(QCoreApplication& app) { app.processEvents(QEventLoop::WaitForMoreEvents); }

// Readers and writers against base (empty: in-process); this thread runs the
// GUI loop meanwhile. The readers go on past `reads` until minSeconds have
// passed, so that a fast run still reads beside writers that had time to write.
Figures Run(QCoreApplication& app, const std::string& base, const std::string& cert,
            const std::vector<std::string>& tokens, long reads, int readers, int writers, double minSeconds = 0)
{
    Figures f;
    f.loadBefore = BenchCommon::LoadAverage();
    QTimer tick;
    tick.start(5);
    std::atomic<long> left(reads);
    std::atomic<int> readersDone(0);
    std::atomic<bool> go(false);
    std::atomic<bool> stop(false);
    std::mutex mutex;
    std::vector<std::thread> threads;
    // One read each first, so that memory is measured with every connection open.
    std::atomic<int> warm(0);
    // Set before go: the readers read it once they start.
    Clock::time_point until;
    for (int r = 0; r < readers; ++r) {
        threads.emplace_back([&, r] {
            BenchCommon::CHistogram latencies; // made before the memory is first read
            CClient client(base, cert, tokens[std::size_t(r)]);
            client.Send("GET", kGroups);
            ++warm;
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const double cpu0 = BenchCommon::ThreadCpuSeconds();
            long failures = 0;
            while (left.fetch_sub(1) > 0 || Clock::now() < until) {
                const Clock::time_point t0 = Clock::now();
                const int status = client.Send("GET", kGroups);
                latencies.Add(Ms(Clock::now() - t0));
                if (status != 200)
                    ++failures;
            }
            const double cpu = BenchCommon::ThreadCpuSeconds() - cpu0;
            std::lock_guard<std::mutex> lock(mutex);
            f.readMs.Merge(latencies);
            f.readFailures += failures;
            f.clientCpu += cpu;
            ++readersDone;
        });
    }
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            BenchCommon::CHistogram latencies;
            CClient client(base, cert, tokens[std::size_t(readers + w)]);
            ++warm;
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const double cpu0 = BenchCommon::ThreadCpuSeconds();
            long failures = 0;
            for (long n = 0; !stop; ++n) {
                networkcomm::groups::XmlGroup group;
                group.name.SetData("bench-" + std::to_string(w) + "-" + std::to_string(n));
                Clock::time_point t0 = Clock::now();
                std::string id;
                const int created = client.Send("POST", kGroups, networkcomm::xmlbody::Write(group), &id);
                latencies.Add(Ms(Clock::now() - t0));
                if (created != 200) {
                    ++failures;
                    continue;
                }
                t0 = Clock::now();
                if (client.Send("DELETE", std::string(kGroups) + "/" + id) != 200)
                    ++failures;
                latencies.Add(Ms(Clock::now() - t0));
            }
            const double cpu = BenchCommon::ThreadCpuSeconds() - cpu0;
            std::lock_guard<std::mutex> lock(mutex);
            f.writeMs.Merge(latencies);
            f.writeFailures += failures;
            f.clientCpu += cpu;
        });
    }
    while (warm < readers + writers)
        Turn(app);
    f.beforeKB = BenchCommon::ResidentKB();
    const double cpu0 = BenchCommon::CpuSeconds();
    const Clock::time_point start = Clock::now();
    until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(minSeconds));
    go = true;
    while (readersDone < readers)
        Turn(app);
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    f.processCpu = BenchCommon::CpuSeconds() - cpu0;
    stop = true;
    // Writers may wait for this thread: keep its loop going until they end.
    std::atomic<bool> joined(false);
    std::thread joiner([&] {
        for (std::thread& t : threads)
            t.join();
        joined = true;
    });
    while (!joined)
        Turn(app);
    joiner.join();
    f.afterKB = BenchCommon::ResidentKB();
    f.loadAfter = BenchCommon::LoadAverage();
    f.reads = static_cast<long>(f.readMs.Count());
    f.writes = static_cast<long>(f.writeMs.Count());
    return f;
}

// Seconds of the servers' (and the GUI loop's) CPU a request: what a
// server pays whoever its clients are.
double ServerCpuPerRequest(const Figures& f)
{
    return (f.processCpu - std::min(f.clientCpu, f.processCpu)) / std::max(1L, f.reads + f.writes);
}

void Print(const char* what, Figures& f, bool split = true)
{
    std::printf("%s\n", what);
    std::printf("  reads: %ld in %.2f s = %.0f reads/s (goal: 2000); latency median %.1f ms, 99th percentile %.1f ms "
                "(goal: < 50 ms); %ld failed\n",
                f.reads, f.seconds, f.reads / f.seconds, f.readMs.Percentile(0.5), f.readMs.Percentile(0.99),
                f.readFailures);
    std::printf("  writes (create, delete): %ld = %.0f/s; latency median %.1f ms, 99th percentile %.1f ms; %ld "
                "failed\n",
                f.writes, f.writes / f.seconds, f.writeMs.Percentile(0.5), f.writeMs.Percentile(0.99), f.writeFailures);
    // The writers' CPU counts until they stopped, a little after the readers.
    const double clients = std::min(f.clientCpu, f.processCpu);
    if (split) {
        std::printf("  CPU: %.2f of %u cores (clients %.2f, servers and the GUI loop %.2f)\n", f.processCpu / f.seconds,
                    std::thread::hardware_concurrency(), clients / f.seconds, (f.processCpu - clients) / f.seconds);
        std::printf("  CPU a request (reads and writes): clients %.3f ms, servers and the GUI loop %.3f ms\n",
                    1e3 * clients / std::max(1L, f.reads + f.writes), 1e3 * ServerCpuPerRequest(f));
    } else
        std::printf("  CPU: %.2f of %u cores (the clients' threads run the resources themselves)\n",
                    f.processCpu / f.seconds, std::thread::hardware_concurrency());
    std::printf("  resident memory: %ld KiB before, %ld KiB after; machine load (1-minute average) %.1f before, "
                "%.1f after\n",
                f.beforeKB, f.afterKB, f.loadBefore, f.loadAfter);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long reads = argc > 1 ? std::max(1L, std::atol(argv[1])) : 100000;
    const int readers = argc > 2 ? std::max(1, std::atoi(argv[2])) : 64;
    const int writers = argc > 3 ? std::max(0, std::atoi(argv[3])) : 8;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 2;

    Installation::Shape shape;
    shape.groups = 248;
    Installation::CBenchLogic logic("orka-protocol-bench", shape);
    if (!logic.Ok())
        return 1;
    const fs::path& folder = logic.Folder();
    std::string error;
    // As many users as the installation takes, up to one a client.
    while (g_users < readers + writers &&
           GetConfigManager()->GetUserConfig()->AddUser(UserName(g_users), kPassword, 0) != nullptr)
        ++g_users;
    if (g_users == 0) {
        std::fprintf(stderr, "no user for the benchmark\n");
        return 1;
    }
    networkcomm::NetworkCommLimits limits;
    limits.maxConnections = 1024;
    limits.sessionsPerUser = 1024; // the sessions of earlier runs are not ended
    networkcomm::NetworkCommSvr::SetLimits(limits);
    int port = -1;
    if (!networkcomm::NetworkCommSvr::Start(port)) {
        std::fprintf(stderr, "the protocol server did not start\n");
        return 1;
    }
    std::size_t answerBytes = 0;
    {
        CProtocolClient probe("http://127.0.0.1:" + std::to_string(port));
        answerBytes = probe.Send("GET", kGroups, std::string(), probe.Login(UserName(0), kPassword)).body.size();
    }
    std::printf("installation: %d groups (and up to %d of the writers), %d cameras; %d readers, %d writers, %ld "
                "reads a run, %d rounds; a read's answer %zu bytes\n",
                shape.groups, writers, shape.recorders * shape.channelsPerRecorder, readers, writers, reads, rounds,
                answerBytes);

#ifdef ORKA_WITH_WEBSERVER
    WebServer::CertificateFiles files = WebServer::CertificateFilesIn(folder.string());
    WebServer::CertificateSource source;
    WebServer::Options options;
    options.address = "127.0.0.1";
    options.protocolPort = port;
    options.forwardKey = networkcomm::NetworkCommSvr::ForwardKey();
    options.certificateFile = files.certificate;
    options.keyFile = files.key;
    options.limits.connections = 1024;
    options.limits.connectionsPerAddress = 1024; // every client comes from loopback
    WebServer::CServer web(options);
    if (!WebServer::EnsureCertificate(files, source, error) || !web.Start(error)) {
        std::fprintf(stderr, "the web server did not start: %s\n", error.c_str());
        return 1;
    }
    const std::string secure = "https://127.0.0.1:" + std::to_string(web.Port());
#else
    std::printf("TLS through the web server: not in this build\n");
#endif
    const std::string loopback = "http://127.0.0.1:" + std::to_string(port);
    const std::vector<std::string> tokens = LogIn(loopback, readers + writers);
    const long withoutSession = std::count(tokens.begin(), tokens.end(), std::string());
    if (withoutSession > 0)
        std::printf("clients without a session (their requests fail): %ld\n", withoutSession);

    // Reads and seconds of every round's run of each kind.
    double tlsReads = 0, tlsSeconds = 0, plainReads = 0, plainSeconds = 0;
    for (int round = 1; round <= rounds; ++round) {
        char what[240];
        double firstSeconds = 0;
        double tlsServerCpu = 0; // seconds a request
        double tlsPerSecond = 0;
#ifdef ORKA_WITH_WEBSERVER
        Figures tls = Run(app, secure, files.certificate, tokens, reads, readers, writers);
        std::snprintf(what, sizeof what, "round %d, TLS through the web server:", round);
        Print(what, tls);
        firstSeconds = tls.seconds;
        tlsReads += tls.reads;
        tlsSeconds += tls.seconds;
        tlsServerCpu = ServerCpuPerRequest(tls);
        tlsPerSecond = tls.reads / tls.seconds;
#endif
        Figures plain = Run(app, loopback, std::string(), tokens, reads, readers, writers);
        std::snprintf(what, sizeof what, "round %d, plain HTTP straight to the loopback server:", round);
        Print(what, plain);
        plainReads += plain.reads;
        plainSeconds += plain.seconds;
        if (tlsServerCpu > 0) {
            std::printf("round %d: TLS reads a second against plain HTTP's: %.2fx (goal: 0.5x)\n", round,
                        tlsPerSecond / (plain.reads / plain.seconds));
            // The benchmark's clients decrypt in this process too; a remote client's
            // decryption is not the server's. Printed beside, not in place of, the goal's figure.
            std::printf("round %d: servers' CPU a request, plain HTTP's against TLS's: %.2fx (the benchmark's own "
                        "clients left out)\n",
                        round, ServerCpuPerRequest(plain) / tlsServerCpu);
        }
        if (firstSeconds == 0)
            firstSeconds = plain.seconds;

        // The baseline: the same readers and writers calling the resources in-process.
        Figures inProcess = Run(app, std::string(), std::string(), tokens, reads, readers, writers, firstSeconds);
        std::snprintf(what, sizeof what,
                      "round %d, baseline: the resources called in-process (no HTTP), beside the same writers, "
                      "reading for at least %.2f s (as long as the round's first run) and past %ld reads:",
                      round, firstSeconds, reads);
        Print(what, inProcess, false);
    }
    if (tlsSeconds > 0)
        std::printf("all rounds: TLS %.0f reads/s, plain HTTP %.0f reads/s: %.2fx (goal: 0.5x)\n",
                    tlsReads / tlsSeconds, plainReads / plainSeconds,
                    (tlsReads / tlsSeconds) / (plainReads / plainSeconds));
#ifdef ORKA_WITH_WEBSERVER
    web.Stop();
#endif

    networkcomm::NetworkCommSvr::Stop();
    return 0;
}
