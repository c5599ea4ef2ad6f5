// LAN discovery answered by the simulated devices, over real UDP on loopback.
// One socket takes the inquiries (broadcast, multicast) and the requests;
// each device answers from a socket bound to its own address.
#include "Media.h"

#include "Fenx/FenxWire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace VexSim {
namespace detail {

namespace {

using namespace Fenx::Wire;

constexpr std::size_t kInquirers = 8;  // recent inquirers told of changes
constexpr std::size_t kAnswered = 64;  // inquiries answered (each arrives by broadcast and multicast)
constexpr std::size_t kKeys = 64;      // derived keys kept
constexpr std::size_t kTraffic = 4096; // datagrams kept for tests

// What a device says about itself, with what it checks requests against.
struct Snapshot
{
    // A copy, taken under the network mutex and used after it is released. Later changes to the
    // device do not show in it, which Modify relies on when it answers from the old address.
    Identity identity;
    std::string password;
    std::string restoreCode;
    std::string defaultPassword;
    unsigned short sdkPort = 0;
};

bool Answers(const DeviceState& device)
{
    // A deviceType of 0 keeps a device out of discovery. The address must be IPv4 because answers
    // are sent from a socket bound to it.
    return !device.removed && device.cfg.discovery.deviceType != 0 && IsIpv4(device.cfg.address);
}

Snapshot Snap(const DeviceState& device)
{
    // Reads the live state, so the caller must hold the network mutex, as Devices does.
    const Device& d = device.cfg;
    Snapshot s;
    s.identity.serial = d.serial;
    s.identity.mac = d.discovery.mac;
    s.identity.ipv4 = d.address;
    s.identity.mask = d.discovery.mask;
    s.identity.gateway = d.discovery.gateway;
    s.identity.hasGateway = d.discovery.hasGateway;
    s.identity.softwareVersion = d.discovery.softwareVersion;
    s.identity.description = d.discovery.description;
    s.identity.deviceType = d.discovery.deviceType;
    s.identity.port = d.port;
    s.password = d.password;
    s.restoreCode = d.discovery.restoreCode;
    s.defaultPassword = d.discovery.defaultPassword;
    // The same value as identity.port, kept apart because together with the address it forms the
    // key to find the device again.
    s.sdkPort = d.port;
    return s;
}

// Online answering devices; with a filter, those it accepts.
template <typename Filter>
std::vector<Snapshot> Devices(Filter accept, bool onlineOnly = true)
{
    // The filter runs with the network mutex held and must not lock it. Copies are returned so
    // that callers can send datagrams without holding up the rest of the simulation.
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    std::vector<Snapshot> out;
    for (const auto& entry : net.devices) {
        const DeviceState& device = *entry.second;
        if (Answers(device) && (!onlineOnly || device.cfg.online) && accept(device.cfg))
            out.push_back(Snap(device));
    }
    return out;
}

bool IsLoopback(const sockaddr_in& from) { return (ntohl(from.sin_addr.s_addr) >> 24) == 127; }

// Start opens the socket and the thread, Run hands each datagram to Inquiry, Modify or Reset, and
// Stop ends it all. m_startStop covers starting and stopping, m_mutex the lists and maps. No
// method holds m_mutex and the network mutex at the same time; keeping it so rules out a deadlock
// between the two.
class Responder
{
public:
    // Stopping here joins the thread; destroying a std::thread that is still joinable would end
    // the program.
    ~Responder() { Stop(); }

    bool Start(unsigned short port, const std::string& group)
    {
        std::lock_guard<std::mutex> startStop(m_startStop);
        // When already running, asking for the same port succeeds and changes nothing, even if the
        // group differs. Another port is refused until Stop has been called.
        if (m_socket >= 0)
            return m_port.load() == port;
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return false;
        const int on = 1;
        // On Linux this lets other UDP sockets that set the same option share the port.
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        local.sin_addr.s_addr = htonl(INADDR_ANY); // broadcast and multicast on loopback reach only this
        if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(s);
            return false;
        }
        ip_mreq membership{};
        // A group that is no IPv4 address is not an error: the responder starts without a
        // membership and still takes broadcasts and direct requests.
        if (inet_pton(AF_INET, group.c_str(), &membership.imr_multiaddr) == 1) {
            membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
            setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
        }
        // Run waits in poll without a timeout, so Stop needs this descriptor to wake it; without
        // it the join would wait for the next datagram and beyond.
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake < 0) {
            close(s);
            return false;
        }
        {
            // Traffic and refusals are cleared on start rather than on stop, so a test can still
            // read them once the responder has stopped.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_inquirers.clear();
            m_answered.clear();
            m_traffic.clear();
            m_refusals = 0;
        }
        // Both descriptors must be set before the thread starts, because Run reads them without a
        // lock.
        m_socket = s;
        m_port = port;
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    void Stop()
    {
        std::lock_guard<std::mutex> startStop(m_startStop);
        if (m_socket < 0)
            return;
        // An eventfd takes a write of eight bytes; a count above zero makes it readable, which
        // ends the poll in Run.
        const std::uint64_t one = 1;
        if (write(m_wake, &one, sizeof one) < 0) {
        }
        // The join comes before the closes, so the thread cannot use a descriptor number that has
        // been closed and perhaps given to another file. The thread must never take m_startStop,
        // which is held during this wait.
        m_thread.join();
        close(m_socket);
        close(m_wake);
        m_socket = -1;
        m_wake = -1;
        m_port = 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inquirers.clear();
        // Without the old nonces, a request built on a report from before the stop is refused
        // after a restart.
        m_nonces.clear();
        m_keys.clear();
    }

