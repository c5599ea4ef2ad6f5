/*
 * Keeps one process-wide record of engine calls and of the failures asked for, and supplies the
 * engines' sound output. An engine function reports itself on entry, which logs the call and may
 * use up one planned failure. The log, failures, folders and free-space limit share one mutex,
 * while the counting switch and sample count are atomics outside it. Sound goes either to a
 * counter or to a Qt device living on its own thread, reached through queued calls.
 */
#include "MediaCore/EngineControl.h"

#include "Base/Error.h"
#include "Base/PostedQueue.h"
#include "MediaCore/SoundSink.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QIODevice>
#include <QThread>

#include <atomic>
#include <map>
#include <mutex>

namespace MediaCore {
namespace Control {

namespace {

// `count` is how many calls are still to fail; `kind` and `code` become the last error of each of
// them.
struct Pending
{
    int count = 0;
    int kind = 0;
    int code = 0;
};

constexpr unsigned long long kDefaultMinFree = 64ULL * 1024 * 1024;

// The mutex guards every other field. It isn't recursive, so no function may call another one here
// while holding it.
struct State
{
    std::mutex mutex;
    std::map<std::string, std::vector<Call>> calls;
    std::map<std::pair<std::string, std::string>, Pending> failures;
    std::string videoFolder;
    std::string pictureFolder;
    unsigned long long minFree = kDefaultMinFree;
};

State& TheState()
{
    // Built on first use, which C++ makes safe between threads, so it also serves calls made
    // during static initialisation.
    static State state;
    return state;
}

// Atomic so that a sink can count on a sound thread without taking the state's mutex.
std::atomic<bool> g_countingSink{false};
std::atomic<long long> g_samples{0};

class CCountingSink : public ISoundSink
{
public:
    // Counts frames, not single values: 1024 stereo frames add 1024.
    void Write(const int16_t*, int frames) override { g_samples += frames; }
    void SetVolume(unsigned short) override {}
};

// Qt's output device on a thread of its own with an event loop, the thread
// QAudioOutput is used on. Every call reaches it by name; the samples wait in
// a locked buffer that one posted call writes out.
class CQtOutput : public QObject
{
    Q_OBJECT

public:
    // The audio output is a child of this object, so moveToThread takes it along.
    CQtOutput(const QAudioDeviceInfo& device, const QAudioFormat& format)
        : m_output(new QAudioOutput(device, format, this))
    {}

    // On any thread.
    void Queue(const char* samples, int bytes)
    {
        // QByteArray copies the samples, so the caller may reuse its buffer at once.
        if (m_pending.Push(QByteArray(samples, bytes)))
            QMetaObject::invokeMethod(this, "WriteOut", Qt::QueuedConnection);
    }

