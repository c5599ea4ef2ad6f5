#pragma once

// Tells the operator when alarms stop being stored in the local log (a full
// disk) and when storing resumes: the store reports on its own thread, the
// notice is shown on the GUI thread.

#include <QObject>

#include "logical/Local/LocalLogInterface.h"

namespace UiDataController {

class CAlarmStoreNotice : public QObject, public orka6300::IAlarmStoreObserver
{
    Q_OBJECT

public:
    // Watches the store until deleted.
    CAlarmStoreNotice(orka6300::ILogcalLog* store, QObject* parent);
    ~CAlarmStoreNotice() override;

    void OnAlarmStoring(bool storing) override;

    static QString NotStoredText();
    static QString StoredAgainText();

private:
    Q_INVOKABLE void Show(bool storing);

    orka6300::ILogcalLog* const m_store;
};

} // namespace UiDataController
