#pragma once

// The play windows' notices: each engine notice the play-window layer reacts
// to is copied into one of these values on the engine's thread and carried
// to the GUI thread as a signal argument (queued connections copy it). They
// derive QEvent (type QEvent::User) but are never posted: plain values that
// hold no pointer into engine data. A producer registers the meta type of
// its values before its first connection (RegisterMetaType).

#include <QEvent>
#include "Base/QtMetaType.h"

#include <cstdint>
#include <string>

#include "logical/Common/ElementStruct.h"

namespace PreviewLogical {
struct PreviewStateInfo;
}
namespace PlaybackLogical {
struct PlaybackNotice;
struct SearchNotice;
struct PlaybackDownloadNotice;
struct EventDownloadNotice;
} // namespace PlaybackLogical

namespace OrkaPlayWindow {

// One live view notice: 0 preview started, 1 stopped, 2 recording started,
// 3 recording stopped, 4 a record file finished (text: its path), 5 no room
// for recording, 6 stream reconnected, 7 and 8 stream lost (value 1 and 2:
// the error kind and code), 9 sound opened, 10 sound closed, 11 nothing,
// 12 re-fit the picture.
class CLiveViewEvent : public QEvent
{
public:
    CLiveViewEvent();
    explicit CLiveViewEvent(const PreviewLogical::PreviewStateInfo& info);
    CLiveViewEvent(const CLiveViewEvent& other) = default;
    CLiveViewEvent& operator=(const CLiveViewEvent& other) = default;

    static void RegisterMetaType();

    int GetType() const { return m_iType; }
    int GetCameraID() const { return m_iCameraID; }
    std::string GetText() const { return m_strText; }
    int GetValue1() const { return m_iValue1; }
    int GetValue2() const { return m_iValue2; }
    // Notice 6 only: the stream had been lost, so the reconnect is news.
    // Marked by the producer, which knows it when the notice arrives.
    bool IsReconnected() const { return m_bReconnected; }
    void SetReconnected(bool reconnected) { m_bReconnected = reconnected; }

private:
    int m_iType = 1;
    int m_iCameraID = -1;
    std::string m_strText;
    int m_iValue1 = 0;
    int m_iValue2 = 0;
    bool m_bReconnected = false;
};

// One remote playback notice; the engine's type code is renumbered
// (PlaybackEventType).
class CPlaybackRemoteEvent : public QEvent
{
public:
    CPlaybackRemoteEvent();
    explicit CPlaybackRemoteEvent(const PlaybackLogical::PlaybackNotice& notice);
    CPlaybackRemoteEvent(const CPlaybackRemoteEvent& other) = default;
    CPlaybackRemoteEvent& operator=(const CPlaybackRemoteEvent& other) = default;

    static void RegisterMetaType();

    int GetType() const { return m_iType; }
    bool GetFlag() const { return m_bFlag; }
    orka6300::CameraStruct GetCameraStruct() const { return m_camera; }
    int GetValue() const { return m_iValue; }
    std::string GetFileName() const { return m_strFileName; }
    std::int64_t GetBeginTime() const { return m_beginTime; }
    std::int64_t GetEndTime() const { return m_endTime; }
    std::string GetText() const { return m_strText; }
    int GetErrorModule() const { return m_iErrorModule; }
    int GetErrorCode() const { return m_iErrorCode; }

private:
    int m_iType = 0;
    bool m_bFlag = false;
    orka6300::CameraStruct m_camera;
    int m_iValue = -1;
    std::string m_strFileName;
    std::int64_t m_beginTime = -1;
    std::int64_t m_endTime = -1;
    std::string m_strText;
    int m_iErrorModule = 0;
    int m_iErrorCode = 0;
};

// One file search notice: 1 started, 2 files found, 3 failed, 4 nothing
// found or interrupted (SearchFileState).
class CSearchFileEvent : public QEvent
{
public:
    CSearchFileEvent();
    explicit CSearchFileEvent(const PlaybackLogical::SearchNotice& notice);
    CSearchFileEvent(const CSearchFileEvent& other) = default;
    CSearchFileEvent& operator=(const CSearchFileEvent& other) = default;