    // On the output's thread.
    Q_INVOKABLE void Start() { m_io = m_output->start(); }
    // Runs on the output's thread, where the device was started. m_io belongs to the output and
    // dangles once that is deleted; with both pointers null, a later SetVolume or WriteOut does
    // nothing.
    Q_INVOKABLE void Close()
    {
        m_output->stop();
        delete m_output;
        m_output = nullptr;
        m_io = nullptr;
    }
    Q_INVOKABLE void SetVolume(double volume)
    {
        if (m_output != nullptr)
            m_output->setVolume(volume);
    }
    Q_INVOKABLE void WriteOut()
    {
        // All that waits in one write.
        QByteArray data;
        for (const QByteArray& samples : m_pending.TakeAll())
            data.append(samples);
        if (m_io != nullptr)
            m_io->write(data);
    }

private:
    QAudioOutput* m_output;
    QIODevice* m_io = nullptr;
    Base::CPostedQueue<QByteArray> m_pending;
};

class CQtSink : public ISoundSink
{
public:
    CQtSink(const QAudioDeviceInfo& device, const QAudioFormat& format)
        : m_output(new CQtOutput(device, format)), m_channels(format.channelCount())
    {
        // The thread has to run and own the object before the blocking call, which would otherwise
        // wait for ever. Once the constructor returns, Start has run.
        m_thread.start();
        m_output->moveToThread(&m_thread);
        QMetaObject::invokeMethod(m_output, "Start", Qt::BlockingQueuedConnection);
    }
    ~CQtSink() override
    {
        // Blocks until the device is gone, while the event loop still runs; after quit() nobody
        // would carry out the call.
        QMetaObject::invokeMethod(m_output, "Close", Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        // Its thread has ended: nothing of it runs any more.
        delete m_output;
    }
    void Write(const int16_t* samples, int frames) override
    {
        // Bytes from frames: 1024 stereo frames are 1024 * 2 * 2 = 4096.
        m_output->Queue(reinterpret_cast<const char*>(samples),
                        frames * static_cast<int>(sizeof(int16_t)) * m_channels);
    }
    void SetVolume(unsigned short volume) override
    {
        // Maps 0 to 65535 onto Qt's 0.0 to 1.0.
        QMetaObject::invokeMethod(m_output, "SetVolume", Qt::QueuedConnection, Q_ARG(double, volume / 65535.0));
    }

private:
    QThread m_thread;
    CQtOutput* const m_output;
    const int m_channels;
};

} // namespace

bool Enter(const char* engine, const char* function, long long arg, long long arg2, long long arg3)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Logged before the failure check, so calls made to fail show up in CallLog and CallCount too.
    s.calls[engine].push_back({function, arg, arg2, arg3});
    auto it = s.failures.find({engine, function});
    // With a count of 2, two calls return false and the third goes through; the used-up entry
    // stays with a count of 0.
    if (it == s.failures.end() || it->second.count <= 0)
        return true;
    --it->second.count;
    Base::Error::SetLastError(it->second.kind, it->second.code);
    return false;
}

void FailNext(const std::string& engine, const std::string& function, int count, int kind, int code)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Replaces what was planned for this function rather than adding to it; a count of 0 cancels
    // it.
    s.failures[{engine, function}] = {count, kind, code};
}

std::vector<Call> CallLog(const std::string& engine)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.calls.find(engine);
    // A copy, so the caller can walk through it while engines go on logging.
    return it == s.calls.end() ? std::vector<Call>() : it->second;
}

int CallCount(const std::string& engine, const std::string& function)
{
    int n = 0;
    // Takes no lock itself: CallLog does, and counting runs on its copy.
    for (const Call& c : CallLog(engine))
        n += c.function == function ? 1 : 0;
    return n;
}

void Reset()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
    s.failures.clear();
    s.videoFolder.clear();
    s.pictureFolder.clear();
    s.minFree = kDefaultMinFree;
    // A counting sink that is still open goes on adding from zero.
    g_samples = 0;
    g_countingSink = false;
}

void SetSavedPaths(const std::string& videoFolder, const std::string& pictureFolder)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.videoFolder = videoFolder;
    s.pictureFolder = pictureFolder;
}

std::string SavedVideoFolder()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.videoFolder;
}

std::string SavedPictureFolder()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.pictureFolder;
}

void SetMinFreeBytes(unsigned long long bytes)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.minFree = bytes;
}

unsigned long long MinFreeBytes()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.minFree;
}

void UseCountingSoundSink(bool on) { g_countingSink = on; }

long long SoundSamples() { return g_samples; }

std::unique_ptr<ISoundSink> CreateSoundSink(int sampleRate, int channels)
{
    // Checked first, so counting works without an application object or an audio device. The
    // choice is made on creation: switching later doesn't change sinks already made.
    if (g_countingSink)
        return std::make_unique<CCountingSink>();
    if (!QCoreApplication::instance())
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    // No nearest format is tried: the sink sends the samples unconverted, so another format would
    // play them wrongly.
    if (device.isNull() || !device.isFormatSupported(format))
        return nullptr;
    return std::make_unique<CQtSink>(device, format);
}

} // namespace Control
} // namespace MediaCore

#include "EngineControl.moc"
