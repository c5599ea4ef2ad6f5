/*
 * Runs searches on a device and keeps the hits as time-ordered playback files. A search call
 * checks its arguments, ends the previous search with Join and hands a work function to Launch,
 * which runs it on the object's own thread. The work reads device finds through ReadFind into
 * local lists; once finished and sorted, these are moved under the mutex into the shared state
 * that the getters and label edits use. Starting, interrupting and clearing touch the thread
 * object without a lock, so these calls must not overlap on one search object.
 */
#include "PlaybackLogical/SearchFile.h"

#include "Base/Error.h"
#include "Base/TimeUtil.h"
#include "MediaCore/EngineControl.h"
#include "MediaCore/MediaError.h"
#include "MediaCore/Notices.h"
#include "PlaybackLogical/PlaybackImpl.h"
#include "PlaybackLogical/PlaybackSim.h"
#include "PlaybackLogical/VexTime.h"
#include "VexNetSDK/VexMedia.h"
#include "logical/Delegate/GroupInterfaces.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

using namespace MediaCore;

namespace PlaybackLogical {

namespace {

constexpr const char* kEngine = PlaybackSim::kEngine;
// Stands for "no position" where a method returns an index into the file list.
constexpr unsigned int kNone = 0xFFFFFFFFu;

using Files = std::vector<std::unique_ptr<CPlaybackFile>>;

// Reads a find to its end; false with the device's error.
template <class Record, class Next>
bool ReadFind(int handle, Next next, const std::atomic<bool>& interrupted,
              const std::function<void(const Record&)>& take)
{
    bool ok = true;
    while (!interrupted) {
        // Zeroed for each request, so no field is left over from the previous answer.
        Record record{};
        const int answer = next(handle, &record);
        if (answer == VEX_FILE_SUCCESS) {
            take(record);
        } else if (answer == VEX_ISFINDING) {
            // The device is still searching. The short wait avoids a busy loop, and the
            // interruption flag is looked at again before the next request.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (answer == VEX_FILE_NOFIND || answer == VEX_NOMOREFILE) {
            // No hits and no more hits are both a normal end, so ok stays true; an interruption
            // also ends the loop with true.
            break;
        } else {
            ok = FailDevice();
            break;
        }
    }
    // Both the breaks and the loop condition lead here, so the handle belongs to this function
    // once it is called and the caller must not close it again.
    VEX_MediaFindClose(handle);
    return ok;
}

// The device's text fields have a fixed size and may fill it without a terminating zero, so the
// length is bounded by the field.
std::string Text(const char* bytes, size_t size) { return std::string(bytes, strnlen(bytes, size)); }

} // namespace

struct CBaseSearchFile::Impl
{
    using Work = std::function<bool(Files& out, FileIdMap& map, const std::atomic<bool>& interrupted)>;

    std::shared_ptr<CObserverList<CSearchObserver>> observers = std::make_shared<CObserverList<CSearchObserver>>();
    mutable std::mutex mutex; // files, map and the searched camera
    Files files;
    // Plain pointers to objects owned by files, so both are cleared and replaced together under
    // one lock. Sorting or moving the unique_ptrs leaves the objects where they are, which keeps
    // these pointers valid.
    FileIdMap idMap;
    orka6300::CameraStruct camera;
    int loginID = -1;
    int channel = 0;
    bool hasCamera = false;
    std::thread worker;
    std::atomic<bool> interrupted{false};
    std::atomic<bool> running{false};
    // Not reset by a new search, so IDs from successive searches of one object differ until the
    // counter wraps.
    std::atomic<unsigned int> nextID{1};

    // Runs before the members are destroyed: the worker uses them through a plain pointer, and
    // destroying a std::thread that is still joinable ends the program.
    ~Impl() { Join(); }

    // Asks the worker to stop and waits for it. The flag is lowered only after the join: sooner,
    // the worker could miss it, and left raised it would stop the next search at once.
    void Join()
    {
        interrupted = true;
        if (worker.joinable())
            worker.join();
        interrupted = false;
    }

    // Posts a state together with the bound camera. It locks the mutex itself, and std::mutex is
    // not recursive, so callers must not hold it.
    void Notify(int state, int value1 = 0, int value2 = 0)
    {
        SearchNotice notice;
        notice.state = state;
        {
            std::lock_guard<std::mutex> lock(mutex);
            notice.camera = camera;
        }
        notice.value1 = value1;
        notice.value2 = value2;
        PostToObservers(observers, notice, &CSearchObserver::Update);
    }

