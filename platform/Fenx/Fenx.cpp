/*
 * Finds devices on the local network by UDP inquiry, keeps what each one last reported, and sends
 * them keyed requests to change network parameters or reset a password. One process-wide Layer
 * holds the settings, the recent inquiry ids and the device table, shared under its mutex. A
 * LayerThread runs an Engine in its own event loop, which sends the inquiries, reads the reports
 * into the table and calls the callback. Requests run on the caller's thread over a socket of
 * their own. They need the address and nonce from the table, so the layer must be started and the
 * device have reported first.
 */
#include "Fenx/Fenx.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include "Fenx/FenxWire.h"

namespace {

using namespace Fenx::Wire;

// Inquiries whose answers are taken; older ones are forgotten.
constexpr std::size_t kRecentInquiries = 16;
// Devices whose latest report the requests use.
constexpr std::size_t kKnownDevices = 1024;

// What the table holds of a device. The nonce changes with each report and with each reply to a
// request, and the next request has to be tagged with the latest one.
struct KnownDevice
{
    std::string serial;
    std::string mac;
    std::string address;
    Nonce nonce{};
};

// The device that answers a request, and its nonce after the request.
struct Target
{
    // Copied out of the table by Lookup, so that a request can wait for its reply without holding
    // the mutex.
    QHostAddress address;
    std::string serial;
    Nonce nonce{};
};

class Engine;

// State shared by the callers' threads and the engine's thread. Where both locks are needed,
// startStop is taken first. It may be held while waiting for the thread, but mutex may not, since
// the thread needs it to start, to read and to end.
struct Layer
{
    std::mutex startStop; // one start or stop at a time
    std::mutex mutex;     // what follows
    FenxSettings settings = FENX_DefaultSettings();
    std::deque<RequestId> inquiries;
    std::map<std::string, KnownDevice> bySerial;
    // Not null from a successful start until a stop; this is what "started" means to
    // FENX_Start_V30 and FENX_Stop.
    QThread* thread = nullptr;
    // Points to an object on the thread's stack, so it may be used only while mutex is held and it
    // is not null.
    Engine* engine = nullptr;
    FENX_DEVICE_CALLBACK callback = nullptr;
    void* userData = nullptr;
};

Layer& L()
{
    // Built on first use, which the language makes safe when several threads come at once.
    static Layer layer;
    return layer;
}

// Cuts the text to width - 1 bytes so that a zero always ends the field: "abcde" in a field of 4
// becomes "abc". The width must be at least 1.
void CopyText(char* field, std::size_t width, const std::string& text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

FenxDeviceReport ToReport(const Report& report)
{
    FenxDeviceReport out;
    std::memset(&out, 0, sizeof out);
    const Identity& d = report.device;
    CopyText(out.serialNo, sizeof out.serialNo, d.serial);
    CopyText(out.macAddress, sizeof out.macAddress, d.mac);
    CopyText(out.ipv4Address, sizeof out.ipv4Address, d.ipv4);
    CopyText(out.subnetMask, sizeof out.subnetMask, d.mask);
    CopyText(out.softwareVersion, sizeof out.softwareVersion, d.softwareVersion);
    CopyText(out.auxText1, sizeof out.auxText1, d.auxText1);
    CopyText(out.auxText2, sizeof out.auxText2, d.auxText2);
    CopyText(out.description, sizeof out.description, d.description);
    CopyText(out.gateway, sizeof out.gateway, d.gateway);
    out.deviceType = d.deviceType;
    out.port = d.port;
    out.result = report.result;
    out.hasGateway = d.hasGateway ? 1 : 0;
    return out;
}

// The multicast group and every broadcast address of the interfaces in scope.
void SendInquiryDatagram(QUdpSocket& socket, const FenxSettings& settings, const Bytes& datagram)
{
    const auto* data = reinterpret_cast<const char*>(datagram.data());
    const auto size = static_cast<qint64>(datagram.size());
    const QHostAddress group(QString::fromStdString(settings.multicastGroup));
    // Names that are unknown, or interfaces that are down, are passed over in silence; with no
    // names listed nothing is sent.
    for (const std::string& name : settings.interfaces) {
        const QNetworkInterface iface = QNetworkInterface::interfaceFromName(QString::fromStdString(name));
        if (!iface.isValid() || !(iface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            QHostAddress broadcast = entry.broadcast();
            if (broadcast.isNull()) // the loopback interface names none
                broadcast = QHostAddress(ip.toIPv4Address() | ~entry.netmask().toIPv4Address());
            socket.writeDatagram(data, size, broadcast, settings.port);
            if (!group.isNull()) {
                // Chooses the interface the group datagram leaves by, so it has to be set again
                // before each such send.
                socket.setMulticastInterface(iface);
                socket.writeDatagram(data, size, group, settings.port);
            }
        }
    }
}

// Owns the socket and the timer, and belongs to the thread that constructs it, the LayerThread.
// Its methods run there only; other threads reach it through a queued Inquire. Q_OBJECT in a
// source file is why Fenx.moc is included at the end.
class Engine : public QObject
{
    Q_OBJECT

public:
    Engine(const FenxSettings& settings) : m_settings(settings) {}

    bool Open()
    {
        m_socket = new QUdpSocket(this);
        // Port 0 lets the system choose a free port. Reports come back to it, because the
        // inquiries are sent from this same socket.
        if (!m_socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0))
            return false;
        // Lets a listener on this same host hear the group's inquiries too.
        m_socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
        connect(m_socket, &QUdpSocket::readyRead, this, &Engine::Read);
        // With a period of 0 or less only the inquiry at the start and those of FENX_SendInquiry
        // are sent.
        if (m_settings.inquiryPeriodMs > 0) {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, &Engine::Inquire);
            timer->start(m_settings.inquiryPeriodMs);
        }
        return true;
    }

    // Invoked by name from other threads: the queued call then carries no data of ours.
    Q_INVOKABLE void Inquire()
    {
        const RequestId id = NewRequestId();
        {
            Layer& layer = L();
            std::lock_guard<std::mutex> lock(layer.mutex);
            // Remembered so that Read can match reports to it. The seventeenth id pushes out the
            // first, and late answers to that one are then dropped. The lock ends before the
            // sending, which needs no shared state.
            layer.inquiries.push_back(id);
            while (layer.inquiries.size() > kRecentInquiries)
                layer.inquiries.pop_front();
        }
        SendInquiryDatagram(*m_socket, m_settings, EncodeInquiry(id));
    }

private:
    void Read()
    {
        // Empties the queue, as readyRead may not be signalled again while datagrams are left
        // unread.
        while (m_socket->hasPendingDatagrams()) {
            // One byte more than allowed: a longer datagram is cut to the buffer, so it shows up
            // as kMaxDatagram + 1 bytes and is dropped, not decoded in part.
            std::uint8_t buffer[kMaxDatagram + 1];
            QHostAddress sender;
            const qint64 size = m_socket->readDatagram(reinterpret_cast<char*>(buffer), sizeof buffer, &sender);
            if (size <= 0 || static_cast<std::size_t>(size) > kMaxDatagram)
                continue;
            Report report;
            if (!DecodeReport(buffer, static_cast<std::size_t>(size), report))
                continue;
            FENX_DEVICE_CALLBACK callback = nullptr;
            void* userData = nullptr;
            {
                Layer& layer = L();
                std::lock_guard<std::mutex> lock(layer.mutex);
                if (std::find(layer.inquiries.begin(), layer.inquiries.end(), report.inquiry) == layer.inquiries.end())
                    continue; // answers nothing we asked
                // A device speaks for its own address only.
                bool ok = false;
                const quint32 from = sender.toIPv4Address(&ok);
                // The address stored for later requests is thus the one the report really came
                // from.
                if (!ok || from != QHostAddress(QString::fromStdString(report.device.ipv4)).toIPv4Address())
                    continue;
                Remember(layer, report);
                // Copied under the lock but called after it, so the callback may itself use
                // functions that take the mutex. It must not call FENX_Stop, which waits for this
                // very thread to end.
                callback = layer.callback;
                userData = layer.userData;
            }
            if (callback != nullptr) {
                // Lives only for the length of the call: a callback that needs the report later
                // has to copy it.
                const FenxDeviceReport out = ToReport(report);
                callback(&out, userData);
            }
        }
    }

    // The caller holds layer.mutex.
    static void Remember(Layer& layer, const Report& report)
    {
        const Identity& d = report.device;
        // Result 3 takes the device out of the table; the callback is still told of the report.
        if (report.result == 3) {
            layer.bySerial.erase(d.serial);
            return;
        }
        // A full table takes no new serial numbers but goes on updating those it has.
        if (layer.bySerial.size() >= kKnownDevices && layer.bySerial.count(d.serial) == 0)
            return;
        // A MAC address names one device: an older entry with it goes.
        for (auto it = layer.bySerial.begin(); it != layer.bySerial.end();) {
            // If serial A was known by a MAC address and B now reports the same one, A goes, so a
            // lookup by MAC has one match at most. erase returns the next entry, hence no step
            // forward in that branch.
            if (it->second.mac == d.mac && it->first != d.serial)
                it = layer.bySerial.erase(it);
            else
                ++it;
        }
        layer.bySerial[d.serial] = KnownDevice{d.serial, d.mac, d.ipv4, report.nonce};
    }

    FenxSettings m_settings;
    QUdpSocket* m_socket = nullptr;
};

// Runs one Engine from start to stop. The promise carries the result of Open back to
// FENX_Start_V30, which waits for it.
class LayerThread : public QThread
{
public:
    LayerThread(const FenxSettings& settings, std::promise<bool> ready)
        : m_settings(settings), m_ready(std::move(ready))
    {}

protected:
    void run() override
    {
        // Made here and not in the constructor, so that it belongs to this thread and its signals
        // and queued calls are handled by exec below.
        Engine engine(m_settings);
        const bool open = engine.Open();
        if (open) {
            Layer& layer = L();
            std::lock_guard<std::mutex> lock(layer.mutex);
            // Published before the promise is set, so FENX_SendInquiry finds the engine as soon as
            // the start has returned.
            layer.engine = &engine;
        }
        // Set on success and failure alike; without it the starting thread would wait forever. The
        // lock is already released here.
        m_ready.set_value(open);
        if (!open)
            return;
        engine.Inquire();
        exec();
        Layer& layer = L();
        std::lock_guard<std::mutex> lock(layer.mutex);
        // Cleared under the lock while the engine still exists; it is destroyed only after this,
        // so a caller holding the mutex never sees a dead pointer.
        layer.engine = nullptr;
    }

private:
    FenxSettings m_settings;
    std::promise<bool> m_ready;
};

// A text of at most width - 1 bytes, terminated inside its field.
bool BlockText(const char* field, std::size_t width, std::string& out)
{
    // The search stays inside the field, so a field without a terminator is refused and nothing
    // after it is read.
    const void* end = std::memchr(field, 0, width);
    if (end == nullptr)
        return false;
    out.assign(field, static_cast<const char*>(end));
    return true;
}

bool Lookup(bool byMac, const std::string& key, Target& target, FenxSettings& settings)
{
    Layer& layer = L();
    std::lock_guard<std::mutex> lock(layer.mutex);
    settings = layer.settings;
    // Walks all entries, because the map is ordered by serial number and the key may be a MAC
    // address. The comparison is exact, so the key must be spelled as the device reported it.
    for (const auto& entry : layer.bySerial) {
        const KnownDevice& d = entry.second;
        if ((byMac ? d.mac : d.serial) == key) {
            target.address = QHostAddress(QString::fromStdString(d.address));
            target.serial = d.serial;
            target.nonce = d.nonce;
            return true;
        }
    }
    return false;
}

// Sends a request to the device reported under `name` (its MAC address or
// serial number), tagged with the key of the secret and the device's nonce,
// and waits for the reply that answers it.
int Request(bool byMac, const std::string& name, const char* secret, std::uint8_t replyType,
            const std::function<Bytes(const RequestId&, const Key&, const Nonce&)>& encode)
{
    Target target;
    FenxSettings settings;
    if (!Lookup(byMac, name, target, settings))
        return FENX_UNKNOWN;
    const RequestId id = NewRequestId();
    // The key is bound to the serial number from the table, even when the device was named by its
    // MAC address.
    const Key key = DeriveKey(secret, target.serial);
    const Bytes request = encode(id, key, target.nonce);
    QUdpSocket socket;
    // An empty request means that the encoder could not build one.
    if (request.empty() || !socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return FENX_UNKNOWN;
    socket.writeDatagram(reinterpret_cast<const char*>(request.data()), static_cast<qint64>(request.size()),
                         target.address, settings.port);
    QElapsedTimer clock;
    clock.start();
    while (true) {
        // The time left is worked out anew in each round, so stray datagrams cannot stretch the
        // wait: with 3000 ms allowed and one arriving at 1000, 2000 remain. The request is sent
        // once and not repeated.
        const qint64 left = settings.requestTimeoutMs - clock.elapsed();
        if (left <= 0 || (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(static_cast<int>(left))))
            return FENX_TIMEOUT;
        while (socket.hasPendingDatagrams()) {
            std::uint8_t buffer[kMaxDatagram + 1];
            QHostAddress sender;
            const qint64 size = socket.readDatagram(reinterpret_cast<char*>(buffer), sizeof buffer, &sender);
            Reply reply;
            // Datagrams from another address, of another type or for another request are skipped,
            // and the wait goes on.
            if (size <= 0 || sender.toIPv4Address() != target.address.toIPv4Address() ||
                !DecodeReply(buffer, static_cast<std::size_t>(size), replyType, reply) || reply.id != id)
                continue;
            {
                Layer& layer = L();
                std::lock_guard<std::mutex> lock(layer.mutex);
                // Looked up again, since the entry may have gone while the lock was not held. The
                // next nonce is kept whatever the result; target.nonce stays the old one, which
                // the reply is verified against.
                auto known = layer.bySerial.find(target.serial);
                if (known != layer.bySerial.end())
                    known->second.nonce = reply.next;
            }
            if (reply.result != 1)
                return FENX_REFUSED;
            // Success only from the device that knows the secret.
            return VerifyReply(buffer, static_cast<std::size_t>(size), key, target.nonce) ? FENX_OK : FENX_REFUSED;
        }
    }
}

} // namespace

FenxSettings FENX_DefaultSettings()
{
    FenxSettings settings;
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("ORKA6300_DISCOVERY_PORT", &ok);
    // The range is tested before the cast, which would turn 70000 into 4464. A value out of range
    // or not a number leaves the built-in port.
    if (ok && port > 0 && port <= 65535)
        settings.port = static_cast<std::uint16_t>(port);
    return settings;
}

// A running engine works with the copy it was started with, so new settings reach the inquiries at
// the next start, while requests read them each time.
void FENX_SetSettings(const FenxSettings& settings)
{
    Layer& layer = L();
    std::lock_guard<std::mutex> lock(layer.mutex);
    layer.settings = settings;
}

FenxSettings FENX_GetSettings()
{
    Layer& layer = L();
    std::lock_guard<std::mutex> lock(layer.mutex);
    return layer.settings;
}

// When already started, this only replaces the callback and its user data and returns FENX_OK. The
// middle parameter is not used.
int FENX_Start_V30(FENX_DEVICE_CALLBACK callback, int, void* userData)
{
    Layer& layer = L();
    std::lock_guard<std::mutex> startStop(layer.startStop);
    FenxSettings settings;
    {
        std::lock_guard<std::mutex> lock(layer.mutex);
        layer.callback = callback;
        layer.userData = userData;
        if (layer.thread != nullptr)
            return FENX_OK;
        settings = layer.settings;
    }
    std::promise<bool> ready;
    // Taken before the promise is moved into the thread object.
    std::future<bool> opened = ready.get_future();
    auto* thread = new LayerThread(settings, std::move(ready));
    thread->start();
    // Waits for the thread to open its socket. mutex is not held here, because run takes it to
    // publish the engine.
    if (!opened.get()) {
        thread->wait();
        delete thread;
        return FENX_REFUSED;
    }
    std::lock_guard<std::mutex> lock(layer.mutex);
    layer.thread = thread;
    return FENX_OK;
}

int FENX_Stop()
{
    Layer& layer = L();
    std::lock_guard<std::mutex> startStop(layer.startStop);
    QThread* thread = nullptr;
    {
        // The pointer is taken out under the lock and the lock released before the wait, since the
        // thread needs the mutex to finish. startStop stays held, so no start can come in between.
        std::lock_guard<std::mutex> lock(layer.mutex);
        thread = layer.thread;
        layer.thread = nullptr;
    }
    if (thread == nullptr)
        return FENX_NOT_STARTED;
    thread->quit();
    thread->wait(); // the last callback has returned
    delete thread;
    std::lock_guard<std::mutex> lock(layer.mutex);
    layer.callback = nullptr;
    layer.userData = nullptr;
    // Forgets the devices as well: until a new start and a new report, requests return
    // FENX_UNKNOWN. The settings are kept.
    layer.inquiries.clear();
    layer.bySerial.clear();
    return FENX_OK;
}

int FENX_SendInquiry()
{
    Layer& layer = L();
    std::lock_guard<std::mutex> lock(layer.mutex);
    if (layer.engine == nullptr)
        return FENX_NOT_STARTED;
    Engine* engine = layer.engine;
    // Queued, because the socket may be used only on the engine's thread; FENX_OK means that the
    // inquiry was queued, not sent. Holding the mutex keeps the engine alive during the call.
    QMetaObject::invokeMethod(engine, "Inquire", Qt::QueuedConnection);
    return FENX_OK;
}

int FENX_ModifyDeviceNetParam(const char* macAddress, const char* password, const DeviceNetParamBlock* block)
{
    if (macAddress == nullptr || password == nullptr || block == nullptr)
        return FENX_UNKNOWN;
    ModifyRequest request;
    request.mac = macAddress;
    // The address and mask are required, while the gateway may be empty. Everything is checked
    // before the network is touched.
    if (!BlockText(block->ipv4Address, sizeof block->ipv4Address, request.params.ipv4) ||
        !BlockText(block->subnetMask, sizeof block->subnetMask, request.params.mask) ||
        !BlockText(block->gateway, sizeof block->gateway, request.params.gateway) || !IsIpv4(request.params.ipv4) ||
        !IsIpv4(request.params.mask) || (!request.params.gateway.empty() && !IsIpv4(request.params.gateway)) ||
        block->port == 0)
        return FENX_UNKNOWN;
    request.params.port = block->port;
    return Request(true, request.mac, password, TypeModifyReply,
                   [&request](const RequestId& id, const Key& key, const Nonce& nonce) {
                       // The id exists only once Request has made it, so it is filled in here.
                       // Capturing by reference holds because Request calls this before it
                       // returns.
                       request.id = id;
                       return EncodeModifyRequest(request, key, nonce);
                   });
}

int FENX_ResetDefaultPasswd(const char* serialNo, const char* code)
{
    if (serialNo == nullptr || code == nullptr)
        return FENX_UNKNOWN;
    ResetRequest request;
    request.serial = serialNo;
    // Finds the device by its serial number; the code takes the place of the password as the
    // secret the key is derived from.
    return Request(false, request.serial, code, TypeResetReply,
                   [&request](const RequestId& id, const Key& key, const Nonce& nonce) {
                       request.id = id;
                       return EncodeResetRequest(request, key, nonce);
                   });
}

#include "Fenx.moc"
