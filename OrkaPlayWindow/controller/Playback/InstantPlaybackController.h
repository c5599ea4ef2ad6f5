#pragma once

// Instant playback: a camera's recordings of a span replayed inside its
// play window. The controller first searches the span's record files and
// tags (label files), then binds the record files and plays them from
// their start. The tags stay with the label search for the tag actions and
// the tag editor. Both search controllers are the controller's children.
//
// The playback right is checked before anything is searched; a refused or
// failed search changes no play state and is not retried.

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

#include "OrkaPlayWindow/controller/Playback/CameraPlaybackController.h"

namespace OrkaPlayWindow {

class CSearchPlaybackCameraFileController;
class CSearchPlaybackLabelFileController;

class CBaseCameraWithSearchController : public CBaseCameraPlaybackController
{
    Q_OBJECT

public:
    explicit CBaseCameraWithSearchController(QWidget* parent);

    // The camera playback's reset, then both searches cleared.
    void ResetPlayback() override;

    // Kept by guarded pointers; anything but the matching controller is ignored.
    void SetRecordSearchController(QObject* controller);
    void SetLabelSearchController(QObject* controller);
    CSearchPlaybackCameraFileController* GetRecordSearchController() const { return m_pRecordSearch; }
    CSearchPlaybackLabelFileController* GetLabelSearchController() const { return m_pLabelSearch; }

protected:
    // ClearSearch of the label, then of the record search, each when present.
    void ClearSearches();

    QPointer<CSearchPlaybackCameraFileController> m_pRecordSearch;
    QPointer<CSearchPlaybackLabelFileController> m_pLabelSearch;
};

class CInstantPlaybackController : public CBaseCameraWithSearchController
{
    Q_OBJECT

public:
    CInstantPlaybackController(CPlaybackMenuManager* menu, QWidget* parent);
    ~CInstantPlaybackController() override;

    bool StartInstantPlayback(QWidget* display, orka6300::ICamera* camera, std::int64_t begin, std::int64_t end);
    // Stops what plays, resets, and searches the span's record files, then
    // (once that search is accepted) its tags.
    bool SearchAndPlay(orka6300::ICamera* camera, std::int64_t begin, std::int64_t end, int fileType, int lockedType,
                       bool flag, const std::string& text);
    void StopAndReset();
    void InterruptSearch();
    bool IsSearching() const;
    bool GetRecordFiles(std::vector<PlaybackLogical::CPlaybackFile*>& files);
    bool GetLabelFiles(std::vector<PlaybackLogical::CPlaybackFile*>& files);

    // Interrupts and clears both searches, then the camera playback's reset.
    void ResetPlayback() override;

signals:
    void SignalSearchCameraFileFailed();
    void SignalSignalStartPlaybackFailed();
    void SignalSearchLabelFileComplete();
    void SignalInsertLabelFile(uint uIndex);
    void SignalDeleteLabelFile(uint uIndex);

private slots:
    void OnSearchCameraFileComplete();
};

} // namespace OrkaPlayWindow
