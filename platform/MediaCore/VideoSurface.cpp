#include "MediaCore/VideoSurface.h"

#include "Base/PostedQueue.h"
#include "MediaCore/Decoders.h"
#include "MediaCore/MediaError.h"
#include "zut/zut.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>

namespace MediaCore {

class CSurfacePainter;

struct SurfaceState
{
    long port = 0;
    mutable std::mutex mutex;
    QImage raw;        // the last picture, when presented as an image
    CVideoFrame frame; // or as decoded (one of the two is null)
    int64_t stamp = 0;
    bool fresh = false; // the last picture is not painted yet
    // What the last paint of a frame converted it for (device pixels).
    QSize paintSize;
    // The frame converted by the engine thread for a size and region: right
    // after decoding its pixels are still in that core's caches, and the GUI
    // thread then only draws it. Made only when the picture before it was
    // painted, so that at most one is made for nothing between two paints.
    QImage ready;
    CVideoFrame readyFrame;
    QSize readySize;
    QRectF readyRegion;
    std::mutex scalerMutex; // the engine thread's converter (one engine thread at a time)
    CFrameScaler scaler;
    QRectF region; // fractions; null: whole picture
    bool display = true;
    DrawFun drawFun = nullptr;
    long drawUser = 0;
    CSurfacePainter* painter = nullptr; // GUI thread object; guarded by mutex
    WindowHandle window = 0;
    bool updatePending = false;
    std::atomic<long long> presented{0};
    std::atomic<long long> painted{0};
};

namespace {

std::atomic<void (*)(int64_t)> g_paintHook{nullptr};

// Marks the surface for a repaint; call with the state's lock held. The GUI
// thread's ticker picks it up: no call crosses threads through Qt's queue.
void RequestRepaint(SurfaceState& state) { state.updatePending = true; }

// A frame is converted to the widget's size when the widget is smaller than
// the part shown, else at the part's own size (an empty size), and the painter scales it.
QSize ConvertedSize(const CVideoFrame& frame, QSize size, const QRectF& region)
{
    const QSizeF part = region.isNull() ? QSizeF(frame.Width(), frame.Height())
                                        : QSizeF(region.width() * frame.Width(), region.height() * frame.Height());
    return size.width() <= part.width() && size.height() <= part.height() ? size : QSize();
}

bool OnGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

// Lives on the GUI thread and paints the state's picture in the widget's
// paint events.
class CSurfacePainter : public QObject
{
public:
    CSurfacePainter(QWidget* widget, std::shared_ptr<SurfaceState> state);
    ~CSurfacePainter() override;
    void RepaintIfDue()
    {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            if (!m_state->updatePending)
                return;
            m_state->updatePending = false;
        }
        if (m_widget)
            m_widget->update();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object != m_widget || event->type() != QEvent::Paint)
            return false;
        // Painted under the lock: the engine thread may free the picture as
        // soon as it has a newer one. A frame is held by its own reference.
        std::unique_lock<std::mutex> lock(m_state->mutex);
        const QImage& picture = m_state->raw;
        const CVideoFrame frame = m_state->frame;
        const QRectF region = m_state->region;
        const bool display = m_state->display;
        const int64_t stamp = m_state->stamp;
        m_state->fresh = false;
        QPainter painter(m_widget);
        const QRect target = m_widget->rect();
        if (!display || (picture.isNull() && frame.IsNull())) {
            lock.unlock();
            m_shownFrame = CVideoFrame();
            m_shown = QImage();
            painter.fillRect(target, Qt::black);
            return true;
        }
        if (!frame.IsNull()) {
            lock.unlock();
            DrawFrame(painter, frame, region);
            lock.lock();
        } else {
            m_shownFrame = CVideoFrame();
            const QRectF source = region.isNull()
                                      ? QRectF(picture.rect())
                                      : QRectF(region.left() * picture.width(), region.top() * picture.height(),
                                               region.width() * picture.width(), region.height() * picture.height());
            painter.drawImage(QRectF(target), picture, source);
        }
        const DrawFun drawFun = m_state->drawFun;
        const long drawUser = m_state->drawUser;
        const long port = m_state->port;
        lock.unlock();
        // Outside the lock: the callback may ask the engine for the picture's size.
        if (drawFun != nullptr)
            drawFun(port, &painter, drawUser);
        painter.end();
        ++m_state->painted;
        if (auto hook = g_paintHook.load())
            hook(stamp);
        return true;
    }

private:
    // Converted once for each frame, size and region: a repaint for the
    // overlay alone draws the same picture again without converting it. A
    // widget smaller than the picture gets it converted at its own size; a
    // larger one, the picture at the picture's size, scaled by the painter.
    void DrawFrame(QPainter& painter, const CVideoFrame& frame, const QRectF& region)
    {
        const qreal ratio = m_widget->devicePixelRatioF();
        const QSize size = (QSizeF(m_widget->size()) * ratio).toSize();
        if (frame != m_shownFrame || size != m_shownFor || region != m_shownRegion) {
            QImage ready;
            {
                std::lock_guard<std::mutex> lock(m_state->mutex);
                m_state->paintSize = size;
                if (m_state->readyFrame == frame && m_state->readySize == size && m_state->readyRegion == region)
                    ready = m_state->ready;
            }
            m_shown = QImage(); // its pixels are reused
            m_shown = !ready.isNull() ? ready : m_scaler.Scale(frame, ConvertedSize(frame, size, region), region);
            m_shownFrame = frame;
            m_shownFor = size;
            m_shownRegion = region;
        }
        painter.drawImage(QRectF(m_widget->rect()), m_shown, QRectF(m_shown.rect()));
    }