    static void RegisterMetaType();

    int GetState() const { return m_iState; }
    orka6300::CameraStruct GetCameraStruct() const { return m_camera; }
    int GetValue1() const { return m_iValue1; }
    int GetValue2() const { return m_iValue2; }

private:
    int m_iState = 0;
    orka6300::CameraStruct m_camera;
    int m_iValue1 = 0;
    int m_iValue2 = 0;
};

// One record download notice (types 0 to 6). Its first text is never
// copied: it stays empty.
class CPlaybackDownloadEvent : public QEvent
{
public:
    CPlaybackDownloadEvent();
    explicit CPlaybackDownloadEvent(const PlaybackLogical::PlaybackDownloadNotice& notice);
    CPlaybackDownloadEvent(const CPlaybackDownloadEvent& other) = default;
    CPlaybackDownloadEvent& operator=(const CPlaybackDownloadEvent& other) = default;

    int GetType() const { return m_iType; }
    orka6300::CameraStruct GetCameraStruct() const { return m_camera; }
    int GetValue1() const { return m_iValue1; }
    int GetValue2() const { return m_iValue2; }
    std::string GetText1() const { return m_strText1; }
    std::string GetText2() const { return m_strText2; }
    std::int64_t GetBeginTime() const { return m_beginTime; }
    std::int64_t GetEndTime() const { return m_endTime; }
    std::string GetText3() const { return m_strText3; }
    std::string GetText4() const { return m_strText4; }
    int GetErrorModule() const { return m_iErrorModule; }
    int GetErrorCode() const { return m_iErrorCode; }

private:
    int m_iType = 0;
    orka6300::CameraStruct m_camera;
    int m_iValue1 = -1;
    int m_iValue2 = -1;
    std::string m_strText1;
    std::string m_strText2;
    std::int64_t m_beginTime = -1;
    std::int64_t m_endTime = -1;
    std::string m_strText3;
    std::string m_strText4;
    int m_iErrorModule = 0;
    int m_iErrorCode = 0;
};

// One event file download notice (types 0 to 6). Its second text is never
// copied: it stays empty.
class CEventDownloadEvent : public QEvent
{
public:
    CEventDownloadEvent();
    explicit CEventDownloadEvent(const PlaybackLogical::EventDownloadNotice& notice);
    CEventDownloadEvent(const CEventDownloadEvent& other) = default;
    CEventDownloadEvent& operator=(const CEventDownloadEvent& other) = default;

    int GetType() const { return m_iType; }
    orka6300::CameraStruct GetCameraStruct() const { return m_camera; }
    int GetValue() const { return m_iValue; }
    int GetValue1() const { return m_iValue1; }
    int GetValue2() const { return m_iValue2; }
    int GetValue3() const { return m_iValue3; }
    std::string GetText1() const { return m_strText1; }
    std::int64_t GetBeginTime() const { return m_beginTime; }
    std::int64_t GetEndTime() const { return m_endTime; }
    std::string GetText2() const { return m_strText2; }
    int GetErrorModule() const { return m_iErrorModule; }
    int GetErrorCode() const { return m_iErrorCode; }

private:
    int m_iType = 0;
    orka6300::CameraStruct m_camera;
    int m_iValue = -1;
    int m_iValue1 = 0;
    int m_iValue2 = 0;
    int m_iValue3 = 0;
    std::string m_strText1;
    std::int64_t m_beginTime = -1;
    std::int64_t m_endTime = -1;
    std::string m_strText2;
    int m_iErrorModule = 0;
    int m_iErrorCode = 0;
};

} // namespace OrkaPlayWindow

ORKA_DECLARE_METATYPE(OrkaPlayWindow::CLiveViewEvent)
ORKA_DECLARE_METATYPE(OrkaPlayWindow::CPlaybackRemoteEvent)
ORKA_DECLARE_METATYPE(OrkaPlayWindow::CSearchFileEvent)
