#pragma once

// The live preview engine: a camera's live stream decoded and shown in the
// caller's widget (by its native window handle; the widget keeps its Qt
// updates on and the engine paints in its paint events), recorded into MP4
// files, pictures saved as JPEG, sound played.
//
// Notices (CPreviewObserver::Update, PreviewNotice) arrive on the engines'
// notice thread.
//
// A failed call returns false and leaves (kind, code) for
// Base::Error::GetLastError: kind 1 the device's refusal, kind 2 the engine's.

#include "logical/Common/PreviewNotice.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <string>

class QPainter;

namespace orka6300 {
class ICamera;
}

namespace PreviewLogical {

using StreamType = int; // 0 main stream, 1 sub stream
using WindowHandle = quintptr;
using DrawFun = void (*)(long port, QPainter* painter, long user);

struct PreviewStateInfo
{
    int state = PreviewStarted; // a PreviewNotice
    unsigned int cameraID = 0;
    std::string text;
    int value1 = 0;
    int value2 = 0;
};

class CPreviewObserver
{
public:
    virtual ~CPreviewObserver() = default;
    virtual void Update(const PreviewStateInfo& info) = 0;
};

class CBasePreview
{
public:
    CBasePreview();
    virtual ~CBasePreview();
    CBasePreview(const CBasePreview&) = delete;
    CBasePreview& operator=(const CBasePreview&) = delete;

    bool RegisterObserver(CPreviewObserver* observer);
    // No notice reaches the observer after it returns.
    bool SyncUnregisterObserver(CPreviewObserver* observer);

    bool StartPreview(WindowHandle window, StreamType type);
    bool StopPreview();
    bool IsPreview() const;
    bool SetStreamType(StreamType type);

    // Records into the video folder as "<camera id>_<start yyyymmddhhmmss>.mp4".
    bool StartRecord();
    // Returns when the file is complete (notices 3 and 4 follow).
    bool StopRecord();
    bool IsRecord() const;

    bool OpenSound();
    bool CloseSound();
    bool IsOpenSound() const;

    // The shown picture into the picture folder as JPEG.
    bool Snapshot();
    std::string GetLastSnapshotPath() const;

    // Only while previewing. The draw callback runs on the GUI thread after each paint of the window,
    // with a painter on the window (its own coordinates); pictures carry none.
    bool RegisterDrawFun(DrawFun fun, long user);
    bool SetDisplayRegion(float left, float top, float right, float bottom);
    bool RefreshPlay();
    void Display(bool on);
    bool GetPictureSize(unsigned int& width, unsigned int& height);

    struct Impl;
    Impl& GetImpl() const { return *m_impl; }

protected:
    // What to show: the device login, channel and camera id; false when
    // there is nothing to stream (the last error then tells why).
    virtual bool GetStreamSource(int& loginID, int& channel, unsigned int& cameraID) const = 0;

private:
    std::unique_ptr<Impl> m_impl;
};

class CPreviewICamera : public CBasePreview
{
public:
    CPreviewICamera();
    ~CPreviewICamera() override;

    // Binds the camera for the next start; null unbinds.
    bool SetParam(orka6300::ICamera* camera);
    orka6300::ICamera* GetPreviewCamera() const;

protected:
    bool GetStreamSource(int& loginID, int& channel, unsigned int& cameraID) const override;

private:
    std::atomic<orka6300::ICamera*> m_camera{nullptr};
};

} // namespace PreviewLogical
