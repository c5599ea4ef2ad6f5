#pragma once

// The play windows' front to the playback engine's searches. Each
// controller owns one engine search object, observes it, starts searches
// with its kind's arguments, and turns the engine's progress (on an engine
// thread) into signals on its own thread:
//   a search call        SignalClearSearchFile (but for the early refusals:
//                        a null camera of the record search, an empty file
//                        list), the camera name, then
//   accepted             SignalSearchFileStart (engine state 0) ...
//                        [SignalSearchFileFailed (state 2)] SignalSearchFileComplete
//   refused              SignalSearchFileStart, SignalSearchFileFailed during
//                        the call, with the error box (not for event searches)
// The found files belong to the engine object; valid until its next search,
// Clear or destruction. GUI thread only, but for Update.

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "OrkaPlayWindow/Model/TagFileSource.h"
#include "OrkaPlayWindow/PlayWindowEvent.h"
#include "PlaybackLogical/SearchFile.h"

namespace orka6300 {
class ICamera;
class IAlarmInput;
} // namespace orka6300

namespace OrkaPlayWindow {

class CBaseSearchFileController : public QObject
{
    Q_OBJECT

public:
    explicit CBaseSearchFileController(QObject* parent);
    ~CBaseSearchFileController() override;

    // From an accepted search call to the engine's report of its end.
    bool IsSearching() const { return m_bSearching; }
    virtual void ClearSearch() = 0;

    // On an engine thread: only copies and emits.
    void Update(const PlaybackLogical::SearchNotice& notice);

signals:
    void SignalClearSearchFile();
    void SignalSearchFileStart();
    void SignalSearchFileComplete();
    void SignalSearchFileFailed();
    void SignalSearchFileEvent(const OrkaPlayWindow::CSearchFileEvent& eventSearchFile);

private slots:
    void OnSearchFileEvent(const OrkaPlayWindow::CSearchFileEvent& eventSearchFile);

protected:
    // After a search call: the engine's answer; a refusal is reported.
    bool Started(bool accepted, const QString& cameraName, bool showError);

    bool m_bSearching = false;

    // The engine's observer is a member, not a base: the engine may call it
    // while a derived controller is being destroyed, before the base's
    // destructor unregisters it, and a member's dispatch stays fixed then.
    class CObserver : public PlaybackLogical::CSearchObserver
    {
    public:
        explicit CObserver(CBaseSearchFileController* owner) : m_owner(owner) {}
        void Update(const PlaybackLogical::SearchNotice& notice) override { m_owner->Update(notice); }

    private:
        CBaseSearchFileController* m_owner;
    };
    CObserver m_observer{this};
};

class CBaseSearchPlaybackFileController : public CBaseSearchFileController
{
    Q_OBJECT

public:
    // Takes the engine search object.
    CBaseSearchPlaybackFileController(PlaybackLogical::CBaseSearchFile* searchFile, QObject* parent);
    ~CBaseSearchPlaybackFileController() override;

    void ClearSearch() override;
    virtual bool GetFiles(std::vector<PlaybackLogical::CPlaybackFile*>& files);
    void Interrupt();

signals:
    void SignalSearchNameChanged(const QString& strName);

protected:
    PlaybackLogical::CBaseSearchFile* m_pSearchFile = nullptr;
};

class CSearchPlaybackCameraFileController : public CBaseSearchPlaybackFileController, public IRecordSizeSource
{
    Q_OBJECT

public:
    explicit CSearchPlaybackCameraFileController(QObject* parent);

    bool SearchRecordFiles(const orka6300::ICamera* camera, std::int64_t begin, std::int64_t end, int fileType,
                           PlaybackLogical::LockedType::Type lockedType, bool flag, const std::string& text);
    void ClearSearch() override;
    unsigned long long CalculateTotalSizeByTime(std::int64_t begin, std::int64_t end) const override;

    const orka6300::ICamera* GetCamera() const { return m_pCamera; }
    std::int64_t GetBeginTime() const { return m_nBeginTime; }
    std::int64_t GetEndTime() const { return m_nEndTime; }

private:
    PlaybackLogical::CSearchFileCamera* Engine() const;

