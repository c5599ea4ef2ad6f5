#pragma once

// The factories of the four raw alarm messages. On the SDK's thread a factory
// only copies the record into the queue of the alarm work thread; there it
// is parsed into alarm objects, resolving the device, its channels and alarm
// inputs through the device-manager plug-in registry, which go to the alarm
// center.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct VEX_ALARMER;

namespace orka6300 {

class IAlarm;

// The sizes the factories copy: of the sending device's alarmer record its
// head up to the login ID, the one field the parse reads (the whole record,
// 372 bytes, more than doubled the copy on the SDK's thread), and the alarm
// record of each command.
constexpr unsigned kAlarmerCopiedSize = 12;
constexpr unsigned kAlarmRecordSize = 216;
constexpr unsigned kAlarmV30RecordSize = 268;
constexpr unsigned kAUXAlarmRecordSize = 340;
constexpr unsigned kMatrixAlarmRecordSize = 156;

// One message as it crossed from the SDK's thread: the command, the head of
// the sending device's alarmer record and the alarm record, byte copies.
template <unsigned RecordSize>
struct RawAlarmMessage
{
    std::int32_t command;
    unsigned char alarmer[kAlarmerCopiedSize];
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
// and counted).
bool AdmitAlarmRecord();

// Parses the message copy at `raw` (a RawAlarmMessage of the factory's size).
typedef void (*ParseRecordFn)(void* factory, const void* raw);
// Copies an admitted message for the parse thread: the command, the alarmer
// record and `recordSize` bytes of the record, laid out as RawAlarmMessage.
// The records wait in blocks and the parse thread takes every waiting block
// at once, so a burst costs one post to the work thread, not one a record.
void QueueAlarmRecord(ParseRecordFn parse, void* factory, int command, const VEX_ALARMER* alarmer, const char* record,
                      unsigned recordSize);
// From a stop on: the parse thread ends each record being parsed and drops
// the rest (each ends its place in the intake). Cleared by the next start.
void StopParsingAlarmRecords(bool stop);
// Records queued and not yet parsed nor dropped, the one being parsed left out.
int WaitingAlarmRecords();
} // namespace details

template <class Derived, unsigned RecordSize>
class CRecordAlarmFactory : public CBaseAlarmFactory
{
public:
    typedef RawAlarmMessage<RecordSize> Raw;
    static_assert(sizeof(Raw) == sizeof(std::int32_t) + kAlarmerCopiedSize + RecordSize &&
                      offsetof(Raw, record) == sizeof(std::int32_t) + kAlarmerCopiedSize,
                  "the queue lays a message out as its copy");

    void OnMessage(int command, const VEX_ALARMER* alarmer, const char* buffer, unsigned int length) override
    {
        if (!details::IsAlarmMessageComplete(command, alarmer, buffer, length, RecordSize) ||
            !details::AdmitAlarmRecord())
            return;
        // The length is at least the record's size.
        details::QueueAlarmRecord(&Parse, static_cast<Derived*>(this), command, alarmer, buffer, RecordSize);
    }

private:
    static void Parse(void* factory, const void* raw)
    {
        static_cast<Derived*>(factory)->ParseAlarm(*static_cast<const Raw*>(raw));
    }
};

// 0x1100: alarm input, disk, channel and device alarms with 16 32-bit flags.
class CAlarmFactory : public CRecordAlarmFactory<CAlarmFactory, kAlarmRecordSize>
{
public:
    typedef Raw RawAlarm;
    void ParseAlarm(const RawAlarm& raw);
};

// 0x4000: the same with 64 channel flags and 33 disk flags of one byte each.
class CAlarmV30Factory : public CRecordAlarmFactory<CAlarmV30Factory, kAlarmV30RecordSize>
{
public:
    typedef Raw RawAlarmV30;
    void ParseAlarm(const RawAlarmV30& raw);
};

// 0x2820: PIR, wireless and call-for-help alarms.
class CAUXAlarmResultFactory : public CRecordAlarmFactory<CAUXAlarmResultFactory, kAUXAlarmRecordSize>
{
public:
    typedef Raw RawAUXAlarm;
    void ParseAlarm(const RawAUXAlarm& raw);
};

// 0x1104: matrix boards, temperatures, fans, sub-systems and panels.
class CMatrixAlarmResultFactory : public CRecordAlarmFactory<CMatrixAlarmResultFactory, kMatrixAlarmRecordSize>
{
public:
    typedef Raw RawMatrixAlarm;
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
