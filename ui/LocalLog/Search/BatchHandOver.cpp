/*
 * Sets the stop flag and counts wake-ups under one mutex, so a worker waiting in HandOver misses
 * neither.
 */
#include "ui/LocalLog/Search/BatchHandOver.h"

void CBatchHandOver::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = false;
}

void CBatchHandOver::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    m_wake.notify_one();
}

void CBatchHandOver::WakeUp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_wakes;
    m_wake.notify_one();
}
