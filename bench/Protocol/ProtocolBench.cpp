// The remote protocol under load: the logic layer with the encoding-device
// plug-in over a generated installation (1024 cameras on 64 recorders of 16
// channels, dealt into 248 groups, so that the writers' groups fit under the
// limit of 256), the protocol server on loopback and the web server in front
// of it over TLS (in this process, with a certificate made for the run).
//
// `readers` clients read the group list with its cameras until `reads` reads
// are answered, while `writers` clients create and delete groups (performed by
// this thread, which plays the GUI thread): a fixed number of create-and-delete
// pairs a run, one each kReadsPerPair reads answered, so that a longer run
// (TLS's) makes no more group changes, each of which rebuilds the list the
// readers are answered from, than a shorter one. Over HTTP the clients run in a
// process of their own (this program started with --clients), pinned to CPUs
// apart from the servers' (the split printed), so that the clients' own
// decryption and parsing is not the servers' cost. The headline is the
// servers' CPU a read over TLS against plain HTTP (their process's CPU less
// the GUI thread's, which makes the writers' group changes, and less the
// writers' own cost, their pairs made alone over the same transport right
// after, over the reads): the reads a second of a run are bounded by the clients'
// decryption on their own CPUs, so they say more of the clients than of the
// servers. Figures: reads a second, median and
// 99th-percentile latency of reads and writes, the CPU of the servers' process
// and of the clients' process, resident memory before and after, and the
// machine's load. Runs, interleaved for `rounds` rounds:
// through the web server over TLS and straight to the loopback server over
// plain HTTP (who goes first alternates from round to round), and the plain
// baseline: the same readers and writers calling the resources in-process
// (no HTTP), for at least as long as the round's first run took, pinned to
// the servers' and the clients' CPUs together as the HTTP runs use them; it
// runs last in rounds 1 and 4, between the two others in rounds 2 and 3, and
// so on (never first: it needs the first run's time). The clients
// log in once, before the rounds, as users of their own (as many as the
// installation takes), so that the logins do not wait for one another.
//
//   ProtocolBench [reads a run] [readers] [writers] [rounds] [client CPUs]   (100000 64 8 2, half the CPUs)

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include "Base/MallocArenas.h"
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
// The writers' pace: a group created and deleted each this many reads answered,
// seldom enough that a pair is answered before the next begins even in the
// fastest run: a change's answer waits for the list to show it, so each
// change then makes one rebuild, in every run alike.
const long kReadsPerPair = 1000;

// Users made for the clients; clients past them share.
int g_users = 0;

std::string UserName(int client) { return "bench-" + std::to_string(g_users > 0 ? client % g_users : client); }

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The CPUs this process may run on.
std::vector<int> AllowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cpus.push_back(cpu);
    return cpus;
}

// "0,1,2" of the CPUs.
std::string CpuList(const std::vector<int>& cpus)
{
    std::string text;
    for (int cpu : cpus)
        text += (text.empty() ? "" : ",") + std::to_string(cpu);
    return text;
}

// Pins every thread of this process (those made later inherit it) to the
// CPUs of the list; false when the system refused.
bool PinProcess(const std::string& list)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::stringstream in(list);
    for (std::string cpu; std::getline(in, cpu, ',');)
        CPU_SET(std::atoi(cpu.c_str()), &set);
    bool pinned = true;
    for (const auto& task : fs::directory_iterator("/proc/self/task"))
        pinned = sched_setaffinity(std::atoi(task.path().filename().c_str()), sizeof set, &set) == 0 && pinned;
    return pinned;
}