    const orka6300::ICamera* m_pCamera = nullptr;
    std::int64_t m_nBeginTime = 0;
    std::int64_t m_nEndTime = 0;
};

// The tags (label files) of a camera, and their insertion, renaming and
// deletion on the device: each success is shown at the bottom right and
// signalled with the tag's position, each failure shown in the error box.
// Without a camera kept (no label search since the start or the last
// ClearSearch) they fail silently.
class CSearchPlaybackLabelFileController : public CBaseSearchPlaybackFileController, public ITagFileSource
{
    Q_OBJECT

public:
    explicit CSearchPlaybackLabelFileController(QObject* parent);

    bool SearchLabelFiles(const orka6300::ICamera* camera, std::int64_t begin, std::int64_t end,
                          const std::string& text);
    bool SearchLabelFiles(const orka6300::ICamera* camera, std::vector<PlaybackLogical::CPlaybackFile*> files,
                          const std::string& text);
    void ClearSearch() override;
    const orka6300::ICamera* GetCamera() const { return m_pCamera; }

    // The new tag's position; 0xFFFFFFFF on failure.
    unsigned int InsertLabelFile(std::int64_t time, int streamHandle, std::string name);
    bool ModifyLabelFile(unsigned int uIndex, const std::string& strName) override;
    bool DeleteLabelFile(unsigned int uIndex) override;

    std::vector<TagFileInfo> GetTagFiles() const override;

signals:
    void SignalInsertLabelFile(uint uIndex);
    void SignalDeleteLabelFile(uint uIndex);
    void SignalModifyLabelName(uint uIndex, const std::string& strName);

private:
    PlaybackLogical::CSearchLabelFile* Engine() const;
    QString CameraName() const;
    // A tag operation's outcome shown: the error box on failure, else the
    // camera name and `succeeded` at the bottom right. Returns `done`.
    bool Reported(bool done, const QString& failed, const QString& succeeded);

    const orka6300::ICamera* m_pCamera = nullptr;
};

class CSearchPlaybackSmartFileController : public CBaseSearchPlaybackFileController
{
    Q_OBJECT

public:
    explicit CSearchPlaybackSmartFileController(QObject* parent);

    bool SearchSmartFiles(const orka6300::ICamera* camera, std::int64_t begin, std::int64_t end,
                          const PlaybackLogical::CSearchSmartFile::Area& area, int sensitivity);
    bool SearchSmartFiles(const orka6300::ICamera* camera, std::vector<PlaybackLogical::CPlaybackFile*> files,
                          const PlaybackLogical::CSearchSmartFile::Area& area, int sensitivity);

    bool HasNextSmartFile(std::int64_t time) const;
    bool HasPrevSmartFile(std::int64_t time) const;
    // The start time of the next (previous) hit; 0 when there is none.
    std::int64_t GetNextSmartFileTime(std::int64_t time) const;
    std::int64_t GetPrevSmartFileTime(std::int64_t time) const;

private:
    PlaybackLogical::CSearchSmartFile* Engine() const;
    std::int64_t StartTimeAt(unsigned int index) const;
};

// Event files: GetFiles lists every id's files, ids in ascending order.
class CSearchEventFileFromCameraController : public CBaseSearchPlaybackFileController
{
    Q_OBJECT

public:
    explicit CSearchEventFileFromCameraController(QObject* parent);

    bool SearchEventFile(std::vector<orka6300::ICamera*> cameras, std::int64_t begin, std::int64_t end);
    bool GetFiles(std::vector<PlaybackLogical::CPlaybackFile*>& files) override;
    const PlaybackLogical::FileIdMap& GetCameraIDLinkFiles() const;

private:
    PlaybackLogical::CSearchEventFileFromCamera* Engine() const;
};

class CSearchEventFileFromAlarmInputController : public CBaseSearchPlaybackFileController
{
    Q_OBJECT

public:
    explicit CSearchEventFileFromAlarmInputController(QObject* parent);

    bool SearchEventFile(std::vector<orka6300::IAlarmInput*> alarmInputs, std::int64_t begin, std::int64_t end);
    bool GetFiles(std::vector<PlaybackLogical::CPlaybackFile*>& files) override;
    const PlaybackLogical::FileIdMap& GetAlarmInputIDLinkFiles() const;

private:
    PlaybackLogical::CSearchEventFileFromAlarmInput* Engine() const;
};

} // namespace OrkaPlayWindow
