#pragma once

// The preview engine's notices (CPreviewObserver::Update). Plain values the
// play windows' widget-free rules read too, so this header needs nothing.

namespace PreviewLogical {

// What a notice says, its number the one its receivers have always read.
enum PreviewNotice : int
{
    PreviewStarted = 0,
    PreviewStopped = 1,
    RecordStarted = 2,
    RecordStopped = 3,
    RecordFileFinished = 4, // text: the file's path; value1 1: the room ran out, the file ends early
    RecordRoomShort = 5,    // not enough room for recording; value1 1: a file notice follows
    StreamBack = 6,
    StreamLost = 7,      // the first notice of a loss; value1, value2: its error kind and code
    StreamStillLost = 8, // each retry of a loss; value1, value2 as for StreamLost
    SoundOpened = 9,
    SoundClosed = 10,
};

} // namespace PreviewLogical
