#pragma once

// The media engines' own error codes, left through Base::Error::SetLastError
// with the kind kMediaErrorKind; device refusals keep the device SDK's kind 1.
// The data controller holds the texts (GetErrorInfoByCode).

namespace MediaCore {

constexpr int kMediaErrorKind = 2;

enum MediaError
{
    kErrParameter = 1,     // invalid parameter
    kErrOrder = 2,         // the call does not fit the engine's state
    kErrNoCamera = 3,      // no camera bound, or the camera has no device
    kErrOpenFile = 4,      // the file cannot be opened or is damaged
    kErrWriteFile = 5,     // the file cannot be written
    kErrDiskFull = 6,      // not enough room in the folder
    kErrNoPicture = 7,     // no picture decoded yet
    kErrNoSoundDevice = 8, // no sound output device
    kErrNoSound = 9,       // the stream or file has no sound
    kErrDecoder = 10,      // the pictures cannot be decoded
    kErrNoRecord = 11,     // no recording at that time
    kErrNotSupported = 12, // the engine does not offer this
    kErrStreamLost = 13,   // the stream stopped delivering
    kErrMediaLibs = 14,    // the media libraries could not be loaded
};

// The code a failure of `code` is told as: a file, picture or sound that failed
// after the media libraries could not be loaded is kErrMediaLibs (the file or
// stream is not at fault), any other the code itself.
int Told(int code);
// Sets (kMediaErrorKind, Told(code)) as the calling thread's last error; returns false.
bool Fail(int code);
// Sets (1, the device SDK's last error); returns false.
bool FailDevice();

} // namespace MediaCore
