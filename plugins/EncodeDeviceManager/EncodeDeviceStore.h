#pragma once

// The plug-in's device store ("EncodeDevice" in the program folder): its
// devices with their channels and alarm inputs. Passwords are sealed at rest;
// rows read from the store carry them in the clear, in memory only. Every
// operation opens the file, does its work in one transaction and closes it,
// so any thread may call it. Outside values are always bound parameters.

#include <string>
#include <vector>

#include "EncodeDeviceManager.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {
namespace EncodeDevice {

struct StoreContents
{
    std::vector<DeviceRow> devices;
    std::vector<ChannelRow> channels;
    std::vector<AlarmInputRow> alarmInputs;
    std::vector<LinkageRow> linkages;
    std::vector<StorageServerRow> storageServers;
    std::vector<PresetNameRow> presetNames;
    bool groupsImported = true;
};

class CDeviceStore
{
public:
    explicit CDeviceStore(const std::string& path) : m_path(path) {}

    const std::string& Path() const { return m_path; }

    // Makes a missing store from the reference copy (owner-only, whole or
    // not at all). True when the store is there; otherwise false with the reason.
    bool CreateFromReference(const std::string& reference, std::string& error) const;

    // Reads everything; with `seal`, passwords still in the earlier Base64
    // form are sealed in place. False with the reason when the store cannot
    // be opened or is no device store.
    bool Read(StoreContents& contents, bool seal, std::string& error) const
    {
        return Read(contents, seal, true, error);
    }
    // True when Read would take the store; it opens no password (the key
    // that will open them may not be live yet) and writes nothing.
    bool Check(std::string& error) const;

    // The writes answer with the store's own error when refused (logged);
    // nothing of a refused one is kept.
    // Stores a new device and gives it the next free ID.
    [[nodiscard]] StoreResult InsertDevice(DeviceRow& row) const;
    // Stores the device's name and login; the stored password only when
    // `withPassword`.
    [[nodiscard]] StoreResult UpdateDevice(const DeviceRow& row, bool withPassword) const;
    // Removes the device with its channels and alarm inputs.
    [[nodiscard]] StoreResult DeleteDevice(int deviceID) const;
    // Adds channels and alarm inputs a device reported, giving them the
    // next free IDs.
    [[nodiscard]] StoreResult InsertElements(std::vector<ChannelRow>& channels,
                                             std::vector<AlarmInputRow>& alarmInputs) const;
    // Keeps whether the device is armed.
    [[nodiscard]] StoreResult SetAutoGuard(int deviceID, bool armed) const;
    // Stores client linkage records in place of the earlier ones, in one
    // transaction: all of them or none.
    [[nodiscard]] StoreResult SetLinkages(const std::vector<LinkageRow>& rows) const;
    // Keeps the storage server that records the channel (-1: none).
    [[nodiscard]] StoreResult SetStorageServer(int channelID, int storageServerID) const;
    // Keeps the name of the channel's preset (empty: none).
    [[nodiscard]] StoreResult SetPresetName(int channelID, int preset, const std::string& name) const;
    // Records that the devices were imported as groups.
    [[nodiscard]] StoreResult MarkGroupsImported() const;

private:
    bool Read(StoreContents& contents, bool seal, bool openPasswords, std::string& error) const;

    const std::string m_path;
};

} // namespace EncodeDevice
} // namespace orka6300