    QPointer<QWidget> m_widget;
    // The widget's own setting, given back when the pictures stop: it
    // paints its background again instead of leaving the last one there.
    bool m_widgetOpaque = false;
    std::shared_ptr<SurfaceState> m_state;
    // GUI thread only.
    CFrameScaler m_scaler;
    CVideoFrame m_shownFrame;
    QSize m_shownFor;
    QRectF m_shownRegion;
    QImage m_shown;
};

namespace {

// One timer on the GUI thread looks at every bound surface a few hundred
// times a second and asks Qt to repaint those with a new picture.
class CRepaintTicker : public QObject
{
public:
    static CRepaintTicker& Instance()
    {
        static QPointer<CRepaintTicker> ticker;
        if (!ticker)
            ticker = new CRepaintTicker(QCoreApplication::instance());
        return *ticker;
    }
    void Add(CSurfacePainter* painter)
    {
        m_painters.push_back(painter);
        if (!m_timer.isActive())
            m_timer.start();
    }
    void Remove(CSurfacePainter* painter)
    {
        m_painters.erase(std::remove(m_painters.begin(), m_painters.end(), painter), m_painters.end());
        if (m_painters.empty())
            m_timer.stop();
    }

private:
    explicit CRepaintTicker(QObject* parent) : QObject(parent)
    {
        m_timer.setInterval(4);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            for (CSurfacePainter* p : m_painters)
                p->RepaintIfDue();
        });
    }
    QTimer m_timer;
    std::vector<CSurfacePainter*> m_painters;
};

} // namespace

CSurfacePainter::CSurfacePainter(QWidget* widget, std::shared_ptr<SurfaceState> state)
    : m_widget(widget), m_widgetOpaque(widget->testAttribute(Qt::WA_OpaquePaintEvent)), m_state(std::move(state))
{
    m_widget->setAttribute(Qt::WA_OpaquePaintEvent);
    m_widget->installEventFilter(this);
    m_widget->update();
    CRepaintTicker::Instance().Add(this);
}

CSurfacePainter::~CSurfacePainter()
{
    CRepaintTicker::Instance().Remove(this);
    if (m_widget) {
        m_widget->removeEventFilter(this);
        m_widget->setAttribute(Qt::WA_OpaquePaintEvent, m_widgetOpaque);
        m_widget->update();
    }
}

namespace {

// Makes the painter of a surface bound to the window, on the GUI thread;
// false when there is no such window.
bool Attach(const std::shared_ptr<SurfaceState>& state, WindowHandle window)
{
    QWidget* widget = QWidget::find(static_cast<WId>(window));
    if (!widget)
        return false;
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->window != window || state->painter)
        return true; // unbound or bound again meanwhile
    state->painter = new CSurfacePainter(widget, state);
    return true;
}

// Surfaces bound on another thread wait here for the GUI thread, which a
// posted call that carries nothing wakes.
Base::CPostedQueue<std::pair<std::weak_ptr<SurfaceState>, WindowHandle>> g_toAttach;

void AttachWaiting()
{
    for (const auto& entry : g_toAttach.TakeAll())
        if (const std::shared_ptr<SurfaceState> state = entry.first.lock())
            Attach(state, entry.second);
}

} // namespace

CVideoSurface::CVideoSurface(long port) : m_state(std::make_shared<SurfaceState>()) { m_state->port = port; }

CVideoSurface::~CVideoSurface() { Unbind(); }

bool CVideoSurface::Bind(WindowHandle window)
{
    Unbind();
    if (window == 0)
        return true;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return Fail(kErrParameter);
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->window = window;
    }
    if (OnGuiThread()) {
        if (!Attach(m_state, window)) {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->window = 0;
            return Fail(kErrParameter);
        }
        return true;
    }
    // A drain posted for each bind, not only for the first that waits: a drain
    // lost with its application object (shut-down, tests one after another)
    // would keep every later one waiting. A drain after it finds nothing.
    g_toAttach.Push({m_state, window});
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { AttachWaiting(); }, Qt::QueuedConnection);
    return true;
}

