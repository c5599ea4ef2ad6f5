#pragma once

// What the client, device and matrix log search threads share: one search
// at a time, its stop, and the wake after the page has taken a batch.

#include <QThread>

#include "ui/LocalLog/Search/BatchHandOver.h"

class CLogSearchThreadBase : public QThread
{
public:
    // False while a search runs; otherwise starts one at the creator's priority.
    bool StartSearch();
    // Asks the search to stop; a worker waiting for its batch to be taken goes on at once.
    void StopSearch();
    // The page has taken the latest batch.
    void WakeUp();

protected:
    explicit CLogSearchThreadBase(QObject* parent = nullptr);
    // For the destructors: stops the search and waits for its run to return,
    // before the members it reads go.
    void StopAndWait();

    CBatchHandOver m_handOver;
};