struct Figures
{
    double seconds = 0;
    long reads = 0;
    long readFailures = 0;
    long writes = 0;
    long writeFailures = 0;
    double readMedian = 0, read99 = 0, writeMedian = 0, write99 = 0;
    long beforeKB = 0; // the servers' process
    long afterKB = 0;
    double serverCpu = 0; // seconds of the servers' process's CPU while the readers read (in-process: all of it)
    double guiCpu = 0;    // of that, the GUI thread's, which makes the writers' group changes (over HTTP)
    double clientCpu = 0; // of the clients: their process's (in-process: their threads', within serverCpu)
    long clientKB = 0;    // the clients' process at the end (0: in-process)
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

// What the client threads of a run count.
struct ClientCounts
{
    double seconds = 0; // from the go to the last reader's end (with no reader, the writers' last pair)
    BenchCommon::CHistogram readMs;
    BenchCommon::CHistogram writeMs;
    long readFailures = 0;
    long writeFailures = 0;
    double threadCpu = 0; // the client threads' own CPU seconds
};

// Where a run's clients wait and report: waitUntil(done) returns once done()
// holds (in the servers' process it turns the GUI loop meanwhile); ready()
// once every client has its connection, before the go; finished() when the
// last reader has ended and the writers have made the run's pairs.
struct ClientHooks
{
    std::function<void(const std::function<bool()>&)> waitUntil;
    std::function<void()> ready;
    std::function<void()> finished;
};

// Readers and writers against base (empty: in-process), tokens[readers + w]
// the writer w's: the writers make `pairs` creates and deletes between them,
// the k-th once k / pairs of the `reads` are answered (with no reader, once
// the one before it is made). The readers go on past `reads` until minSeconds
// have passed, and the writers' pairs are then spread over that time.
ClientCounts RunClients(const std::string& base, const std::string& cert, const std::vector<std::string>& tokens,
                        long reads, int readers, int writers, long pairs, double minSeconds, const ClientHooks& hooks)
{
    ClientCounts counts;
    std::atomic<long> left(reads);
    std::atomic<long> answered(0); // reads ended, failed ones too
    std::atomic<long> nextPair(0);
    std::atomic<long> pairsMade(0);
    std::atomic<int> readersDone(0);
    std::atomic<bool> go(false);
    std::mutex mutex;
    std::vector<std::thread> threads;
    // One read each first, so that memory is measured with every connection open.
    std::atomic<int> warm(0);
    // Set before go: the readers read it once they start.
    Clock::time_point until;
    Clock::time_point begin;
    // The n-th pair's turn: once n / pairs of the reads are answered, or, for a
    // run that reads for minSeconds, of that time has passed; with no reader,
    // once the pair before it is made (one at a time, as the paced runs make them).
    const auto due = [&](long n) {
        if (minSeconds > 0)
            return Clock::now() >= begin + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(minSeconds * double(n) / double(pairs)));
        return readers == 0 ? pairsMade >= n : answered >= n * reads / pairs;
    };
    Clock::time_point readersEnd; // the last reader's end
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
                ++answered;
                if (status != 200)
                    ++failures;
            }
            const double cpu = BenchCommon::ThreadCpuSeconds() - cpu0;
            const Clock::time_point end = Clock::now();
            std::lock_guard<std::mutex> lock(mutex);
            counts.readMs.Merge(latencies);
            counts.readFailures += failures;
            counts.threadCpu += cpu;
            readersEnd = std::max(readersEnd, end);
            ++readersDone; // after readersEnd, which is read once every reader is done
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
            for (long n = nextPair++; n < pairs; n = nextPair++) {
                while (!due(n))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                networkcomm::groups::XmlGroup group;
                group.name.SetData("bench-" + std::to_string(w) + "-" + std::to_string(n));
                Clock::time_point t0 = Clock::now();
                std::string id;
                const int created = client.Send("POST", kGroups, networkcomm::xmlbody::Write(group), &id);
                latencies.Add(Ms(Clock::now() - t0));
                if (created == 200) {
                    t0 = Clock::now();
                    if (client.Send("DELETE", std::string(kGroups) + "/" + id) != 200)
                        ++failures;
                    latencies.Add(Ms(Clock::now() - t0));
                } else
                    ++failures;
                ++pairsMade;
            }
            const double cpu = BenchCommon::ThreadCpuSeconds() - cpu0;
            std::lock_guard<std::mutex> lock(mutex);
            counts.writeMs.Merge(latencies);
            counts.writeFailures += failures;
            counts.threadCpu += cpu;
        });
    }
    hooks.waitUntil([&] { return warm == readers + writers; });
    hooks.ready();
    const Clock::time_point start = Clock::now();
    begin = start;
    until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(minSeconds));
    go = true;
    hooks.waitUntil([&] { return readersDone == readers && pairsMade == (writers > 0 ? pairs : 0); });
    counts.seconds = std::chrono::duration<double>((readers > 0 ? readersEnd : Clock::now()) - start).count();
    hooks.finished();
    // Writers may wait for the GUI loop: keep it going until they end.
    std::atomic<bool> joined(false);
    std::thread joiner([&] {
        for (std::thread& t : threads)
            t.join();
        joined = true;
    });
    hooks.waitUntil([&] { return joined.load(); });
    joiner.join();
    return counts;
}

