/*
 * Turns a request for a camera's time span into running playback, in two stages joined by signals.
 * SearchAndPlay clears the former playback, checks the right and starts the searches; when the
 * record search signals completion, OnSearchCameraFileComplete binds the found files and starts
 * playing. The busy state set by StartInstantPlayback spans both stages and is dropped here on
 * each failure path. The search controllers are held by guarded pointers, tested for null before
 * use.
 */
#include "OrkaPlayWindow/controller/Playback/InstantPlaybackController.h"

#include "OrkaPlayWindow/controller/Search/SearchFileController.h"
#include "logical/Delegate/GroupInterfaces.h"

namespace OrkaPlayWindow {

// ---- CBaseCameraWithSearchController

CBaseCameraWithSearchController::CBaseCameraWithSearchController(QWidget* parent)
    : CBaseCameraPlaybackController(parent)
{}

void CBaseCameraWithSearchController::SetRecordSearchController(QObject* controller)
{
    // A failed cast gives null and replaces the controller held before, so passing a wrong object
    // detaches the search.
    m_pRecordSearch = qobject_cast<CSearchPlaybackCameraFileController*>(controller);
}

void CBaseCameraWithSearchController::SetLabelSearchController(QObject* controller)
{
    m_pLabelSearch = qobject_cast<CSearchPlaybackLabelFileController*>(controller);
}

void CBaseCameraWithSearchController::ResetPlayback()
{
    CBaseCameraPlaybackController::ResetPlayback();
    ClearSearches();
}

void CBaseCameraWithSearchController::ClearSearches()
{
    if (!m_pLabelSearch.isNull())
        m_pLabelSearch->ClearSearch();
    if (!m_pRecordSearch.isNull())
        m_pRecordSearch->ClearSearch();
}

// ---- CInstantPlaybackController

CInstantPlaybackController::CInstantPlaybackController(CPlaybackMenuManager* menu, QWidget* parent)
    : CBaseCameraWithSearchController(parent)
{
    auto* record = new CSearchPlaybackCameraFileController(this);
    SetRecordSearchController(record);
    // String-based connections are matched at run time: a renamed or retyped signal still
    // compiles, and the connection then fails with just a warning.
    connect(record, SIGNAL(SignalSearchFileFailed()), this, SIGNAL(SignalSearchCameraFileFailed()));
    connect(record, &CSearchPlaybackCameraFileController::SignalSearchFileFailed, this, [this] { SetWaiting(false); });
    connect(record, SIGNAL(SignalSearchFileComplete()), this, SLOT(OnSearchCameraFileComplete()));
    auto* label = new CSearchPlaybackLabelFileController(this);
    SetLabelSearchController(label);
    connect(label, SIGNAL(SignalSearchFileComplete()), this, SIGNAL(SignalSearchLabelFileComplete()));
    connect(label, SIGNAL(SignalInsertLabelFile(uint)), this, SIGNAL(SignalInsertLabelFile(uint)));
    connect(label, SIGNAL(SignalDeleteLabelFile(uint)), this, SIGNAL(SignalDeleteLabelFile(uint)));
    SetPlaybackMenu(menu);
}

CInstantPlaybackController::~CInstantPlaybackController()
{
    StopEngineNotices();
    // In a destructor the virtual ResetPlayback resolves to this class's version. The search
    // controllers still exist here, since QObject deletes its children later, in its own
    // destructor.
    StopAndReset();
}

bool CInstantPlaybackController::StartInstantPlayback(QWidget* display, orka6300::ICamera* camera, std::int64_t begin,
                                                      std::int64_t end)
{
    SetDisplayWnd(display);
    const bool searching = SearchAndPlay(camera, begin, end, 255, 255, false, std::string());
    SetWaiting(searching);
    return searching;
}

bool CInstantPlaybackController::SearchAndPlay(orka6300::ICamera* camera, std::int64_t begin, std::int64_t end,
                                               int fileType, int lockedType, bool flag, const std::string& text)
{
    // The former playback is stopped and reset before the right is checked, so a false return
    // leaves nothing playing rather than the old recording.
    if (IsPlaying())
        StopPlayback();
    ResetPlayback();
    if (m_pRecordSearch.isNull()) {
        // A missing search controller is also reported by signal; the two refusals below answer
        // with false alone.
        emit SignalSearchCameraFileFailed();
        return false;
    }
    // Rights are checked where the action happens: no search without the
    // playback right on the camera.
    if (camera != nullptr && !CheckPlaybackRight(camera->GetCameraInfo(), Window(), true))
        return false;
    if (!m_pRecordSearch->SearchRecordFiles(camera, begin, end, fileType,
                                            static_cast<PlaybackLogical::LockedType::Type>(lockedType), flag, text))
        return false;
    // The result is not used: playback goes ahead when the tag search is refused.
    if (!m_pLabelSearch.isNull())
        m_pLabelSearch->SearchLabelFiles(camera, begin, end, std::string());
    return true;
}

void CInstantPlaybackController::StopAndReset()
{
    StopPlayback();
    ResetPlayback();
}

void CInstantPlaybackController::InterruptSearch()
{
    if (!m_pRecordSearch.isNull())
        m_pRecordSearch->Interrupt();
    if (!m_pLabelSearch.isNull())
        m_pLabelSearch->Interrupt();
}

// True while either search runs, so a slow tag search can keep it true after the record files have
// begun to play.
bool CInstantPlaybackController::IsSearching() const
{
    return (!m_pRecordSearch.isNull() && m_pRecordSearch->IsSearching()) ||
           (!m_pLabelSearch.isNull() && m_pLabelSearch->IsSearching());
}

bool CInstantPlaybackController::GetRecordFiles(std::vector<PlaybackLogical::CPlaybackFile*>& files)
{
    return !m_pRecordSearch.isNull() && m_pRecordSearch->GetFiles(files);
}

bool CInstantPlaybackController::GetLabelFiles(std::vector<PlaybackLogical::CPlaybackFile*>& files)
{
    return !m_pLabelSearch.isNull() && m_pLabelSearch->GetFiles(files);
}

void CInstantPlaybackController::ResetPlayback()
{
    InterruptSearch();
    ClearSearches();
    // Names the camera playback's version directly, because the parent class's override would
    // clear the searches a second time.
    CBaseCameraPlaybackController::ResetPlayback();
}

void CInstantPlaybackController::OnSearchCameraFileComplete()
{
    std::vector<PlaybackLogical::CPlaybackFile*> files;
    GetRecordFiles(files);
    if (!m_pRecordSearch.isNull()) {
        auto* camera = const_cast<orka6300::ICamera*>(m_pRecordSearch->GetCamera());
        // Without a camera there is nothing to bind: the wait ends quietly, with no start failure
        // signalled.
        if (camera == nullptr) {
            SetWaiting(false);
            return;
        }
        // The result is not used; for an empty file list it is false, and the outcome is then
        // decided by the start below.
        SetParams(camera, files);
    }
    if (!StartSequencePlayback(0)) {
        SetWaiting(false);
        emit SignalSignalStartPlaybackFailed();
    }
}

} // namespace OrkaPlayWindow
