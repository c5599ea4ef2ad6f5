/*
 * Runs a device log search on its own thread. The caller stores login, range and device key first;
 * run then builds two finders that differ only in the last flag and hands both to
 * RunDeviceLogSearch, which gets the range, the device's find sizes and the signals.
 */
#include "ui/LocalLog/Search/RemoteLogSearchThread.h"

#include "ui/LocalLog/Search/DeviceLogSearch.h"

namespace {

const char* const kChannelContext = "CRemoteLogSearchThread";
const char* const kChannelText = QT_TRANSLATE_NOOP("CRemoteLogSearchThread", "Channel");

// Device log finds by time, of every type; `smart` is the finds' last flag.
class CDeviceLogFinder : public CSdkLogFinder<DeviceLogRecord>
{
public:
    CDeviceLogFinder(int loginID, bool smart)
        : CSdkLogFinder<DeviceLogRecord>(VEX_FindNextLog_V30), m_loginID(loginID), m_smart(smart)
    {}
    int Open(const SdkTime& start, const SdkTime& end) override
    {
        return VEX_FindDVRLog_V30(m_loginID, 2, 0, 0, &start, &end, m_smart);
    }

private:
    int m_loginID;
    bool m_smart;
};

} // namespace

// The literal exists to be collected for translation; Q_UNUSED keeps the compiler from warning
// about the constant.
CRemoteLogSearchThread::CRemoteLogSearchThread() { Q_UNUSED(kChannelText); }

// The wait belongs here, while the members run reads still exist.
CRemoteLogSearchThread::~CRemoteLogSearchThread() { StopAndWait(); }

void CRemoteLogSearchThread::SetSearchCondition(int loginID, const SdkTime* start, const SdkTime* end,
                                                const QString& device)
{
    m_device = device;
    m_loginID = loginID;
    // A null time becomes an all-zero one.
    m_start = start ? *start : SdkTime{};
    m_end = end ? *end : SdkTime{};
}

void CRemoteLogSearchThread::run()
{
    CDeviceLogFinder firstPass(m_loginID, false), secondPass(m_loginID, true);
    RunDeviceLogSearch({&firstPass, &secondPass}, m_start, m_end, true, m_findSizes[m_device],
                       SignalsOf(this, m_handOver, kChannelContext));
    emit SignalOver();
}