void Percentiles(Figures& f, const ClientCounts& c)
{
    f.seconds = c.seconds;
    f.reads = static_cast<long>(c.readMs.Count());
    f.writes = static_cast<long>(c.writeMs.Count());
    f.readFailures = c.readFailures;
    f.writeFailures = c.writeFailures;
    f.readMedian = c.readMs.Percentile(0.5);
    f.read99 = c.readMs.Percentile(0.99);
    f.writeMedian = c.writeMs.Percentile(0.5);
    f.write99 = c.writeMs.Percentile(0.99);
}

// One turn of the GUI loop: sleeps until an event comes (the timer brings one
// at least every few milliseconds), so that the waiting costs no core.
void Turn(QCoreApplication& app) { app.processEvents(QEventLoop::WaitForMoreEvents); }

// The clients' process (this program with --clients): pinned to its CPUs,
// takes the tokens from its input, says "ready" once every client has its
// connection, starts at the "go" line, says "run done" when the readers have
// ended and the writers made their pairs, and then its figures.
int ClientProcess(char** argv)
{
    const std::string base = argv[2], cert = std::string(argv[3]) == "-" ? std::string() : argv[3];
    const long reads = std::atol(argv[4]);
    const int readers = std::atoi(argv[5]), writers = std::atoi(argv[6]);
    const double minSeconds = std::atof(argv[7]);
    if (!PinProcess(argv[8]))
        std::fprintf(stderr, "the clients' process was not pinned to CPUs %s\n", argv[8]);
    const long pairs = std::atol(argv[9]);
    std::vector<std::string> tokens(std::size_t(readers + writers));
    for (std::string& token : tokens)
        std::getline(std::cin, token);
    double cpu0 = 0, cpu = 0;
    ClientHooks hooks;
    hooks.waitUntil = [](const std::function<bool()>& done) {
        while (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    hooks.ready = [&] {
        std::printf("ready\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line); // the go
        cpu0 = BenchCommon::CpuSeconds();
    };
    hooks.finished = [&] {
        cpu = BenchCommon::CpuSeconds() - cpu0;
        std::printf("run done\n");
        std::fflush(stdout);
    };
    const ClientCounts c = RunClients(base, cert, tokens, reads, readers, writers, pairs, minSeconds, hooks);
    Figures f;
    Percentiles(f, c);
    std::printf("figures %.6f %ld %ld %ld %ld %.6f %.6f %.6f %.6f %.6f %ld\n", f.seconds, f.reads, f.readFailures,
                f.writes, f.writeFailures, f.readMedian, f.read99, f.writeMedian, f.write99, cpu,
                BenchCommon::ResidentKB());
    std::fflush(stdout);
    return 0;
}

// A run over HTTP against base, its clients in a process of their own on
// clientCpus; this thread runs the GUI loop meanwhile.
Figures RunRemote(QCoreApplication& app, const std::string& base, const std::string& cert,
                  const std::vector<std::string>& tokens, long reads, int readers, int writers, long pairs,
                  const std::string& clientCpus)
{
    Figures f;
    f.loadBefore = BenchCommon::LoadAverage();
    QTimer tick;
    tick.start(5);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--clients", QString::fromStdString(base), QString::fromStdString(cert.empty() ? "-" : cert),
                 QString::number(reads), QString::number(readers), QString::number(writers), "0",
                 QString::fromStdString(clientCpus), QString::number(pairs)});
    for (const std::string& token : tokens)
        child.write((token + "\n").c_str());
    QByteArray out;
    const auto waitFor = [&](const char* line) {
        while (!out.contains(line) && child.state() != QProcess::NotRunning) {
            Turn(app);
            out += child.readAllStandardOutput();
        }
        out += child.readAllStandardOutput();
        return out.contains(line);
    };
    if (!waitFor("ready\n")) {
        std::fprintf(stderr, "the clients' process ended before its clients were ready\n");
        return f;
    }
    f.beforeKB = BenchCommon::ResidentKB();
    const double cpu0 = BenchCommon::CpuSeconds();
    const double gui0 = BenchCommon::ThreadCpuSeconds();
    child.write("go\n");
    if (waitFor("run done\n")) {
        f.serverCpu = BenchCommon::CpuSeconds() - cpu0;
        f.guiCpu = BenchCommon::ThreadCpuSeconds() - gui0;
    }
    // The writers may wait for this thread: keep its loop going until the clients end.
    while (child.state() != QProcess::NotRunning) {
        Turn(app);
        out += child.readAllStandardOutput();
    }
    out += child.readAllStandardOutput();
    f.afterKB = BenchCommon::ResidentKB();
    f.loadAfter = BenchCommon::LoadAverage();
    const int at = out.indexOf("figures ");
    if (at < 0 || std::sscanf(out.constData() + at, "figures %lf %ld %ld %ld %ld %lf %lf %lf %lf %lf %ld", &f.seconds,
                              &f.reads, &f.readFailures, &f.writes, &f.writeFailures, &f.readMedian, &f.read99,
                              &f.writeMedian, &f.write99, &f.clientCpu, &f.clientKB) != 11)
        std::fprintf(stderr, "the clients' process gave no figures\n");
    return f;
}

// The baseline: the readers and writers in this process calling the resources
// (no HTTP), the process pinned meanwhile to runCpus, the servers' and the
// clients' CPUs that an HTTP run uses, and then back to serverCpus; this
// thread runs the GUI loop meanwhile.
Figures RunInProcess(QCoreApplication& app, const std::vector<std::string>& tokens, long reads, int readers,
                     int writers, long pairs, double minSeconds, const std::string& runCpus,
                     const std::string& serverCpus)
{
    if (!PinProcess(runCpus))
        std::fprintf(stderr, "the in-process baseline was not pinned to CPUs %s\n", runCpus.c_str());
    Figures f;
    f.loadBefore = BenchCommon::LoadAverage();
    QTimer tick;
    tick.start(5);
    double cpu0 = 0;
    ClientHooks hooks;
    hooks.waitUntil = [&](const std::function<bool()>& done) {
        while (!done())
            Turn(app);
    };
    hooks.ready = [&] {
        f.beforeKB = BenchCommon::ResidentKB();
        cpu0 = BenchCommon::CpuSeconds();
    };
    hooks.finished = [&] { f.serverCpu = BenchCommon::CpuSeconds() - cpu0; };
    const ClientCounts c =
        RunClients(std::string(), std::string(), tokens, reads, readers, writers, pairs, minSeconds, hooks);
    Percentiles(f, c);
    f.clientCpu = c.threadCpu;
    f.afterKB = BenchCommon::ResidentKB();
    f.loadAfter = BenchCommon::LoadAverage();
    if (!PinProcess(serverCpus))
        std::fprintf(stderr, "the servers' process was not pinned back to CPUs %s\n", serverCpus.c_str());
    return f;
}

// Seconds of the servers' process's CPU (the GUI loop's with it) a request.
double ServerCpuPerRequest(const Figures& f) { return f.serverCpu / std::max(1L, f.reads + f.writes); }

// The servers' CPU less the GUI thread's, which makes the writers' group changes.
double ServersLessGui(const Figures& f) { return f.serverCpu - f.guiCpu; }

// The readers' share of the servers' CPU: a run's, less the GUI thread's and
// less the writers' own (their pairs made alone over the same transport), over its reads.
struct ReadCpu
{
    double seconds = 0;
    long reads = 0;
    void Add(const Figures& run, const Figures& writersAlone)
    {
        seconds += ServersLessGui(run) - ServersLessGui(writersAlone);
        reads += run.reads;
    }
    double Ms() const { return 1e3 * seconds / std::max(1L, reads); }
};

// The headline: the servers' CPU a read over TLS against plain HTTP's.
void PrintReadCpu(const char* what, const ReadCpu& tls, const ReadCpu& plain)
{
    std::printf("%s: the servers' CPU a read (their process's, less the GUI thread's, which makes the writers' group "
                "changes, and less the writers' own, their pairs made alone): TLS %.3f ms, plain HTTP %.3f ms: TLS "
                "costs %.2fx plain HTTP (goal: 2x at most, the servers' side of reading over TLS at half plain "
                "HTTP's rate)\n",
                what, tls.Ms(), plain.Ms(), plain.Ms() > 0 ? tls.Ms() / plain.Ms() : 0.0);
}

// The writers' pairs alone over one transport: their cost, taken out of the readers'.
void PrintWritersAlone(const char* what, const Figures& f)
{
    std::printf("  the writers alone over %s: %ld requests in %.2f s, %ld failed; the servers' CPU less the GUI "
                "thread's %.1f ms (%.3f ms a request), the GUI thread's %.1f ms; machine load %.1f before, %.1f "
                "after\n",
                what, f.writes, f.seconds, f.writeFailures, 1e3 * ServersLessGui(f),
                1e3 * ServersLessGui(f) / std::max(1L, f.writes), 1e3 * f.guiCpu, f.loadBefore, f.loadAfter);
}

void Print(const char* what, const Figures& f, bool remote, const std::string& serverCpus,
           const std::string& clientCpus)
{
    const double seconds = std::max(1e-9, f.seconds);
    std::printf("%s\n", what);
    std::printf("  reads: %ld in %.2f s = %.0f reads/s (goal: 2000); latency median %.1f ms, 99th percentile %.1f ms "
                "(goal: < 50 ms); %ld failed\n",
                f.reads, f.seconds, f.reads / seconds, f.readMedian, f.read99, f.readFailures);
    std::printf("  writes (create, delete): %ld = %.0f/s; latency median %.1f ms, 99th percentile %.1f ms; %ld "
                "failed\n",
                f.writes, f.writes / seconds, f.writeMedian, f.write99, f.writeFailures);
    const long requests = std::max(1L, f.reads + f.writes);
    if (remote) {
        std::printf("  CPU: servers' process %.2f cores (CPUs %s), clients' process %.2f cores (CPUs %s)\n",
                    f.serverCpu / seconds, serverCpus.c_str(), f.clientCpu / seconds, clientCpus.c_str());
        std::printf("  CPU a request (reads and writes): servers and the GUI loop %.3f ms (the GUI thread %.3f ms), "
                    "clients %.3f ms\n",
                    1e3 * ServerCpuPerRequest(f), 1e3 * f.guiCpu / requests, 1e3 * f.clientCpu / requests);
    } else
        std::printf("  CPU: %.2f cores (CPUs %s; the clients' threads run the resources themselves), %.3f ms a "
                    "request\n",
                    f.serverCpu / seconds, serverCpus.c_str(), 1e3 * ServerCpuPerRequest(f));
    std::printf("  resident memory of the servers' process: %ld KiB before, %ld KiB after", f.beforeKB, f.afterKB);
    if (f.clientKB > 0)
        std::printf(" (the clients' process %ld KiB)", f.clientKB);
    std::printf("; machine load (1-minute average) %.1f before, %.1f after\n", f.loadBefore, f.loadAfter);
}

} // namespace