    // Copies what later calls need, so the search does not keep the camera pointer after the call
    // returns.
    void Bind(const orka6300::ICamera& c)
    {
        std::lock_guard<std::mutex> lock(mutex);
        camera = c.GetCameraInfo();
        loginID = c.GetLoginID();
        channel = c.GetChannelNo();
        hasCamera = true;
    }

    // Needs a Join first, because assigning to a std::thread that is still joinable ends the
    // program. From here until the worker is done, the running flag makes GetFiles and the label
    // edits refuse.
    void Launch(Work work)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            files.clear();
            idMap.clear();
        }
        running = true;
        // Posted before the thread exists, so the start notice is queued ahead of the end notice.
        Notify(0);
        worker = std::thread([this, work = std::move(work)] {
            // The hits gather in locals, so the mutex is not held while the device is being asked.
            Files out;
            FileIdMap map;
            const bool ok = work(out, map, interrupted);
            // Read right after the work, on the thread that did it, before a later step can change
            // the last error.
            const Base::Error::ErrorCode error = Base::Error::GetLastError();
            // A stable sort keeps hits with equal start times in the order they were read.
            std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
                return a->GetFileStartTime() < b->GetFileStartTime();
            });
            for (auto& entry : map)
                std::stable_sort(entry.second.begin(), entry.second.end(), [](const auto* a, const auto* b) {
                    return a->GetFileStartTime() < b->GetFileStartTime();
                });
            // Taken now because the move below empties the local list.
            const bool found = !out.empty();
            {
                std::lock_guard<std::mutex> lock(mutex);
                files = std::move(out);
                idMap = std::move(map);
            }
            // Lowered after the lists are in place and before the notice is posted, so an observer
            // that answers the notice with GetFiles is not refused and gets the new files.
            running = false;
            // A failure is reported even if the search was also interrupted. An interrupted search
            // reports 3 even with hits, and in both cases the hits read so far stay in files.
            if (!ok)
                Notify(2, error.kind, error.code);
            else
                Notify(found && !interrupted ? 1 : 3);
        });
    }
};

CBaseSearchFile::CBaseSearchFile() : m_impl(std::make_unique<Impl>()) {}

CBaseSearchFile::~CBaseSearchFile() = default;

bool CBaseSearchFile::RegisterObserver(CSearchObserver* observer)
{
    return m_impl->observers->RegisterFor(kEngine, observer);
}

bool CBaseSearchFile::SyncUnregisterObserver(CSearchObserver* observer)
{
    return m_impl->observers->SyncUnregisterFor(kEngine, observer);
}

// The output list is emptied first, so it is also empty when the call is refused during a search.
bool CBaseSearchFile::GetFiles(std::vector<CPlaybackFile*>& files) const
{
    files.clear();
    if (m_impl->running)
        return Fail(kErrOrder);
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    for (const auto& f : m_impl->files)
        files.push_back(f.get());
    return true;
}

// Returns after the worker has ended, so its last notice is posted by then, though perhaps not yet
// delivered. With no search running, no notice follows.
bool CBaseSearchFile::Interrupt()
{
    Control::Enter(kEngine, "Interrupt");
    m_impl->Join();
    return true;
}

// Joins before locking: the worker needs the same mutex to store its lists, so waiting for it with
// the mutex held would deadlock.
void CBaseSearchFile::Clear()
{
    m_impl->Join();
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->files.clear();
    m_impl->idMap.clear();
    // From here InsertLabelFile fails for lack of a camera until another search binds one.
    m_impl->hasCamera = false;
    m_impl->camera = orka6300::CameraStruct();
}

namespace {

// The camera is tested before its ID is read. A span with begin equal to end passes; a negative
// begin does not.
bool CheckSpan(const orka6300::ICamera* camera, int64_t begin, int64_t end)
{
    if (!camera || camera->GetID() < 0)
        return Fail(kErrNoCamera);
    if (begin < 0 || end < begin)
        return Fail(kErrParameter);
    return true;
}

// The span of a file list; false for an empty one.
bool SpanOf(const std::vector<CPlaybackFile*>& files, int64_t& begin, int64_t& end)
{
    // The first file sets both ends and later ones widen them: 10 to 20 and 50 to 60 give 10 to
    // 60, gap included. Null entries are skipped, and a list of nothing but nulls fails like an
    // empty one.
    bool any = false;
    for (const CPlaybackFile* f : files) {
        if (!f)
            continue;
        begin = any ? std::min(begin, f->GetFileBegTime()) : f->GetFileBegTime();
        end = any ? std::max(end, f->GetFileEndTime()) : f->GetFileEndTime();
        any = true;
    }
    return any || Fail(kErrParameter);
}

} // namespace

