#pragma once

// Small pieces every event page shares: the label of an analog alarm output,
// device name fields, the copy dialog's choices and a page's write target.

#include <cstddef>
#include <string>

#include <QString>

#include "logical/Common/AlarmOutputName.h"

class QTextCodec;

// Names inside device parameter blocks are fixed fields of this many bytes,
// zero-filled and not necessarily zero-terminated.
constexpr std::size_t kSdkNameLength = 32;

// The text of a device name field: exactly kSdkNameLength bytes are read, so
// a field without a zero byte gives all of them. A null codec is the default
// one (the pages pass GBK). A null field gives the empty text.
QString SdkNameToQString(const char* field, QTextCodec* codec);

// Writes a name into a device name field of kSdkNameLength bytes, encoded
// with the codec (null: the default one) and zero-filled. A name that does
// not fit is cut after its last whole character that does, so no double-byte
// character is split; a name of exactly kSdkNameLength bytes fills the field
// without a terminating zero. Nothing is written to a null field.
void QStringToSdkName(const QString& name, QTextCodec* codec, char* field);

// What the copy dialog of an event page was asked to copy, in the dialog's
// order; items 1 to 4 are device settings, 5 and 6 client-side ones.
struct EventCopyItems
{
    bool bEnable = false;
    bool bArmSchedule = false;
    bool bArmRegions = false; // "Alarm Status" on the alarm input page
    bool bSensitivity = false;
    bool bLocalLinkage = false;
    bool bLinkCamera = false;
};

// One element an event page writes: the device's login handle, the channel
// and sub-channel (-1 when not used) and the element's name for messages.
struct EventConfigTarget
{
    EventConfigTarget() = default;
    EventConfigTarget(int loginID, int channel, int subChannel, const QString& name)
        : nLoginID(loginID), nChannel(channel), nSubChannel(subChannel), strName(name)
    {}

    int nLoginID = -1;
    int nChannel = -1;
    int nSubChannel = -1;
    QString strName;
};