int main(int argc, char** argv)
{
    Base::BoundMallocArenas(); // as the client does
    if (argc > 9 && std::string(argv[1]) == "--clients")
        return ClientProcess(argv);
    const long reads = argc > 1 ? std::max(1L, std::atol(argv[1])) : 100000;
    const int readers = argc > 2 ? std::max(1, std::atoi(argv[2])) : 64;
    const int writers = argc > 3 ? std::max(0, std::atoi(argv[3])) : 8;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 2;
    // The CPUs split: the servers' process on the first, the clients' on the rest.
    const std::vector<int> cpus = AllowedCpus();
    const int clientCount = cpus.size() < 2 ? 0
                            : argc > 5      ? std::min(int(cpus.size()) - 1, std::max(1, std::atoi(argv[5])))
                                            : int(cpus.size()) / 2;
    const std::vector<int> serverSet(cpus.begin(), cpus.end() - clientCount);
    const std::vector<int> clientSet = clientCount > 0 ? std::vector<int>(cpus.end() - clientCount, cpus.end()) : cpus;
    const std::string serverCpus = CpuList(serverSet), clientCpus = CpuList(clientSet), allCpus = CpuList(cpus);
    // Before the logic layer starts its threads, which inherit it.
    if (!PinProcess(serverCpus))
        std::fprintf(stderr, "the servers' process was not pinned to CPUs %s\n", serverCpus.c_str());
    QCoreApplication app(argc, argv);

    Installation::Shape shape;
    shape.groups = 248;
    Installation::CBenchLogic logic("orka-protocol-bench", shape);
    if (!logic.Ok())
        return 1;
    const fs::path& folder = logic.Folder();
    std::string error;
    // As many users as the installation takes, up to one a client.
    while (g_users < readers + writers &&
           GetConfigManager()->GetUserConfig()->AddUser(UserName(g_users), kPassword, 0).User() != nullptr)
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
    // The same group changes in every run, however long it takes.
    const long pairs = writers > 0 ? std::max(1L, reads / kReadsPerPair) : 0;
    std::printf("installation: %d groups (and up to %d of the writers), %d cameras; %d readers, %d writers, %ld "
                "reads a run, %d rounds; a read's answer %zu bytes; the writers create and delete a group once "
                "every %ld reads answered, %ld times a run (each change rebuilds the list the readers are answered "
                "from), and then alone over the same transport, their cost taken out of the readers'\n",
                shape.groups, writers, shape.recorders * shape.channelsPerRecorder, readers, writers, reads, rounds,
                answerBytes, kReadsPerPair, pairs);
    std::printf("CPUs: the servers' process (the web server, the protocol server, the logic layer, the GUI loop) "
                "on %s; the HTTP clients' process on %s%s; the in-process baseline on %s\n",
                serverCpus.c_str(), clientCpus.c_str(), clientCount > 0 ? "" : " (one CPU: no split)", allCpus.c_str());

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
    const std::vector<std::string> writerTokens(tokens.begin() + readers, tokens.end());
    // A run over HTTP, printed, and the same writers' pairs alone over the same transport right after.
    const auto runHttp = [&](const std::string& base, const std::string& cert, const char* what, const char* alone,
                             Figures& run, Figures& writersAlone) {
        run = RunRemote(app, base, cert, tokens, reads, readers, writers, pairs, clientCpus);
        Print(what, run, true, serverCpus, clientCpus);
        writersAlone = RunRemote(app, base, cert, writerTokens, 0, 0, writers, pairs, clientCpus);
        PrintWritersAlone(alone, writersAlone);
    };

    // Reads, seconds and the servers' CPU of every round's run of each kind.
    double tlsReads = 0, tlsSeconds = 0, plainReads = 0, plainSeconds = 0;
    ReadCpu tlsCpu, plainCpu;
    for (int round = 1; round <= rounds; ++round) {
        char what[240];
        double firstSeconds = 0;
        Figures tls, plain, tlsWriters, plainWriters;
        bool tlsRan = false, baselineRan = false;
        // The baseline: the same readers and writers calling the resources in-process.
        const auto baseline = [&] {
            const Figures inProcess =
                RunInProcess(app, tokens, reads, readers, writers, pairs, firstSeconds, allCpus, serverCpus);
            std::snprintf(what, sizeof what,
                          "round %d, baseline: the resources called in-process (no HTTP), beside the same writers, "
                          "reading for at least %.2f s (as long as the round's first run) and past %ld reads:",
                          round, firstSeconds, reads);
            Print(what, inProcess, false, allCpus, clientCpus);
            baselineRan = true;
        };
        // Who goes first alternates from round to round; the baseline goes
        // after the first HTTP run every other pair of rounds, else last.
        const bool baselineSecond = (round / 2) % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 1) {
#ifdef ORKA_WITH_WEBSERVER
                std::snprintf(what, sizeof what, "round %d, TLS through the web server:", round);
                runHttp(secure, files.certificate, what, "TLS", tls, tlsWriters);
                tlsRan = true;
                if (firstSeconds == 0)
                    firstSeconds = tls.seconds;
#endif
            } else {
                std::snprintf(what, sizeof what, "round %d, plain HTTP straight to the loopback server:", round);
                runHttp(loopback, std::string(), what, "plain HTTP", plain, plainWriters);
                if (firstSeconds == 0)
                    firstSeconds = plain.seconds;
            }
            if (baselineSecond && !baselineRan && firstSeconds > 0)
                baseline();
        }
        plainReads += plain.reads;
        plainSeconds += plain.seconds;
        plainCpu.Add(plain, plainWriters);
        if (tlsRan && tls.seconds > 0 && plain.seconds > 0) {
            tlsReads += tls.reads;
            tlsSeconds += tls.seconds;
            tlsCpu.Add(tls, tlsWriters);
            ReadCpu tlsRound, plainRound;
            tlsRound.Add(tls, tlsWriters);
            plainRound.Add(plain, plainWriters);
            char headline[64];
            std::snprintf(headline, sizeof headline, "round %d (%s first)", round,
                          round % 2 == 1 ? "TLS" : "plain HTTP");
            PrintReadCpu(headline, tlsRound, plainRound);
            std::printf("  reads a second, which the clients' own decryption on CPUs %s bounds: TLS against plain "
                        "HTTP %.2fx\n",
                        clientCpus.c_str(), (tls.reads / tls.seconds) / (plain.reads / plain.seconds));
        }
        if (!baselineRan)
            baseline();
    }
    if (tlsSeconds > 0) {
        PrintReadCpu("all rounds", tlsCpu, plainCpu);
        std::printf("  reads a second, which the clients' own decryption bounds: TLS %.0f, plain HTTP %.0f: %.2fx\n",
                    tlsReads / tlsSeconds, plainReads / plainSeconds,
                    (tlsReads / tlsSeconds) / (plainReads / plainSeconds));
    }
#ifdef ORKA_WITH_WEBSERVER
    web.Stop();
#endif

    networkcomm::NetworkCommSvr::Stop();
    return 0;
}