void CVideoSurface::Unbind()
{
    CSurfacePainter* painter = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        painter = m_state->painter;
        m_state->painter = nullptr;
        m_state->window = 0;
        m_state->updatePending = false;
        m_state->paintSize = QSize();
    }
    if (!painter)
        return;
    if (OnGuiThread())
        delete painter;
    else
        painter->deleteLater();
}

WindowHandle CVideoSurface::Window() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->window;
}

void CVideoSurface::Present(const QImage& picture, int64_t stampNs)
{
    ++m_state->presented;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->raw = picture;
    m_state->frame = CVideoFrame();
    m_state->stamp = stampNs;
    m_state->fresh = true;
    RequestRepaint(*m_state);
}

void CVideoSurface::Present(const CVideoFrame& frame, int64_t stampNs)
{
    ++m_state->presented;
    CVideoFrame replaced; // released outside the lock
    QImage dropped;
    bool convert = false;
    QSize size;
    QRectF region;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        convert = !m_state->fresh && m_state->painter != nullptr && m_state->display && m_state->paintSize.isValid();
        replaced = std::move(m_state->frame);
        m_state->frame = frame;
        m_state->raw = QImage();
        m_state->stamp = stampNs;
        m_state->fresh = true;
        dropped = std::move(m_state->ready);
        m_state->ready = QImage();
        m_state->readyFrame = CVideoFrame();
        size = m_state->paintSize;
        region = m_state->region;
        RequestRepaint(*m_state);
    }
    dropped = QImage();
    if (!convert)
        return;
    QImage image;
    {
        std::lock_guard<std::mutex> scaling(m_state->scalerMutex);
        image = m_state->scaler.Scale(frame, ConvertedSize(frame, size, region), region);
    }
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->frame == frame) {
        m_state->ready = std::move(image);
        m_state->readyFrame = frame;
        m_state->readySize = size;
        m_state->readyRegion = region;
    }
}

void CVideoSurface::SetDrawFun(DrawFun fun, long user)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->drawFun = fun;
    m_state->drawUser = user;
}

bool CVideoSurface::SetDisplayRegion(float left, float top, float right, float bottom)
{
    auto clamp = [](float v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : static_cast<double>(v)); };
    QRectF region;
    const bool whole = (left == -1 && top == -1 && right == -1 && bottom == -1);
    if (!whole) {
        const QRectF r(QPointF(clamp(left), clamp(top)), QPointF(clamp(right), clamp(bottom)));
        if (r.width() > 0 && r.height() > 0 && r != QRectF(0, 0, 1, 1))
            region = r;
    }
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->region = region;
    }
    Refresh();
    return true;
}

void CVideoSurface::Display(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->display = on;
    }
    Refresh();
}

bool CVideoSurface::IsDisplay() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->display;
}

bool CVideoSurface::Refresh()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    RequestRepaint(*m_state);
    return !m_state->raw.isNull() || !m_state->frame.IsNull();
}

QImage CVideoSurface::LastPicture() const
{
    CVideoFrame frame;
    {
        // A copy of its own: the engine thread drops the shared one at the next picture.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->frame.IsNull())
            return m_state->raw.copy();
        frame = m_state->frame;
    }
    // Converted outside the lock: the frame's reference keeps its pixels.
    return frame.ToImage();
}

bool CVideoSurface::LastPictureSize(unsigned int& width, unsigned int& height) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->frame.IsNull()) {
        width = static_cast<unsigned int>(m_state->frame.Width());
        height = static_cast<unsigned int>(m_state->frame.Height());
        return true;
    }
    if (m_state->raw.isNull())
        return false;
    width = static_cast<unsigned int>(m_state->raw.width());
    height = static_cast<unsigned int>(m_state->raw.height());
    return true;
}

void CVideoSurface::Clear()
{
    QImage dropped; // released outside the lock
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->raw = QImage();
        m_state->frame = CVideoFrame();
        dropped = std::move(m_state->ready);
        m_state->ready = QImage();
        m_state->readyFrame = CVideoFrame();
    }
    Refresh();
}

long long CVideoSurface::Presented() const { return m_state->presented; }

long long CVideoSurface::Painted() const { return m_state->painted; }

void CVideoSurface::SetPaintHook(void (*hook)(int64_t)) { g_paintHook = hook; }

int64_t SteadyStampNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool SaveJpeg(const QImage& picture, const std::string& path)
{
    if (picture.isNull())
        return Fail(kErrNoPicture);
    const QString file = QString::fromLocal8Bit(path.c_str());
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Encoded first, then written whole or not at all: a refused write
    // leaves no empty or cut picture.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPG", 90))
        return Fail(kErrWriteFile);
    if (ZUT_WriteFileWhole(path.c_str(), bytes.constData(), std::size_t(bytes.size()), ZUT_MODE_OF_FILE) != 0) {
        const int error = ZUT_GetLastError();
        return Fail(error == ENOSPC || error == EDQUOT ? kErrDiskFull : kErrWriteFile);
    }
    return true;
}

} // namespace MediaCore
