/*
 * Starts a search thread and passes stop and wake requests on to its hand-over object.
 */
#include "ui/LocalLog/Search/LogSearchThreadBase.h"

CLogSearchThreadBase::CLogSearchThreadBase(QObject* parent) : QThread(parent) { RegisterLogSearchMetaTypes(); }

bool CLogSearchThreadBase::StartSearch()
{
    if (isRunning())
        return false;
    // Comes before start(), so the worker finds the hand-over already begun.
    m_handOver.Start();
    start(QThread::InheritPriority);
    return true;
}

void CLogSearchThreadBase::StopSearch() { m_handOver.Stop(); }

void CLogSearchThreadBase::WakeUp() { m_handOver.WakeUp(); }

void CLogSearchThreadBase::StopAndWait()
{
    StopSearch();
    wait();
}
