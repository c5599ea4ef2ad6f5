#pragma once

// Tells the operator when alarms stop being stored in the local log (a full
// disk), with the cause, and when storing resumes: the store reports on its
// own thread, the notice is shown on the GUI thread.

#include <functional>

#include <QObject>

#include "Base/QtMetaType.h"
#include "logical/Local/LocalLogInterface.h"

namespace UiDataController {

class CAlarmStoreNotice : public QObject, public orka6300::IAlarmStoreObserver
{
    Q_OBJECT

public:
    // Watches the store until deleted.
    CAlarmStoreNotice(orka6300::ILogcalLog* store, QObject* parent);
    ~CAlarmStoreNotice() override;

    void OnAlarmStoring(bool storing, const orka6300::StoreFailure& refusal) override;
    void OnLogRowsLost(int rows, const orka6300::StoreFailure& refusal) override;

    // Why, as the refused write's own error tells it (a full volume with its
    // free bytes, a read-only folder, ...), and what to do.
    static QString NotStoredText(const orka6300::StoreFailure& refusal);
    static QString StoredAgainText();
    // Operation and system log rows the store refused: not kept.
    static QString LostText(int rows, const orka6300::StoreFailure& refusal);

    // At the operator's exit: the alarm rows and notations the store keeps
    // (the file refused them) are tried again while `retry`, told how many,
    // why (the error of the try refused last) and what to do, answers true;
    // false when some are left to the stop, which keeps them for the next
    // start.
    static bool StoreKeptAtExit(orka6300::ILogcalLog* store, const std::function<bool(const QString&)>& retry);
    static QString KeptAtExitText(int alarms, int notations, const orka6300::StoreFailure& refusal);
    // "2 alarms and 1 alarm notation".
    static QString KeptText(int alarms, int notations);

private:
    Q_INVOKABLE void Show(bool storing, const orka6300::StoreFailure& refusal);
    Q_INVOKABLE void ShowLost(int rows, const orka6300::StoreFailure& refusal);

    orka6300::ILogcalLog* const m_store;
};

} // namespace UiDataController

ORKA_DECLARE_METATYPE(orka6300::StoreFailure)