    // Lock-free: the responder's own thread asks while a stop waits for it.
    unsigned short Port() const { return m_port.load(); }

    // Tells the recent inquirers about one device.
    void Notify(const std::string& address, unsigned short port, int result)
    {
        if (Port() == 0)
            return;
        // Offline devices are included here, unlike in the answer to an inquiry, so a change can
        // be reported for a device that is not online. Devices locks the network mutex, so the
        // caller must not hold it.
        const std::vector<Snapshot> found =
            Devices([&](const Device& d) { return d.address == address && d.port == port; }, false);
        if (found.empty())
            return;
        // The targets are copied first because SendReport locks m_mutex again through NonceOf, and
        // a std::mutex cannot be locked twice by one thread.
        std::vector<std::pair<sockaddr_in, RequestId>> to;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Inquirer& i : m_inquirers)
                to.emplace_back(i.address, i.last);
        }
        for (const auto& target : to)
            SendReport(found.front(), target.second, static_cast<std::uint8_t>(result), target.first);
    }

    std::vector<Bytes> Traffic()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_traffic;
    }

    int Refusals()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_refusals;
    }

private:
    struct Inquirer
    {
        // An address together with the port it sent from identifies an inquirer; last is the id of
        // its newest inquiry, which later reports to it carry.
        sockaddr_in address{};
        RequestId last{};
    };

    void Run()
    {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
        while (true) {
            // A failed poll, for example one interrupted by a signal, is simply tried again.
            if (poll(fds, 2, -1) < 0)
                continue;
            // Checked before the socket, so a stop takes effect even while datagrams keep
            // arriving.
            if (fds[1].revents != 0)
                return;
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            // One byte more than the largest datagram allowed: a longer one is cut to kMaxDatagram
            // + 1 bytes and so recognised by its size, instead of passing as one of exactly the
            // limit.
            std::uint8_t buffer[kMaxDatagram + 1];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            // Linux may report a socket as readable and then have nothing to read, for instance
            // after a bad checksum. A blocking call would then hang here, where the wake from Stop
            // goes unseen.
            const ssize_t size = recvfrom(m_socket, buffer, sizeof buffer, MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (size <= 0 || static_cast<std::size_t>(size) > kMaxDatagram || !IsLoopback(from))
                continue;
            // Kept before decoding, so the record for tests also holds datagrams that Handle then
            // drops.
            Keep(buffer, static_cast<std::size_t>(size));
            Handle(buffer, static_cast<std::size_t>(size), from);
        }
    }

    void Keep(const std::uint8_t* data, std::size_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Once full, the record keeps the first datagrams and ignores later ones.
        if (m_traffic.size() < kTraffic)
            m_traffic.emplace_back(data, data + size);
    }

    void Handle(const std::uint8_t* data, std::size_t size, const sockaddr_in& from)
    {
        // A datagram that does not decode is dropped without an answer and does not count as a
        // refusal. The raw bytes go along with the decoded request because VerifyRequest works on
        // them.
        switch (PeekType(data, size)) {
        case TypeInquiry: {
            RequestId id{};
            if (DecodeInquiry(data, size, id))
                Inquiry(id, from);
            break;
        }
        case TypeModifyRequest: {
            ModifyRequest request;
            if (DecodeModifyRequest(data, size, request))
                Modify(request, data, size, from);
            break;
        }
        case TypeResetRequest: {
            ResetRequest request;
            if (DecodeResetRequest(data, size, request))
                Reset(request, data, size, from);
            break;
        }
        default:
            break;
        }
    }

    void Inquiry(const RequestId& id, const sockaddr_in& from)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto same = std::find_if(m_inquirers.begin(), m_inquirers.end(), [&](const Inquirer& i) {
                return i.address.sin_addr.s_addr == from.sin_addr.s_addr && i.address.sin_port == from.sin_port;
            });
            // A known inquirer moves to the front with its new id, so the list stays ordered by
            // last contact and the ninth inquirer pushes out the one silent for longest.
            if (same != m_inquirers.end())
                m_inquirers.erase(same);
            m_inquirers.insert(m_inquirers.begin(), Inquirer{from, id});
            if (m_inquirers.size() > kInquirers)
                m_inquirers.pop_back();
            // This comes after the inquirer is recorded, so the second copy of an inquiry still
            // refreshes its sender but brings no second round of reports. Only the id is compared,
            // not the sender.
            if (std::find(m_answered.begin(), m_answered.end(), id) != m_answered.end())
                return;
            m_answered.push_back(id);
            if (m_answered.size() > kAnswered)
                m_answered.erase(m_answered.begin());
        }
        // The lock is released by now, as SendReport needs it to look up the nonce.
        for (const Snapshot& device : Devices([](const Device&) { return true; }))
            SendReport(device, id, 1, from);
    }

    // A request to one device, checked against its secret and its nonce; the
    // device takes a new nonce whatever the outcome.
    struct Checked
    {
        Nonce nonce{};
        Key key{};
        Reply reply;
        bool authorised = false;
    };
    Checked Check(const Snapshot& device, const std::string& secret, const RequestId& id, const std::uint8_t* data,
                  std::size_t size)
    {
        Checked c;
        // The order matters: TakeNonce returns the nonce the request must have used and puts a new
        // one in its place, and NonceOf then reads that new one for the reply. The other way
        // round, the reply would offer the nonce just used up.
        c.nonce = TakeNonce(device.identity.serial);
        c.key = KeyOf(secret, device.identity.serial);
        c.reply.id = id;
        c.reply.next = NonceOf(device.identity.serial);
        c.authorised = VerifyRequest(data, size, c.key, c.nonce);
        if (!c.authorised)
            Refused();
        return c;
    }

    // A success is tagged with the key; a refusal is not.
    void Answer(std::uint8_t type, const Snapshot& device, const sockaddr_in& to, Checked& c, bool done)
    {
        // Here done means that the change was made, not only that the tag was right: an authorised
        // request that could not be carried out also gets result 0 and no tag, though Refused did
        // not count it.
        c.reply.result = done ? 1 : 0;
        Send(device.identity.ipv4, to, EncodeReply(type, c.reply, done ? &c.key : nullptr, c.nonce));
    }

    void Modify(const ModifyRequest& request, const std::uint8_t* data, std::size_t size, const sockaddr_in& from)
    {
        const std::vector<Snapshot> found = Devices([&](const Device& d) { return d.discovery.mac == request.mac; });
        // Two devices sharing a MAC also lead to silence. This happens before Check, so no nonce
        // is used up and no refusal is counted.
        if (found.size() != 1)
            return; // no device answers a MAC it does not have
        const Snapshot& device = found.front();
        Checked c = Check(device, device.password, request.id, data, size);
        const NetParams& p = request.params;
        bool moved = false;
        if (c.authorised && IsIpv4(p.ipv4) && (ntohl(inet_addr(p.ipv4.c_str())) >> 24) == 127 && IsIpv4(p.mask) &&
            (p.gateway.empty() || IsIpv4(p.gateway)) && p.port != 0) {
            Network& net = Net();
            // The lock must end with this block, because Notify below takes the same mutex through
            // Devices.
            std::lock_guard<std::mutex> lock(net.mutex);
            moved = MoveDeviceLocked(net, device.identity.ipv4, device.sdkPort, p.ipv4, p.port, p.mask, p.gateway);
        }
        // The snapshot still has the old address, so the reply comes from where the request was
        // sent; only the notice that follows uses the new one.
        Answer(TypeModifyReply, device, from, c, moved);
        if (moved)
            Notify(p.ipv4, p.port, 2);
    }

    void Reset(const ResetRequest& request, const std::uint8_t* data, std::size_t size, const sockaddr_in& from)
    {
        const std::vector<Snapshot> found = Devices([&](const Device& d) { return d.serial == request.serial; });
        if (found.size() != 1)
            return;
        const Snapshot& device = found.front();
        Checked c = Check(device, device.restoreCode, request.id, data, size);
        bool restored = false;
        // A device without a restore code cannot be reset, even when the tag computed from the
        // empty code matches.
        if (c.authorised && !device.restoreCode.empty()) {
            Network& net = Net();
            std::lock_guard<std::mutex> lock(net.mutex);
            // Looked up again, as the device may have been moved or removed since the snapshot was
            // taken; then nothing changes and the answer is a refusal.
            auto it = net.devices.find(DeviceKey(device.identity.ipv4, device.sdkPort));
            if (it != net.devices.end()) {
                // Takes effect with the next request: each one takes a fresh snapshot, and the key
                // cache is indexed by the secret, so the old key is not used for the new password.
                it->second->cfg.password = device.defaultPassword;
                restored = true;
            }
        }
        Answer(TypeResetReply, device, from, c, restored);
    }

    void Refused()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_refusals;
    }

    // The device's current nonce; a new one from now on (a tag is good once).
    Nonce TakeNonce(const std::string& serial)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_nonces.find(serial);
        // With no nonce on record, the request is checked against one that was never sent out.
        const Nonce current = it != m_nonces.end() ? it->second : NewNonce();
        m_nonces[serial] = NewNonce();
        return current;
    }

    Nonce NonceOf(const std::string& serial)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_nonces.find(serial);
        // The nonce stays the same until TakeNonce replaces it, so two inquirers may hold the same
        // one. The first request uses it up; the second is refused but learns the next nonce from
        // the reply.
        if (it == m_nonces.end())
            it = m_nonces.emplace(serial, NewNonce()).first;
        return it->second;
    }

    Key KeyOf(const std::string& secret, const std::string& serial)
    {
        // The line break keeps the pairs apart: without it, serial "AB" with secret "C" and serial
        // "A" with secret "BC" would share an entry.
        const std::string name = serial + '\n' + secret;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_keys.find(name);
            if (it != m_keys.end())
                return it->second;
        }
        // Derived without the lock, so that callers of Traffic or Notify do not wait for it.
        const Key key = DeriveKey(secret, serial);
        std::lock_guard<std::mutex> lock(m_mutex);
        // A full cache is emptied as a whole; keys still in use are derived again when next
        // needed.
        if (m_keys.size() >= kKeys)
            m_keys.clear();
        m_keys[name] = key;
        return key;
    }

    void SendReport(const Snapshot& device, const RequestId& inquiry, std::uint8_t result, const sockaddr_in& to)
    {
        Report report;
        report.inquiry = inquiry;
        report.result = result;
        report.device = device.identity;
        // An inquirer learns from the report which nonce its first request to this device must
        // use.
        report.nonce = NonceOf(device.identity.serial);
        const Bytes datagram = EncodeReport(report);
        if (!datagram.empty())
            Send(device.identity.ipv4, to, datagram);
    }

    // From a socket bound to the device's own address.
    void Send(const std::string& fromAddress, const sockaddr_in& to, const Bytes& datagram)
    {
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return;
        // The port stays 0, so the system picks a free one as the source port.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr) == 1 &&
            bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) {
            // Kept before it is sent, so a test that has received an answer already finds it in
            // the traffic. If the bind fails, nothing is kept or sent.
            Keep(datagram.data(), datagram.size());
            sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        close(s);
    }

    std::mutex m_startStop;
    std::mutex m_mutex; // what follows
    std::vector<Inquirer> m_inquirers;
    std::vector<RequestId> m_answered;
    std::map<std::string, Nonce> m_nonces;
    std::map<std::string, Key> m_keys;
    std::vector<Bytes> m_traffic;
    int m_refusals = 0;
    // Zero or above means running. Start and Stop write both descriptors while no thread runs, so
    // Run can read them without a lock.
    int m_socket = -1;
    int m_wake = -1;
    std::atomic<unsigned short> m_port{0};
    std::thread m_thread;
};

Responder& R()
{
    // Created on first use and destroyed at program exit, where the destructor stops a responder
    // that is still running.
    static Responder responder;
    return responder;
}

} // namespace

void DiscoveryDeviceChanged(const std::string& address, unsigned short port, int result)
{
    // Must be called without the network mutex held, as Notify locks it to find the device.
    R().Notify(address, port, result);
}

} // namespace detail

bool StartDiscovery(unsigned short port, const std::string& multicastGroup)
{
    // Port 0 is refused because Port() uses 0 to say that nothing is running.
    return port != 0 && detail::R().Start(port, multicastGroup);
}

void StopDiscovery() { detail::R().Stop(); }

unsigned short DiscoveryPort() { return detail::R().Port(); }

std::vector<std::vector<unsigned char>> DiscoveryTraffic() { return detail::R().Traffic(); }

int DiscoveryRefusals() { return detail::R().Refusals(); }

} // namespace VexSim
