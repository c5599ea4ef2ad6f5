#pragma once

// Keeps the storage servers logged in and guarded: once at Start and then
// every three minutes it asks each server for a login or an alarm channel.
// Lives on the GUI thread; the logins and guards run as tasks of the servers.

#include <QtCore/QObject>

class QTimer;

namespace orka6300 {

class CGlobalTimer : public QObject
{
    Q_OBJECT

public:
    static const int kStorageServerCycleMs = 180000;

    explicit CGlobalTimer(QObject* parent = nullptr);
    ~CGlobalTimer() override;

    void Start();

private slots:
    void OnStorageServerCycleTimer();

private:
    QTimer* m_timer;
};

} // namespace orka6300