// The unnamed arguments have no effect on the search. Since the find is started by the worker, a
// refusal by the device arrives as state 2 and not as a false return.
bool CSearchFileCamera::SearchRecordFiles(const orka6300::ICamera* camera, int64_t begin, int64_t end, int fileType,
                                          LockedType::Type, bool, const std::string&)
{
    if (!Control::Enter(kEngine, "SearchRecordFiles") || !CheckSpan(camera, begin, end))
        return false;
    m_impl->Join();
    VEX_RECORD_COND cond{};
    cond.lChannel = camera->GetChannelNo();
    // A type outside 0 to 255, such as -1, asks for records of any type.
    cond.dwFileType = fileType < 0 || fileType > 0xff ? VEX_RECORD_ANY : static_cast<uint32_t>(fileType);
    cond.struStartTime = ToVexTime(begin);
    cond.struStopTime = ToVexTime(end);
    const int login = camera->GetLoginID();
    m_impl->Bind(*camera);
    const int channel = cond.lChannel;
    Impl* impl = m_impl.get();
    // The device is asked on the search's thread; the files are cut to the
    // span, so that playing them plays what was asked.
    m_impl->Launch([impl, cond, login, channel, begin, end](Files& out, FileIdMap&,
                                                            const std::atomic<bool>& interrupted) {
        const int handle = VEX_RecordFindStart(login, &cond);
        if (handle < 0)
            return FailDevice();
        return ReadFind<VEX_RECORD_FILE>(handle, VEX_RecordFindNext, interrupted, [&](const VEX_RECORD_FILE& r) {
            const int64_t start = FromVexTime(r.struStartTime);
            const int64_t stop = FromVexTime(r.struStopTime);
            const int64_t a = std::max(begin, start);
            const int64_t b = std::min(end, stop);
            // Drops files that merely touch the span: for 100 to 200, a file from 50 to 100 gives
            // a = b = 100.
            if (b <= a)
                return;
            // The size shrinks with the time kept, as if the bytes were spread evenly: 1000 bytes
            // from 50 to 150, cut to the span 100 to 200, keep 50 of 100 seconds and so 500 bytes.
            // The product is formed in long double so that it cannot overflow an integer.
            const unsigned long long size =
                stop > start
                    ? static_cast<unsigned long long>(static_cast<long double>(r.dwFileSize) * (b - a) / (stop - start))
                    : r.dwFileSize;
            out.push_back(std::make_unique<CRecordFile>(impl->nextID++, Text(r.sFileName, sizeof r.sFileName), a, b,
                                                        login, channel, size, r.byFileType));
        });
    });
    return true;
}

// Each file adds the share of its seconds that lies in the span: 1000 bytes from 100 to 200, asked
// for 150 to 300, add 500. Each share is rounded down, so the sums of adjacent spans can fall a
// few bytes short of the whole.
unsigned long long CSearchFileCamera::CalculateTotalSizeByTime(int64_t begin, int64_t end) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    unsigned long long total = 0;
    for (const auto& f : m_impl->files) {
        const int64_t a = std::max(begin, f->GetFileBegTime());
        const int64_t b = std::min(end, f->GetFileEndTime());
        const int64_t length = f->GetFileEndTime() - f->GetFileBegTime();
        // The length test also keeps the division below from meeting zero.
        if (b <= a || length <= 0)
            continue;
        total += static_cast<unsigned long long>(static_cast<long double>(f->GetFileSize()) * (b - a) / length);
    }
    return total;
}

