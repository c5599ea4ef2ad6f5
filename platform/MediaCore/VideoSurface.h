#pragma once

// Shows an engine's pictures in the caller's widget, found by its native
// window handle. The widget keeps its Qt updates on: the surface paints the
// latest picture in the widget's paint events (scaled to the widget; a frame
// kept as decoded is converted straight to the widget's size, by the engine
// thread that presents it when the picture before it was painted, else in
// the paint, so that pictures replaced before a paint are seldom converted),
// and its child widgets paint over it as usual. Pictures arrive on an engine thread.
// The draw callback runs on the GUI thread in each paint, after the picture,
// with a painter on the widget: overlays are drawn in the window's own
// coordinates whatever the picture's size, and never reach the picture
// (snapshots and recordings carry none).

#include <QImage>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class QPainter;

namespace MediaCore {

class CVideoFrame;

using WindowHandle = quintptr;
using DrawFun = void (*)(long port, QPainter* painter, long user);

struct SurfaceState;

class CVideoSurface
{
public:
    explicit CVideoSurface(long port = 0);
    ~CVideoSurface();
    CVideoSurface(const CVideoSurface&) = delete;
    CVideoSurface& operator=(const CVideoSurface&) = delete;

    // 0 shows nothing (pictures are still decoded and counted). A handle of
    // no widget of this process is refused.
    bool Bind(WindowHandle window);
    void Unbind();
    WindowHandle Window() const;

    void Present(const QImage& picture, int64_t stampNs);
    void Present(const CVideoFrame& frame, int64_t stampNs);
    void SetDrawFun(DrawFun fun, long user);
    // Fractions of the picture; clamped to it. All -1, all 0 or an empty
    // rectangle show the whole picture.
    bool SetDisplayRegion(float left, float top, float right, float bottom);
    void Display(bool on);
    bool IsDisplay() const;
    // Paints the last picture again; false when there is none.
    bool Refresh();
    // The last picture as decoded at its full size, without the callback's drawing.
    QImage LastPicture() const;
    // The last picture's size; false when there is none.
    bool LastPictureSize(unsigned int& width, unsigned int& height) const;
    void Clear();

    long long Presented() const;
    long long Painted() const;

    // Called at the end of each paint with the picture's stamp (benchmarks).
    static void SetPaintHook(void (*hook)(int64_t stampNs));

private:
    std::shared_ptr<SurfaceState> m_state;
};

// The steady clock in ns: the stamp a picture carries from its arrival to its paint.
int64_t SteadyStampNs();

// Saves a picture as JPEG; the folder is made when missing. False (last
// error set) when it cannot be written.
bool SaveJpeg(const QImage& picture, const std::string& path);

} // namespace MediaCore
