#include "ui/LocalLog/Search/MatrixLogSearchThread.h"

#include "ui/LocalLog/Search/DeviceLogSearch.h"

namespace {

const char* const kChannelContext = "CMatrixLogSearchThread";
const char* const kChannelText = QT_TRANSLATE_NOOP("CMatrixLogSearchThread", "Channel");

// Matrix log finds by time, of every type, for the selector's part of the matrix.
class CMatrixLogFinder : public CSdkLogFinder<MatrixLogRecord>
{
public:
    CMatrixLogFinder(int loginID, const MatrixLogSelector& selector)
        : CSdkLogFinder<MatrixLogRecord>(VEX_FindNextLog_MATRIX), m_loginID(loginID), m_selector(selector)
    {}
    int Open(const SdkTime& start, const SdkTime& end) override
    {
        return VEX_FindDVRLog_Matrix(m_loginID, 2, 0, 0, &m_selector, &start, &end);
    }

private:
    int m_loginID;
    const MatrixLogSelector& m_selector;
};

} // namespace

CMatrixLogSearchThread::CMatrixLogSearchThread(QObject* parent) : CLogSearchThreadBase(parent)
{
    Q_UNUSED(kChannelText);
}

CMatrixLogSearchThread::~CMatrixLogSearchThread() { StopAndWait(); }

void CMatrixLogSearchThread::SetSearchCondition(int loginID, const MatrixLogSelector* selector, const SdkTime* start,
                                                const SdkTime* end, const QString& device)
{
    m_device = device;
    m_loginID = loginID;
    m_selector = selector ? *selector : MatrixLogSelector{};
    m_start = start ? *start : SdkTime{};
    m_end = end ? *end : SdkTime{};
}

void CMatrixLogSearchThread::run()
{
    // A stop ends the reading of a find, not the opening of the cycle's next one.
    CMatrixLogFinder finder(m_loginID, m_selector);
    RunDeviceLogSearch({&finder}, m_start, m_end, false, m_findSizes[m_device],
                       SignalsOf(this, m_handOver, kChannelContext));
    emit SignalOver();
}
