#pragma once

// A large installation generated into a program folder, for tests and
// benchmarks: recorders of the simulated device network in
// devices/devices.json, the same recorders with their channels in the
// encoding-device plug-in's store, and groups holding the cameras in Entity.
// The folder must already hold the databases (a copy of the built program
// folder); the plug-in's and the groups' earlier rows are replaced, the other
// simulated devices of the folder stay.

#include <string>

namespace orka6300 {
namespace Installation {

struct Shape
{
    int recorders = 64;
    int channelsPerRecorder = 16;
    int alarmInputsPerRecorder = 0;
    // Groups the cameras are dealt into, in channel order; 0 puts none in Entity.
    int groups = 256;
    // Cameras of each group (the cameras after the last group's stay in no
    // group); 0 deals all cameras evenly.
    int camerasPerGroup = 0;
    // Stored as sealed passwords (false: the Base64 form of earlier versions,
    // which the plug-in seals on its first start).
    bool sealedPasswords = false;
    // More than the 1024 cameras in groups that adds allow (256 groups of at
    // most 64 still): the group manager loads whatever the store holds, so
    // benchmarks can show how group trees grow past it.
    bool pastGroupedCameraLimit = false;
    // Empty groups after the groups above, past the 256 groups that adds
    // allow (the group manager loads what the store holds), for benchmarks of
    // a start with many groups.
    int emptyGroups = 0;

    // One recorder of `channels` channels, all in one group.
    static Shape OneRecorder(int channels)
    {
        Shape shape;
        shape.recorders = 1;
        shape.channelsPerRecorder = channels;
        shape.groups = 1;
        return shape;
    }
    // The recorders above, the cameras dealt into `groups` groups of `camerasPerGroup`.
    static Shape InGroups(int groups, int camerasPerGroup)
    {
        Shape shape;
        shape.groups = groups;
        shape.camerasPerGroup = camerasPerGroup;
        return shape;
    }
};

// A fresh copy of the program folder `from` in a new folder of the temporary
// folder (TMPDIR, else /tmp) whose name starts with `name`; empty, with a
// message on standard error, on failure (nothing is left behind).
std::string CopyProgramFolder(const std::string& from, const std::string& name);

// The plug-in's identifier, as the cameras in Entity name it.
extern const char kEncodePluginID[];

// The simulated address of recorder `index` (0-based); all use port 8000.
std::string RecorderAddress(int index);
// The name and serial number of recorder `index` (0-based).
std::string RecorderName(int index);
std::string RecorderSerial(int index);
// The cameras of each group as the shape deals them, and the name of the
// grouped camera `index` (0-based, in channel order) in Entity.
int CamerasPerGroup(const Shape& shape);
std::string GroupedCameraName(const Shape& shape, int index);
// The plug-in's IDs: recorder i (0-based) is device i + 1, its channel c
// (0-based) channel i * channelsPerRecorder + c + 1.
inline int DeviceID(int recorder) { return recorder + 1; }
inline int ChannelID(const Shape& shape, int recorder, int channel)
{
    return recorder * shape.channelsPerRecorder + channel + 1;
}

// Writes the installation; false with the reason in `error`, also for a
// shape beyond the entity model's limits (256 groups besides the empty ones,
// 64 cameras a group, 1024 cameras in groups unless pastGroupedCameraLimit).
bool Generate(const std::string& programDir, const Shape& shape, std::string& error);

} // namespace Installation
} // namespace orka6300
