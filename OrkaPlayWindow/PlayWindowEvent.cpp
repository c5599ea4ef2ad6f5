/*
 * Copies engine notices into self-contained values for the play windows and registers three of
 * those types with Qt's meta type system. Each converting constructor takes the fields its value
 * keeps; for playback, search and download notices it also translates the engine's type or state
 * code through a rule function, so receivers compare against the play windows' numbers and not the
 * engine's. The default constructors leave the header's initial values in place.
 */
#include "OrkaPlayWindow/PlayWindowEvent.h"
#include "Base/QtMetaType.h"

#include "OrkaPlayWindow/State/PlayWindowRules.h"
#include "PlaybackLogical/BasePlayback.h"
#include "PlaybackLogical/DownloadNotice.h"
#include "PlaybackLogical/SearchFile.h"
#include "PreviewLogical/BasePreview.h"

namespace OrkaPlayWindow {

CLiveViewEvent::CLiveViewEvent() : QEvent(QEvent::User) {}

// The state is taken over unchanged, unlike the codes of the other notices. The reconnected mark
// is not part of the notice and stays false until SetReconnected is called.
CLiveViewEvent::CLiveViewEvent(const PreviewLogical::PreviewStateInfo& info)
    : QEvent(QEvent::User), m_iType(info.state), m_iCameraID(static_cast<int>(info.cameraID)), m_strText(info.text),
      m_iValue1(info.value1), m_iValue2(info.value2)
{}

// Registered without the namespace: a connection made by signature text looks the type up by the
// name written in the signal, so the spelling there has to match this one.
void CLiveViewEvent::RegisterMetaType() { Base::RegisterMetaType<CLiveViewEvent>("CLiveViewEvent"); }

CPlaybackRemoteEvent::CPlaybackRemoteEvent() : QEvent(QEvent::User) {}

// The camera, texts and times are copied by value, so the event stays usable after the engine's
// notice is gone.
CPlaybackRemoteEvent::CPlaybackRemoteEvent(const PlaybackLogical::PlaybackNotice& notice)
    : QEvent(QEvent::User), m_iType(PlaybackEventType(notice.type)), m_bFlag(notice.flag), m_camera(notice.camera),
      m_iValue(notice.value), m_strFileName(notice.fileName), m_beginTime(notice.beginTime), m_endTime(notice.endTime),
      m_strText(notice.text), m_iErrorModule(notice.errorModule), m_iErrorCode(notice.errorCode)
{}

void CPlaybackRemoteEvent::RegisterMetaType() { Base::RegisterMetaType<CPlaybackRemoteEvent>("CPlaybackRemoteEvent"); }

CSearchFileEvent::CSearchFileEvent() : QEvent(QEvent::User) {}

CSearchFileEvent::CSearchFileEvent(const PlaybackLogical::SearchNotice& notice)
    : QEvent(QEvent::User), m_iState(SearchFileState(notice.state)), m_camera(notice.camera), m_iValue1(notice.value1),
      m_iValue2(notice.value2)
{}

void CSearchFileEvent::RegisterMetaType() { Base::RegisterMetaType<CSearchFileEvent>("CSearchFileEvent"); }

CPlaybackDownloadEvent::CPlaybackDownloadEvent() : QEvent(QEvent::User) {}

// Shares DownloadEventType with CEventDownloadEvent, so a type number means the same in both kinds
// of download event.
CPlaybackDownloadEvent::CPlaybackDownloadEvent(const PlaybackLogical::PlaybackDownloadNotice& notice)
    : QEvent(QEvent::User), m_iType(DownloadEventType(notice.type)), m_camera(notice.camera), m_iValue1(notice.value1),
      m_iValue2(notice.value2), m_strText2(notice.text2), m_beginTime(notice.beginTime), m_endTime(notice.endTime),
      m_strText3(notice.text3), m_strText4(notice.text4), m_iErrorModule(notice.errorModule),
      m_iErrorCode(notice.errorCode)
{}

CEventDownloadEvent::CEventDownloadEvent() : QEvent(QEvent::User) {}

CEventDownloadEvent::CEventDownloadEvent(const PlaybackLogical::EventDownloadNotice& notice)
    : QEvent(QEvent::User), m_iType(DownloadEventType(notice.type)), m_camera(notice.camera), m_iValue(notice.value),
      m_iValue1(notice.value1), m_iValue2(notice.value2), m_iValue3(notice.value3), m_strText1(notice.text1),
      m_beginTime(notice.beginTime), m_endTime(notice.endTime), m_iErrorModule(notice.errorModule),
      m_iErrorCode(notice.errorCode)
{}

} // namespace OrkaPlayWindow
