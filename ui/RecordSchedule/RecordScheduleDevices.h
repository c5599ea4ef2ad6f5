#pragma once

// The record schedule page's device work over its state value: reading a
// camera's record settings from its device and its storage server, writing
// what changed (moving the camera between storage servers), and copying the
// settings to other cameras. It touches no widget and no entity: the page
// puts into the state what a load or a save needs (logins, the camera's
// identity, the copy targets) and shows what it leaves there (blocks,
// failures, notices).
//
// Load and Save run on the page's worker behind the wait dialog; the other
// reads are made on the GUI thread after a load.

#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "CapabilitySet/BasicCapability.h"
#include "CapabilitySet/JpegCaptureAbility.h"
#include "CapabilitySet/RecordAbility.h"
#include "ui/RecordSchedule/State/RecordScheduleState.h"

class CChannelParamAccessor;
class CDeviceParamAccessor;

class CRecordScheduleDevices
{
    Q_DECLARE_TR_FUNCTIONS(Orka6300::CRecordSchedule)

public:
    // A login started without waiting: the worker waits for its ID (-1: failed).
    using LoginWait = std::function<int()>;

    explicit CRecordScheduleDevices(RecordScheduleState& state);
    ~CRecordScheduleDevices();

    // Logins the next load or save waits for, instead of the IDs the state
    // holds: the camera's device, its storage server, the storage server
    // chosen for it.
    void WaitForDeviceLogin(LoginWait wait) { m_deviceLogin = std::move(wait); }
    void WaitForServerLogin(LoginWait wait) { m_serverLogin = std::move(wait); }
    void WaitForNewServerLogin(LoginWait wait) { m_newServerLogin = std::move(wait); }

    // The camera's blocks and its device's abilities (read again for a
    // device logged in anew), and the storage server's channel table when
    // the server's login changed. `hasServer`: the camera has a storage
    // server, whose login the state's ssObjectLoginID holds.
    void Load(bool hasServer);

    // After a load: whether the device has the holiday schedule.
    bool ReadHolidaySupport();
    struct ServerChannel
    {
        bool found = false;     // the camera is among the server's channels (state.nvrChannel)
        bool cvrFailed = false; // its CVR record channel information could not be read
    };
    // The camera's channel on its storage server, its CVR record channel
    // information and its record parameters there.
    ServerChannel ReadServerChannel();
    // The HDD numbers of the storage server (a CVR's).
    std::vector<int> ReadHddNumbers();

    // The camera's save, then the copy to the targets of the state.
    void Save();

    // A failure of `name` into the state's list.
    void Fail(const QString& name, const QString& message);

    const CapabilitySet::BasicCapability& BasicCapability() const { return m_basicCapability; }
    const CapabilitySet::JpegCaptureAbility& JpegAbility() const { return m_jpegAbility; }

private:
    void LoadChannelTable(int loginID, bool cvr, ChannelTable::Table& table);
    void LoadStorageServerChannels();

    void SaveCurrent();
    bool SaveRecordParameters(QString& reason);
    bool SaveSnapshotParameters(QString& reason);
    // The save of the camera's storage server side; false ends it.
    bool MoveOffOldServer(const QString& name);
    // The chosen server logged in, its table read, the camera there or room for it.
    bool ReachNewServer(const QString& name, ChannelTable::Table& table);
    bool PutOnNewServer(const QString& name, ChannelTable::Table& table);
    bool WriteServerSchedule(const QString& name);
    // Shared by the save and the copy, on the server of state.ssLoginID (the
    // removal: of ssLoginID) and its table in state.table; failures are
    // listed under `name`.
    bool RemoveFromServerTable(const QString& name, int ssLoginID, int channel);
    // The camera of state.identity found or added (credentials brought up to
    // date), the page written; `channel` its number there.
    bool PutOnServerTable(const QString& name, int& channel);
    // For a CVR the HDD status entry into `cvrBlock` (the channel's group as
    // read) and its write, then the storage server record parameters.
    bool WriteServerChannel(const QString& name, int channel, std::uint8_t* cvrBlock, int hdd);

    // The copy: the encoder and snapshot schedules to the targets' devices,
    // then the targets off their old storage servers and onto the chosen one
    // with its record schedule.
    void Copy();
    void CopyToDevices();
    void CopyOffOldServers();
    void CopyOntoServer(int hdd);
    // The state's camera identity becomes the target's.
    void TakeTarget(const CopyTargetRecord& target);

    void FailWithError(const QString& name, const char* text);
    // A device write for `name`: whether it took, noted in the state when it did.
    bool Took(const QString& name, bool written);
    // The name of the camera whose identity the state holds.
    QString CurrentName() const;
    QString LastErrorText() const;
    static int Waited(LoginWait& wait);

    RecordScheduleState& m_state;
    std::unique_ptr<CChannelParamAccessor> m_channels;
    std::unique_ptr<CDeviceParamAccessor> m_devices;
    LoginWait m_deviceLogin;
    LoginWait m_serverLogin;
    LoginWait m_newServerLogin;
    CapabilitySet::BasicCapability m_basicCapability;
    CapabilitySet::JpegCaptureAbility m_jpegAbility;
    CapabilitySet::RecordAbility m_recordAbility;
};
