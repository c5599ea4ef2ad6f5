/*
 * Runs the record, tag, smart and event searches, each through its own engine object, and keeps
 * the GUI state that goes with them. A search call clears the former result, keeps the camera
 * where later calls need it, and hands the engine's answer to Started, which sets m_bSearching.
 * Later progress enters through Update, crosses to the controller's thread as a signal, and
 * OnSearchFileEvent turns its state into the outgoing signals. Listeners must let go of file
 * pointers on SignalClearSearchFile, because the engine is told to clear right after it.
 */
#include "OrkaPlayWindow/controller/Search/SearchFileController.h"
#include "Base/QtMetaType.h"

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaPlayWindow/controller/PlaybackMessages.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/Permission.h"
#include "logical/Delegate/GroupInterfaces.h"

namespace OrkaPlayWindow {

namespace {

// The engine's answer for "no position", both from inserting a tag and from looking up a next or
// previous hit; it is also what a failed InsertLabelFile returns.
constexpr unsigned int kNoIndex = 0xFFFFFFFFu;

// A null camera gives an empty name, so the searches that pass a null camera on to the engine need
// no test of their own here.
QString NameOf(const orka6300::ICamera* camera)
{
    return camera == nullptr ? QString() : CameraNameText(camera->GetName());
}

} // namespace

// ---- CBaseSearchFileController

CBaseSearchFileController::CBaseSearchFileController(QObject* parent) : QObject(parent)
{
    // The event type must be registered before a notice arrives: a signal that crosses threads is
    // queued, and Qt can only queue argument types it knows.
    CSearchFileEvent::RegisterMetaType();
    // The signal is connected to the object's own slot to change threads. With AutoConnection Qt
    // decides at each emit: from an engine thread the call is queued to this object's thread, from
    // its own thread it runs at once.
    connect(this, &CBaseSearchFileController::SignalSearchFileEvent, this,
            &CBaseSearchFileController::OnSearchFileEvent, Qt::AutoConnection);
}

CBaseSearchFileController::~CBaseSearchFileController() { m_bSearching = false; }

void CBaseSearchFileController::Update(const PlaybackLogical::SearchNotice& notice)
{
    // Touches no member state, as it may run beside the GUI thread; m_bSearching changes only
    // later, in the slot.
    emit SignalSearchFileEvent(CSearchFileEvent(notice));
}

void CBaseSearchFileController::OnSearchFileEvent(const CSearchFileEvent& eventSearchFile)
{
    // States 2 and 4 end a search alike. State 3 ends it too, but sends the failure before the
    // completion, so a listener that waits only for the completion still gets it. Any other value
    // is ignored and leaves m_bSearching as it was.
    switch (eventSearchFile.GetState()) {
    case 1:
        emit SignalSearchFileStart();
        break;
    case 2:
    case 4:
        // Cleared before the signal goes out, so a slot that starts the next search from it does
        // not have its new flag overwritten here.
        m_bSearching = false;
        emit SignalSearchFileComplete();
        break;
    case 3:
        m_bSearching = false;
        emit SignalSearchFileFailed();
        emit SignalSearchFileComplete();
        break;
    default:
        break;
    }
}

bool CBaseSearchFileController::Started(bool accepted, const QString& cameraName, bool showError)
{
    // Set for both answers, so a refusal also clears the flag left by an earlier search that was
    // still running.
    m_bSearching = accepted;
    if (!accepted) {
        if (showError)
            ShowLastError(cameraName, QString(), this);
        // A refused search sends start and failure but no completion, unlike a failure reported
        // later by the engine. A listener that resets its display only on completion would miss
        // this case.
        emit SignalSearchFileStart();
        emit SignalSearchFileFailed();
    }
    return m_bSearching;
}

// ---- CBaseSearchPlaybackFileController

CBaseSearchPlaybackFileController::CBaseSearchPlaybackFileController(PlaybackLogical::CBaseSearchFile* searchFile,
                                                                     QObject* parent)
    : CBaseSearchFileController(parent), m_pSearchFile(searchFile)
{
    // From here on notices can arrive; the base class, with its observer and its queued
    // connection, is already complete.
    m_pSearchFile->RegisterObserver(&m_observer);
}

CBaseSearchPlaybackFileController::~CBaseSearchPlaybackFileController()
{
    if (m_pSearchFile != nullptr) {
        // The order matters: first the observer goes, so the engine stops calling into a dying
        // object; then listeners are told to drop their file pointers; only then is the engine
        // object, which owns those files, deleted.
        m_pSearchFile->SyncUnregisterObserver(&m_observer);
        emit SignalClearSearchFile();
        delete m_pSearchFile;
        m_pSearchFile = nullptr;
    }
}

void CBaseSearchPlaybackFileController::ClearSearch()
{
    if (m_pSearchFile == nullptr)
        return;
    // Emitted while the files still exist, so directly connected listeners can release their
    // pointers before the engine clears them.
    emit SignalClearSearchFile();
    m_pSearchFile->Clear();
}

bool CBaseSearchPlaybackFileController::GetFiles(std::vector<PlaybackLogical::CPlaybackFile*>& files)
{
    return m_pSearchFile != nullptr && m_pSearchFile->GetFiles(files);
}

void CBaseSearchPlaybackFileController::Interrupt()
{
    // Leaves m_bSearching alone; the flag falls only when the engine reports the end of the
    // search.
    if (m_pSearchFile != nullptr)
        m_pSearchFile->Interrupt();
}

// ---- CSearchPlaybackCameraFileController

CSearchPlaybackCameraFileController::CSearchPlaybackCameraFileController(QObject* parent)
    : CBaseSearchPlaybackFileController(new PlaybackLogical::CSearchFileCamera, parent)
{}

PlaybackLogical::CSearchFileCamera* CSearchPlaybackCameraFileController::Engine() const
{
    // The unchecked cast holds because the constructor passes exactly this type and m_pSearchFile
    // is not replaced afterwards. The other controllers' Engine methods rely on the same pairing,
    // so change the two together.
    return static_cast<PlaybackLogical::CSearchFileCamera*>(m_pSearchFile);
}

bool CSearchPlaybackCameraFileController::SearchRecordFiles(const orka6300::ICamera* camera, std::int64_t begin,
                                                            std::int64_t end, int fileType,
                                                            PlaybackLogical::LockedType::Type lockedType, bool flag,
                                                            const std::string& text)
{
    // Returns before ClearSearch, so the former result, camera and time range stay as they were.
    if (camera == nullptr)
        return false;
    // Has to come before the assignments below, since this class's ClearSearch resets the camera
    // and both times.
    ClearSearch();
    m_pCamera = camera;
    m_nBeginTime = begin;
    m_nEndTime = end;
    const QString name = NameOf(camera);
    emit SignalSearchNameChanged(name);
    return Started(Engine()->SearchRecordFiles(camera, begin, end, fileType, lockedType, flag, text), name, true);
}

void CSearchPlaybackCameraFileController::ClearSearch()
{
    // Reset before the base emits SignalClearSearchFile, so a slot that asks for the camera or the
    // times already sees the empty state.
    m_pCamera = nullptr;
    m_nBeginTime = 0;
    m_nEndTime = 0;
    CBaseSearchPlaybackFileController::ClearSearch();
}

unsigned long long CSearchPlaybackCameraFileController::CalculateTotalSizeByTime(std::int64_t begin,
                                                                                 std::int64_t end) const
{
    return Engine()->CalculateTotalSizeByTime(begin, end);
}

// ---- CSearchPlaybackLabelFileController

CSearchPlaybackLabelFileController::CSearchPlaybackLabelFileController(QObject* parent)
    : CBaseSearchPlaybackFileController(new PlaybackLogical::CSearchLabelFile, parent)
{
    // SignalModifyLabelName carries a std::string, which Qt must know before it can queue the
    // signal to another thread.
    Base::RegisterMetaType<std::string>("std::string");
}

PlaybackLogical::CSearchLabelFile* CSearchPlaybackLabelFileController::Engine() const
{
    return static_cast<PlaybackLogical::CSearchLabelFile*>(m_pSearchFile);
}

QString CSearchPlaybackLabelFileController::CameraName() const { return NameOf(m_pCamera); }

bool CSearchPlaybackLabelFileController::SearchLabelFiles(const orka6300::ICamera* camera, std::int64_t begin,
                                                          std::int64_t end, const std::string& text)
{
    ClearSearch();
    // Kept whatever the engine answers: after a refused search the tag operations still work on
    // this camera. A null camera is not stopped here; it clears the old result, signals an empty
    // name and goes to the engine.
    m_pCamera = camera;
    const QString name = NameOf(camera);
    emit SignalSearchNameChanged(name);
    return Started(Engine()->SearchLabelFiles(camera, begin, end, text), name, true);
}

bool CSearchPlaybackLabelFileController::SearchLabelFiles(const orka6300::ICamera* camera,
                                                          std::vector<PlaybackLogical::CPlaybackFile*> files,
                                                          const std::string& text)
{
    // An empty list leaves the former tags and camera untouched. A list that is not empty must not
    // come from this controller's own result, as ClearSearch below ends the life of those files
    // before the engine gets the pointers.
    if (files.empty())
        return false;
    ClearSearch();
    m_pCamera = camera;
    const QString name = NameOf(camera);
    emit SignalSearchNameChanged(name);
    return Started(Engine()->SearchLabelFiles(camera, std::move(files), text), name, true);
}

void CSearchPlaybackLabelFileController::ClearSearch()
{
    m_pCamera = nullptr;
    CBaseSearchPlaybackFileController::ClearSearch();
}

std::vector<TagFileInfo> CSearchPlaybackLabelFileController::GetTagFiles() const
{
    std::vector<PlaybackLogical::CPlaybackFile*> files;
    std::vector<TagFileInfo> tags;
    if (m_pSearchFile == nullptr || !m_pSearchFile->GetFiles(files))
        return tags;
    // The engine's order is kept, so an entry's place in the result is its place in the engine's
    // file list. The braces fill TagFileInfo by position: name, begin time, start time, end time.
    tags.reserve(files.size());
    for (const PlaybackLogical::CPlaybackFile* file : files)
        tags.push_back({file->GetFileName(), file->GetFileBegTime(), file->GetFileStartTime(), file->GetFileEndTime()});
    return tags;
}

namespace {

// The playback right, checked where a tag is changed.
bool MayChangeTags(const orka6300::ICamera* camera, QObject* origin)
{
    // Reads the camera without a null test; the callers test m_pCamera first and rely on || to
    // skip this call.
    return CheckCameraRight(orka6300::Permission::RemotePlayback, camera->GetID(), camera->GetName(), origin);
}

} // namespace

// Call it straight after the engine operation, because the failure text comes from the platform's
// last error. With a camera named "Gate", a successful insertion shows "Gate insert label
// successful."
bool CSearchPlaybackLabelFileController::Reported(bool done, const QString& failed, const QString& succeeded)
{
    if (!done) {
        ShowLastError(CameraName(), failed, this);
        return false;
    }
    // An event too, as the next notice soon replaces the corner's.
    UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(
        CameraName() + QLatin1Char(' ') + succeeded, OrkaGUIToolkit::GetParentWindow(this));
    return true;
}

unsigned int CSearchPlaybackLabelFileController::InsertLabelFile(std::int64_t time, int streamHandle, std::string name)
{
    // A missing camera, a refused right and an engine failure all give the same kNoIndex. Only the
    // missing camera stays silent: a refused right is shown by the rights check, an engine failure
    // by Reported.
    if (m_pCamera == nullptr || !MayChangeTags(m_pCamera, this))
        return kNoIndex;
    const unsigned int position = Engine()->InsertLabelFile(time, streamHandle, std::move(name));
    if (!Reported(position != kNoIndex, tr("insert label failed!"), tr("insert label successful.")))
        return kNoIndex;
    // Emitted only after the engine has accepted the tag, so a listener never adds one that the
    // device refused.
    emit SignalInsertLabelFile(position);
    return position;
}

bool CSearchPlaybackLabelFileController::ModifyLabelFile(unsigned int uIndex, const std::string& strName)
{
    if (m_pCamera == nullptr || !MayChangeTags(m_pCamera, this))
        return false;
    if (!Reported(Engine()->ModifyLabelFile(uIndex, strName), tr("modify label failed!"),
                  tr("modify label successful.")))
        return false;
    // The new name travels with the position, so a listener can update that entry without reading
    // the whole list again.
    emit SignalModifyLabelName(uIndex, strName);
    return true;
}

bool CSearchPlaybackLabelFileController::DeleteLabelFile(unsigned int uIndex)
{
    if (m_pCamera == nullptr || !MayChangeTags(m_pCamera, this))
        return false;
    if (!Reported(Engine()->DeleteLabelFiles(uIndex), tr("delete label failed!"), tr("delete label successful.")))
        return false;
    emit SignalDeleteLabelFile(uIndex);
    return true;
}

// ---- CSearchPlaybackSmartFileController

CSearchPlaybackSmartFileController::CSearchPlaybackSmartFileController(QObject* parent)
    : CBaseSearchPlaybackFileController(new PlaybackLogical::CSearchSmartFile, parent)
{}

PlaybackLogical::CSearchSmartFile* CSearchPlaybackSmartFileController::Engine() const
{
    return static_cast<PlaybackLogical::CSearchSmartFile*>(m_pSearchFile);
}

bool CSearchPlaybackSmartFileController::SearchSmartFiles(const orka6300::ICamera* camera, std::int64_t begin,
                                                          std::int64_t end,
                                                          const PlaybackLogical::CSearchSmartFile::Area& area,
                                                          int sensitivity)
{
    // Neither the camera nor a changed name is kept or signalled for smart searches; the name
    // serves only the error box of a refusal.
    ClearSearch();
    return Started(Engine()->SearchSmartFiles(camera, begin, end, area, sensitivity), NameOf(camera), true);
}

bool CSearchPlaybackSmartFileController::SearchSmartFiles(const orka6300::ICamera* camera,
                                                          std::vector<PlaybackLogical::CPlaybackFile*> files,
                                                          const PlaybackLogical::CSearchSmartFile::Area& area,
                                                          int sensitivity)
{
    // As with the tag search, an empty list keeps the former hits, and the files must not belong
    // to this controller's own result.
    if (files.empty())
        return false;
    ClearSearch();
    return Started(Engine()->SearchSmartFiles(camera, std::move(files), area, sensitivity), NameOf(camera), true);
}

std::int64_t CSearchPlaybackSmartFileController::StartTimeAt(unsigned int index) const
{
    std::vector<PlaybackLogical::CPlaybackFile*> files;
    // Checks the index against the present list, so a missing or outdated index gives 0 instead of
    // reading past the end. With files starting at 100, 200 and 300, index 1 gives 200 and index 3
    // gives 0.
    if (index == kNoIndex || !m_pSearchFile->GetFiles(files) || index >= files.size())
        return 0;
    return files[index]->GetFileStartTime();
}

bool CSearchPlaybackSmartFileController::HasNextSmartFile(std::int64_t time) const
{
    // Asks the engine afresh and keeps no position, so the answer follows the time passed in and
    // not an earlier call.
    return Engine()->GetNextSmartFileIndex(time) != kNoIndex;
}

bool CSearchPlaybackSmartFileController::HasPrevSmartFile(std::int64_t time) const
{
    return Engine()->GetPrevSmartFileIndex(time) != kNoIndex;
}

std::int64_t CSearchPlaybackSmartFileController::GetNextSmartFileTime(std::int64_t time) const
{
    return StartTimeAt(Engine()->GetNextSmartFileIndex(time));
}

std::int64_t CSearchPlaybackSmartFileController::GetPrevSmartFileTime(std::int64_t time) const
{
    return StartTimeAt(Engine()->GetPrevSmartFileIndex(time));
}

// ---- event files

namespace {

void Flatten(const PlaybackLogical::FileIdMap& map, std::vector<PlaybackLogical::CPlaybackFile*>& files)
{
    // The caller's old contents are dropped first. With id 7 holding {a} and id 3 holding {b, c},
    // the result is b, c, a.
    files.clear();
    for (const auto& entry : map) // std::map: ascending ids
        files.insert(files.end(), entry.second.begin(), entry.second.end());
}

} // namespace

CSearchEventFileFromCameraController::CSearchEventFileFromCameraController(QObject* parent)
    : CBaseSearchPlaybackFileController(new PlaybackLogical::CSearchEventFileFromCamera, parent)
{}

PlaybackLogical::CSearchEventFileFromCamera* CSearchEventFileFromCameraController::Engine() const
{
    return static_cast<PlaybackLogical::CSearchEventFileFromCamera*>(m_pSearchFile);
}

bool CSearchEventFileFromCameraController::SearchEventFile(std::vector<orka6300::ICamera*> cameras, std::int64_t begin,
                                                           std::int64_t end)
{
    ClearSearch();
    // No error box and no camera name here, since the search spans several cameras; a refusal is
    // still signalled as start and failure.
    return Started(Engine()->SearchEventFile(std::move(cameras), begin, end), QString(), false);
}

bool CSearchEventFileFromCameraController::GetFiles(std::vector<PlaybackLogical::CPlaybackFile*>& files)
{
    // The result is kept per camera id, so the base's flat list is not used. True is returned even
    // when nothing was found; callers must test `files` for emptiness.
    Flatten(Engine()->GetCameraIDLinkFiles(), files);
    return true;
}

const PlaybackLogical::FileIdMap& CSearchEventFileFromCameraController::GetCameraIDLinkFiles() const
{
    // A reference into the engine object, so it must not be held across a new search, a clear or
    // the controller's destruction.
    return Engine()->GetCameraIDLinkFiles();
}

CSearchEventFileFromAlarmInputController::CSearchEventFileFromAlarmInputController(QObject* parent)
    : CBaseSearchPlaybackFileController(new PlaybackLogical::CSearchEventFileFromAlarmInput, parent)
{}

PlaybackLogical::CSearchEventFileFromAlarmInput* CSearchEventFileFromAlarmInputController::Engine() const
{
    return static_cast<PlaybackLogical::CSearchEventFileFromAlarmInput*>(m_pSearchFile);
}

bool CSearchEventFileFromAlarmInputController::SearchEventFile(std::vector<orka6300::IAlarmInput*> alarmInputs,
                                                               std::int64_t begin, std::int64_t end)
{
    ClearSearch();
    // Handled like the camera event search: a refusal brings the signals but no error box.
    return Started(Engine()->SearchEventFile(std::move(alarmInputs), begin, end), QString(), false);
}

bool CSearchEventFileFromAlarmInputController::GetFiles(std::vector<PlaybackLogical::CPlaybackFile*>& files)
{
    // Grouped by alarm input id before flattening; here too the return value is true for an empty
    // result.
    Flatten(Engine()->GetAlarmInputIDLinkFiles(), files);
    return true;
}

const PlaybackLogical::FileIdMap& CSearchEventFileFromAlarmInputController::GetAlarmInputIDLinkFiles() const
{
    return Engine()->GetAlarmInputIDLinkFiles();
}

} // namespace OrkaPlayWindow
