// The play windows' notice values: defaults, what each copies of its engine
// record and how it renumbers the codes, and their meta types.

#include <gtest/gtest.h>

#include <QVariant>

#include "OrkaPlayWindow/PlayWindowEvent.h"
#include "PlaybackLogical/BasePlayback.h"
#include "PlaybackLogical/DownloadNotice.h"
#include "PlaybackLogical/SearchFile.h"
#include "PreviewLogical/BasePreview.h"

using namespace OrkaPlayWindow;

namespace {

// An id of 41, a name and a channel number, so that a copied camera can be told from the default
// one, whose id is -1.
orka6300::CameraStruct Gate()
{
    orka6300::CameraStruct camera;
    camera.cameraID = 41;
    camera.cameraName = "Gate";
    camera.channelNo = 3;
    return camera;
}

// The starting values are not uniform: a live view event starts with type 1 and the others checked
// here with 0, and unset numbers are -1 in some fields and 0 in others.
TEST(PlayWindowEvent, DefaultsAreTheRecordsOfNothing)
{
    const CLiveViewEvent live;
    EXPECT_EQ(live.type(), QEvent::User);
    EXPECT_EQ(live.GetType(), 1);
    EXPECT_EQ(live.GetCameraID(), -1);
    EXPECT_EQ(live.GetText(), "");
    EXPECT_EQ(live.GetValue1(), 0);
    EXPECT_FALSE(live.IsReconnected());
    const CPlaybackRemoteEvent playback;
    EXPECT_EQ(playback.GetType(), 0);
    EXPECT_EQ(playback.GetValue(), -1);
    EXPECT_EQ(playback.GetBeginTime(), -1);
    EXPECT_EQ(playback.GetCameraStruct().cameraID, -1);
    EXPECT_EQ(CSearchFileEvent().GetState(), 0);
    EXPECT_EQ(CPlaybackDownloadEvent().GetValue1(), -1);
    // Here value starts at -1 but value1 at 0, while value1 of the playback download event above
    // starts at -1.
    EXPECT_EQ(CEventDownloadEvent().GetValue(), -1);
    EXPECT_EQ(CEventDownloadEvent().GetValue1(), 0);
}

// Each block fills an engine record with values that differ between fields, so a swapped copy
// fails, and builds the event from it. The record is then reused with another code to probe the
// renumbering; a code without a counterpart becomes 0.
TEST(PlayWindowEvent, EachCopiesItsRecordAndRenumbersTheCode)
{
    PreviewLogical::PreviewStateInfo info;
    info.state = 7;
    info.cameraID = 41;
    info.text = "/v/41_1.mp4";
    info.value1 = 2;
    info.value2 = 9;
    const CLiveViewEvent live(info);
    EXPECT_EQ(live.GetType(), 7);
    EXPECT_EQ(live.GetCameraID(), 41);
    EXPECT_EQ(live.GetText(), "/v/41_1.mp4");
    EXPECT_EQ(live.GetValue1(), 2);
    EXPECT_EQ(live.GetValue2(), 9);

    PlaybackLogical::PlaybackNotice notice;
    notice.type = 18;
    notice.value = 5;
    notice.flag = true;
    notice.camera = Gate();
    notice.fileName = "clip.mp4";
    // Filled so that an event taking its text from the wrong field fails: GetText must give text,
    // not text2.
    notice.text2 = "not copied";
    notice.text = "clip.jpg";
    notice.beginTime = 100;
    notice.endTime = 200;
    notice.errorModule = 2;
    notice.errorCode = 7;
    const CPlaybackRemoteEvent playback(notice);
    EXPECT_EQ(playback.GetType(), 27);
    EXPECT_TRUE(playback.GetFlag());
    EXPECT_EQ(playback.GetCameraStruct().cameraName, "Gate");
    EXPECT_EQ(playback.GetValue(), 5);
    EXPECT_EQ(playback.GetFileName(), "clip.mp4");
    EXPECT_EQ(playback.GetText(), "clip.jpg");
    EXPECT_EQ(playback.GetBeginTime(), 100);
    EXPECT_EQ(playback.GetEndTime(), 200);
    EXPECT_EQ(playback.GetErrorModule(), 2);
    EXPECT_EQ(playback.GetErrorCode(), 7);
    // The playback codes follow no fixed offset: 18 becomes 27, but 22 becomes 20, and 30 becomes
    // 0.
    notice.type = 22;
    EXPECT_EQ(CPlaybackRemoteEvent(notice).GetType(), 20);
    notice.type = 30;
    EXPECT_EQ(CPlaybackRemoteEvent(notice).GetType(), 0);

    PlaybackLogical::SearchNotice search;
    search.state = 3;
    search.camera = Gate();
    search.value1 = 1;
    search.value2 = 23;
    const CSearchFileEvent found(search);
    EXPECT_EQ(found.GetState(), 4);
    EXPECT_EQ(found.GetCameraStruct().cameraID, 41);
    EXPECT_EQ(found.GetValue2(), 23);
    // State 3 becomes 4, but 4 becomes 0 and not 5, so adding one to any state would be wrong.
    search.state = 4;
    EXPECT_EQ(CSearchFileEvent(search).GetState(), 0);

    PlaybackLogical::PlaybackDownloadNotice download;
    download.type = 6;
    download.camera = Gate();
    download.value1 = 1;
    download.value2 = 2;
    download.text1 = "never copied";
    download.text2 = "b";
    download.beginTime = 10;
    download.endTime = 20;
    download.text3 = "c";
    download.text4 = "d";
    download.errorCode = 4;
    const CPlaybackDownloadEvent recordDownload(download);
    EXPECT_EQ(recordDownload.GetType(), 6);
    EXPECT_EQ(recordDownload.GetText1(), "");
    // Joining the three texts checks their order as well: two swapped fields would give, say,
    // "cbd".
    EXPECT_EQ(recordDownload.GetText2() + recordDownload.GetText3() + recordDownload.GetText4(), "bcd");
    EXPECT_EQ(recordDownload.GetEndTime(), 20);
    EXPECT_EQ(recordDownload.GetErrorCode(), 4);
    // Download types keep their number up to 6 here; 7 falls to 0.
    download.type = 7;
    EXPECT_EQ(CPlaybackDownloadEvent(download).GetType(), 0);

    PlaybackLogical::EventDownloadNotice eventDownload;
    eventDownload.type = 2;
    eventDownload.value = 8;
    eventDownload.value3 = 3;
    eventDownload.text1 = "a";
    // The reverse of the playback download: here text1 is copied and text2 is left empty.
    eventDownload.text2 = "never copied";
    const CEventDownloadEvent eventFile(eventDownload);
    EXPECT_EQ(eventFile.GetType(), 2);
    EXPECT_EQ(eventFile.GetValue(), 8);
    EXPECT_EQ(eventFile.GetValue3(), 3);
    EXPECT_EQ(eventFile.GetText1(), "a");
    EXPECT_EQ(eventFile.GetText2(), "");
}

TEST(PlayWindowEvent, MetaTypesUnderTheirNamesCarryWholeCopies)
{
    CLiveViewEvent::RegisterMetaType();
    CPlaybackRemoteEvent::RegisterMetaType();
    CSearchFileEvent::RegisterMetaType();
    // The lookup by string at run time finds a type under exactly the name it was registered with,
    // here without the namespace.
    for (const char* name : {"CLiveViewEvent", "CPlaybackRemoteEvent", "CSearchFileEvent"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    PreviewLogical::PreviewStateInfo info;
    info.state = 6;
    info.cameraID = 3;
    CLiveViewEvent event(info);
    // The flag is set after construction and starts as false, so finding it true in the copy shows
    // that the variant carries the event's whole state, not just what came from the record.
    event.SetReconnected(true);
    const QVariant copy = QVariant::fromValue(event);
    const CLiveViewEvent back = copy.value<CLiveViewEvent>();
    EXPECT_EQ(back.GetType(), 6);
    EXPECT_EQ(back.GetCameraID(), 3);
    EXPECT_TRUE(back.IsReconnected());
}

} // namespace