// Starts the find on the calling thread, so a refusal is returned at once. After that the worker
// owns the handle and closes it through ReadFind.
bool CSearchLabelFile::SearchLabelFiles(const orka6300::ICamera* camera, int64_t begin, int64_t end, const std::string&)
{
    if (!Control::Enter(kEngine, "SearchLabelFiles") || !CheckSpan(camera, begin, end))
        return false;
    m_impl->Join();
    const VEX_TIME start = ToVexTime(begin);
    const VEX_TIME stop = ToVexTime(end);
    const int login = camera->GetLoginID();
    const int channel = camera->GetChannelNo();
    const int handle = VEX_LabelFindStart(login, channel, &start, &stop);
    if (handle < 0)
        return FailDevice();
    // Bound only once the device has accepted the find, so a refusal leaves the earlier camera and
    // files in place.
    m_impl->Bind(*camera);
    Impl* impl = m_impl.get();
    m_impl->Launch([impl, handle, login, channel](Files& out, FileIdMap&, const std::atomic<bool>& interrupted) {
        return ReadFind<VEX_LABEL>(handle, VEX_LabelFindNext, interrupted, [&](const VEX_LABEL& l) {
            out.push_back(std::make_unique<CLabelFile>(impl->nextID++, l.dwLabelID, Text(l.sName, sizeof l.sName),
                                                       FromVexTime(l.struTime), login, channel));
        });
    });
    return true;
}

bool CSearchLabelFile::SearchLabelFiles(const orka6300::ICamera* camera, std::vector<CPlaybackFile*> files,
                                        const std::string& text)
{
    int64_t begin = 0;
    int64_t end = 0;
    if (!SpanOf(files, begin, end))
        return false;
    return SearchLabelFiles(camera, begin, end, text);
}

// The label goes to the device first and into the list only on success, so a refused label never
// appears in GetFiles. A search must have bound a camera before, and must have ended.
unsigned int CSearchLabelFile::InsertLabelFile(int64_t time, int streamHandle, std::string name)
{
    if (!Control::Enter(kEngine, "InsertLabelFile", time))
        return kNone;
    if (m_impl->running) {
        Fail(kErrOrder);
        return kNone;
    }
    // The camera is copied out under a short lock, so notices and getters need not wait for the
    // device call below.
    int login = -1;
    int channel = 0;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        if (!m_impl->hasCamera) {
            Fail(kErrNoCamera);
            return kNone;
        }
        login = m_impl->loginID;
        channel = m_impl->channel;
    }
    // The result is ignored on purpose: login and channel already hold the searched camera as the
    // default.
    StreamTarget(streamHandle, login, channel);
    if (name.empty())
        name = Base::TimeUtil::TimeT2StrDatetime(time);
    const VEX_TIME at = ToVexTime(time);
    uint32_t labelID = 0;
    if (!VEX_LabelAdd(login, channel, &at, name.c_str(), &labelID)) {
        FailDevice();
        return kNone;
    }
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Files& files = m_impl->files;
    // Keeps the list in time order, with a new label after those of the same time: among labels at
    // 10, 20, 20 and 30, one at 20 gets position 3. The labels behind it move up by one.
    auto it =
        std::upper_bound(files.begin(), files.end(), time,
                         [](int64_t t, const std::unique_ptr<CPlaybackFile>& f) { return t < f->GetFileBegTime(); });
    it = files.insert(it, std::make_unique<CLabelFile>(m_impl->nextID++, labelID, name, time, login, channel));
    return static_cast<unsigned int>(it - files.begin());
}

// The position is valid only until the list next changes. The mutex is held through the device
// call, so the label cannot be removed or moved meanwhile.
bool CSearchLabelFile::ModifyLabelFile(unsigned int position, const std::string& name)
{
    if (!Control::Enter(kEngine, "ModifyLabelFile", position))
        return false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (m_impl->running || position >= m_impl->files.size())
        return Fail(kErrParameter);
    // The cast holds because CSearchLabelFile puts nothing but CLabelFile objects into its list.
    auto* label = static_cast<CLabelFile*>(m_impl->files[position].get());
    if (!VEX_LabelRename(label->GetLoginID(), label->GetChannel(), label->GetLabelID(), name.c_str()))
        return FailDevice();
    label->SetName(name);
    return true;
}

// Labels behind the deleted one move down: after deleting position 1, the former position 2 is at
// 1, so several are deleted from the highest position to the lowest. A pointer to the deleted
// label taken from GetFiles is no longer valid.
bool CSearchLabelFile::DeleteLabelFiles(unsigned int position)
{
    if (!Control::Enter(kEngine, "DeleteLabelFiles", position))
        return false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (m_impl->running || position >= m_impl->files.size())
        return Fail(kErrParameter);
    auto* label = static_cast<CLabelFile*>(m_impl->files[position].get());
    if (!VEX_LabelDelete(label->GetLoginID(), label->GetChannel(), label->GetLabelID()))
        return FailDevice();
    m_impl->files.erase(m_impl->files.begin() + position);
    return true;
}

