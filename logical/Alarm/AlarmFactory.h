#pragma once

// The factories of the four raw alarm messages. On the SDK's thread a factory
// only copies the record into a pooled task and posts it to the alarm work
// thread; there the task parses it into alarm objects, resolving the device,
// its channels and alarm inputs through the device-manager plug-in registry,
// and pushes them to the alarm center.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Task.h"
#include "logical/Alarm/ObjectPool.h"

struct VEX_ALARMER;

namespace orka6300 {

class IAlarm;

// The sizes the factories copy: the sending device's alarmer record and the
// alarm record of each command.
constexpr unsigned kAlarmerRecordSize = 372;
constexpr unsigned kAlarmRecordSize = 216;
constexpr unsigned kAlarmV30RecordSize = 268;
constexpr unsigned kAUXAlarmRecordSize = 340;
constexpr unsigned kMatrixAlarmRecordSize = 156;

// One message as it crossed from the SDK's thread: the command, the sending
// device's alarmer record and the alarm record, byte copies.
template <unsigned RecordSize>
struct RawAlarmMessage
{
    std::int32_t command;
    unsigned char alarmer[kAlarmerRecordSize];
    unsigned char record[RecordSize];

    // The SDK's handle of the sending device's login.
    int LoginID() const { return Read<std::int32_t>(alarmer, 8); }
    std::int32_t Int32(unsigned offset) const { return Read<std::int32_t>(record, offset); }
    unsigned char Byte(unsigned offset) const { return record[offset]; }

private:
    template <class T>
    static T Read(const unsigned char* base, unsigned offset)
    {
        T value;
        std::memcpy(&value, base + offset, sizeof(T));
        return value;
    }
};

class CBaseAlarmFactory
{
public:
    virtual ~CBaseAlarmFactory() = default;
    // On the SDK's thread: copy and post, within the center's intake bound.
    // A record shorter than the command's layout is dropped with a log line.
    virtual void OnMessage(int command, const VEX_ALARMER* alarmer, const char* buffer, unsigned int length) = 0;
};

namespace details {
// False, with a log line, for a message the factory cannot take: no record,
// or a record shorter than the command's layout.
bool IsAlarmMessageComplete(int command, const VEX_ALARMER* alarmer, const char* buffer, unsigned int length,
                            unsigned recordSize);
// The alarm center's bounded intake: room for one more record (false: dropped
// and counted), and the end of an admitted one.
bool AdmitAlarmRecord();
void AlarmRecordDone(bool parsed);
// Hands a filled parse task to the alarm work thread.
void PostAlarmTask(Base::CTask* task);
} // namespace details

// A parse task: the message copy and the factory that parses it.
template <class Factory, class Raw>
class CRawAlarmTask : public Base::CTask
{
    ORKA_POOLED_ALLOCATION(CRawAlarmTask)

public:
    explicit CRawAlarmTask(Factory* factory) : m_factory(factory) {}
    // Ends the record's place in the intake, parsed or not (a stop drops waiting tasks).
    ~CRawAlarmTask() override { details::AlarmRecordDone(m_parsed); }
    void Run() override
    {
        m_factory->ParseAlarm(m_raw);
        m_parsed = true;
    }
    Raw& Message() { return m_raw; }

private:
    Factory* m_factory;
    bool m_parsed = false;
    Raw m_raw;
};


template <class Derived, unsigned RecordSize>
class CRecordAlarmFactory : public CBaseAlarmFactory
{
public:
    typedef RawAlarmMessage<RecordSize> Raw;
    typedef CRawAlarmTask<Derived, Raw> Task;

    void OnMessage(int command, const VEX_ALARMER* alarmer, const char* buffer, unsigned int length) override
    {
        if (!details::IsAlarmMessageComplete(command, alarmer, buffer, length, RecordSize) ||
            !details::AdmitAlarmRecord())
            return;
        Task* task = new Task(static_cast<Derived*>(this));
        Raw& raw = task->Message();
        raw.command = command;
        std::memcpy(raw.alarmer, static_cast<const void*>(alarmer), kAlarmerRecordSize);
        std::memcpy(raw.record, buffer, RecordSize); // the length is at least this
        details::PostAlarmTask(task);
    }
};

// 0x1100: alarm input, disk, channel and device alarms with 16 32-bit flags.
class CAlarmFactory : public CRecordAlarmFactory<CAlarmFactory, kAlarmRecordSize>
{
public:
    typedef Raw RawAlarm;
    typedef Task CAlarmTask;
    void ParseAlarm(const RawAlarm& raw);
};

// 0x4000: the same with 64 channel flags and 33 disk flags of one byte each.
class CAlarmV30Factory : public CRecordAlarmFactory<CAlarmV30Factory, kAlarmV30RecordSize>
{
public:
    typedef Raw RawAlarmV30;
    typedef Task CAlarmV30Task;
    void ParseAlarm(const RawAlarmV30& raw);
};

// 0x2820: PIR, wireless and call-for-help alarms.
class CAUXAlarmResultFactory : public CRecordAlarmFactory<CAUXAlarmResultFactory, kAUXAlarmRecordSize>
{
public:
    typedef Raw RawAUXAlarm;
    typedef Task CAUXAlarmTask;
    void ParseAlarm(const RawAUXAlarm& raw);
};

// 0x1104: matrix boards, temperatures, fans, sub-systems and panels.
class CMatrixAlarmResultFactory : public CRecordAlarmFactory<CMatrixAlarmResultFactory, kMatrixAlarmRecordSize>
{
public:
    typedef Raw RawMatrixAlarm;
    typedef Task CMatrixAlarmTask;
    void ParseAlarm(const RawMatrixAlarm& raw);
};

// The words matrix objects are named with; the start-up puts in their
// translations.
struct MatrixNameWords
{
    std::string mainBoard = "Main Board";
    std::string board = "Board";
    std::string subSystem = "Sub System";
    std::string fan = "Fan";
};

MatrixNameWords GetMatrixNameWords();
void SetMatrixNameWords(const MatrixNameWords& words);

// "HDD1 HDD3" for flags set (equal to 1) at indexes 0 and 2.
std::string FormatDiskList(const int* flags, unsigned count);
// General notation, six significant digits: 45.5, 40.
std::string FloatToText(float value);

} // namespace orka6300
