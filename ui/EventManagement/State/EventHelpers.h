#pragma once

// Small pieces every event page shares: the label of an analog alarm output,
// the copy dialog's choices and a page's write target.

#include <string>

#include <QString>

#include "logical/Common/AlarmOutputName.h"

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
// and sub-channel (-1 when not used), the element's name for messages, and
// the device's answer to a write it refused.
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
    QString strCause;
};