bool CSearchSmartFile::SearchSmartFiles(const orka6300::ICamera* camera, int64_t begin, int64_t end, const Area& area,
                                        int sensitivity)
{
    if (!Control::Enter(kEngine, "SearchSmartFiles") || !CheckSpan(camera, begin, end))
        return false;
    m_impl->Join();
    VEX_SMART_COND cond{};
    cond.lChannel = camera->GetChannelNo();
    cond.struStartTime = ToVexTime(begin);
    cond.struStopTime = ToVexTime(end);
    // Clamped before the cast to a byte: 300 becomes 6, where the cast alone would give 44.
    cond.bySensitivity = static_cast<uint8_t>(std::clamp(sensitivity, 1, 6));
    // The area's cells onto the device's coarser grid: a device cell is
    // searched when any area cell inside it is marked.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (area[r][c])
                cond.byArea[r * VEX_SMART_ROWS / kRows][c * VEX_SMART_COLUMNS / kColumns] = 1;
    const int login = camera->GetLoginID();
    const int handle = VEX_SmartFindStart(login, &cond);
    if (handle < 0)
        return FailDevice();
    m_impl->Bind(*camera);
    const int channel = cond.lChannel;
    Impl* impl = m_impl.get();
    m_impl->Launch([impl, handle, login, channel](Files& out, FileIdMap&, const std::atomic<bool>& interrupted) {
        return ReadFind<VEX_SMART_RESULT>(handle, VEX_SmartFindNext, interrupted, [&](const VEX_SMART_RESULT& s) {
            // The start time also supplies the hit's name, as text; the size is given as 0.
            const int64_t a = FromVexTime(s.struStartTime);
            out.push_back(std::make_unique<CSmartFile>(impl->nextID++, Base::TimeUtil::TimeT2StrShortDatetime(a), a,
                                                       FromVexTime(s.struStopTime), login, channel, 0));
        });
    });
    return true;
}

bool CSearchSmartFile::SearchSmartFiles(const orka6300::ICamera* camera, std::vector<CPlaybackFile*> files,
                                        const Area& area, int sensitivity)
{
    int64_t begin = 0;
    int64_t end = 0;
    if (!SpanOf(files, begin, end))
        return false;
    return SearchSmartFiles(camera, begin, end, area, sensitivity);
}

// Relies on the list being in time order. The comparison is strict in both directions, so stepping
// from a hit does not land on it again: with hits at 10, 20 and 30 and t = 20, this returns 2 and
// GetPrevSmartFileIndex returns 0.
unsigned int CSearchSmartFile::GetNextSmartFileIndex(int64_t t) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    for (size_t i = 0; i < m_impl->files.size(); ++i)
        if (m_impl->files[i]->GetFileBegTime() > t)
            return static_cast<unsigned int>(i);
    return kNone;
}

unsigned int CSearchSmartFile::GetPrevSmartFileIndex(int64_t t) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    // The index is tested before it is lowered, so the unsigned value is never used after
    // wrapping, and an empty list falls through to kNone.
    for (size_t i = m_impl->files.size(); i-- > 0;)
        if (m_impl->files[i]->GetFileBegTime() < t)
            return static_cast<unsigned int>(i);
    return kNone;
}

namespace {

// One find to start. The kind decides whether number is a camera's channel or an alarm input's
// number; id is the key under which the hits are filed in the map.
struct EventSource
{
    unsigned int id;
    int loginID;
    uint32_t kind;
    int number;
    int channel;
};

// Starts the finds of every source at once, so a refusal fails the call.
bool EventSearch(CBaseSearchFile::Impl& impl, const std::vector<EventSource>& sources, int64_t begin, int64_t end)
{
    // The callers leave out unusable cameras and inputs, so a list with no usable one ends here as
    // a parameter error and not as a search without hits.
    if (sources.empty() || begin < 0 || end < begin)
        return Fail(kErrParameter);
    impl.Join();
    std::vector<std::pair<EventSource, int>> finds;
    for (const EventSource& s : sources) {
        VEX_EVENT_COND cond{};
        cond.dwKind = s.kind;
        cond.lNumber = s.number;
        cond.struStartTime = ToVexTime(begin);
        cond.struStopTime = ToVexTime(end);
        const int handle = VEX_EventFindStart(s.loginID, &cond);
        if (handle < 0) {
            FailDevice();
            // No worker will take over the finds already started, so they are closed here. Closing
            // may change the last error, so the refusal's error is saved before and put back
            // after.
            const Base::Error::ErrorCode error = Base::Error::GetLastError();
            for (const auto& f : finds)
                VEX_MediaFindClose(f.second);
            Base::Error::SetLastError(error);
            return false;
        }
        finds.emplace_back(s, handle);
    }
    CBaseSearchFile::Impl* self = &impl;
    impl.Launch([self, finds](Files& out, FileIdMap& map, const std::atomic<bool>& interrupted) {
        bool ok = true;
        for (const auto& f : finds) {
            const EventSource& s = f.first;
            // ReadFind stands before "&& ok" so that it runs, and closes its handle, even after an
            // earlier source failed or the search was interrupted. With the operands swapped, the
            // remaining handles would stay open.
            ok = ReadFind<VEX_RECORD_FILE>(f.second, VEX_EventFindNext, interrupted,
                                           [&](const VEX_RECORD_FILE& r) {
                                               // Unlike record files, event files keep their full
                                               // times and are not cut to the span. The channel is
                                               // the record's own, as a source made from an alarm
                                               // input carries only -1.
                                               out.push_back(std::make_unique<CEventFile>(
                                                   self->nextID++, Text(r.sFileName, sizeof r.sFileName),
                                                   FromVexTime(r.struStartTime), FromVexTime(r.struStopTime), s.loginID,
                                                   r.lChannel, r.dwFileSize, r.byFileType, r.lAlarmInput));
                                               // The key is created with its first hit, so a source
                                               // without hits has no entry in the map. If an ID was
                                               // passed twice, the hits of both finds share one
                                               // list.
                                               map[s.id].push_back(out.back().get());
                                           }) &&
                 ok;
        }
        return ok;
    });
    return true;
}

} // namespace

bool CSearchEventFileFromCamera::SearchEventFile(std::vector<orka6300::ICamera*> cameras, int64_t begin, int64_t end)
{
    if (!Control::Enter(kEngine, "SearchEventFileFromCamera"))
        return false;
    std::vector<EventSource> sources;
    // Skipping negative IDs also means that the cast to unsigned keeps each ID's value.
    for (const orka6300::ICamera* c : cameras)
        if (c && c->GetID() >= 0)
            sources.push_back({static_cast<unsigned int>(c->GetID()), c->GetLoginID(), VEX_EVENT_BY_CAMERA,
                               c->GetChannelNo(), c->GetChannelNo()});
    return EventSearch(*m_impl, sources, begin, end);
}

// Refers to the live map and takes no lock, so read it only while no search is running.
const FileIdMap& CSearchEventFileFromCamera::GetCameraIDLinkFiles() const { return m_impl->idMap; }

bool CSearchEventFileFromAlarmInput::SearchEventFile(std::vector<orka6300::IAlarmInput*> alarmInputs, int64_t begin,
                                                     int64_t end)
{
    if (!Control::Enter(kEngine, "SearchEventFileFromAlarmInput"))
        return false;
    std::vector<EventSource> sources;
    // Filtered like the cameras above, but the device searches by alarm input number, and no
    // channel is known beforehand.
    for (const orka6300::IAlarmInput* a : alarmInputs)
        if (a && a->GetID() >= 0)
            sources.push_back({static_cast<unsigned int>(a->GetID()), a->GetLoginID(), VEX_EVENT_BY_ALARM_INPUT,
                               a->GetAlarmInputNo(), -1});
    return EventSearch(*m_impl, sources, begin, end);
}

const FileIdMap& CSearchEventFileFromAlarmInput::GetAlarmInputIDLinkFiles() const { return m_impl->idMap; }

} // namespace PlaybackLogical

namespace PlaybackSim {

// Defined here because Impl is complete only in this file. Only the state and the two values are
// passed on; the camera in the given notice is replaced by the one bound to the search.
void InjectNotice(PlaybackLogical::CBaseSearchFile& search, const PlaybackLogical::SearchNotice& notice)
{
    search.GetImpl().Notify(notice.state, notice.value1, notice.value2);
}

} // namespace PlaybackSim
