#include "AlarmStoreNotice.h"

#include "Base/QtMetaType.h"
#include "InformationSink.h"
#include "StorageProblem.h"

namespace UiDataController {

CAlarmStoreNotice::CAlarmStoreNotice(orka6300::ILogcalLog* store, QObject* parent) : QObject(parent), m_store(store)
{
    Base::RegisterMetaType<orka6300::StoreFailure>("orka6300::StoreFailure");
    m_store->SetAlarmStoreObserver(this);
}

CAlarmStoreNotice::~CAlarmStoreNotice() { m_store->SetAlarmStoreObserver(nullptr); }

void CAlarmStoreNotice::OnAlarmStoring(bool storing, const orka6300::StoreFailure& refusal)
{
    // The refusal goes with the notice: the text is made on the GUI thread.
    QMetaObject::invokeMethod(this, "Show", Qt::QueuedConnection, Q_ARG(bool, storing),
                              Q_ARG(orka6300::StoreFailure, refusal));
}

void CAlarmStoreNotice::OnLogRowsLost(int rows, const orka6300::StoreFailure& refusal)
{
    QMetaObject::invokeMethod(this, "ShowLost", Qt::QueuedConnection, Q_ARG(int, rows),
                              Q_ARG(orka6300::StoreFailure, refusal));
}

QString CAlarmStoreNotice::NotStoredText(const orka6300::StoreFailure& refusal)
{
    return StoreAnswerText(tr("Alarms are not being stored: the local log cannot be written:"), "Local",
                           orka6300::StoreResult::Refused(refusal), tr("the kept alarms are stored"));
}

QString CAlarmStoreNotice::StoredAgainText() { return tr("Alarms are being stored again."); }

QString CAlarmStoreNotice::LostText(int rows, const orka6300::StoreFailure& refusal)
{
    return tr("Log entries the local log could not store: %1. They are lost.").arg(rows) + QLatin1Char(' ') +
           StoreAnswerText(tr("The local log cannot be written:"), "Local", orka6300::StoreResult::Refused(refusal),
                           tr("later entries are stored"));
}

QString CAlarmStoreNotice::KeptAtExitText(int count, const orka6300::StoreFailure& refusal)
{
    return tr("Alarms the local log could not store: %1. They are lost if the program exits now.").arg(count) +
           QLatin1Char(' ') +
           StoreAnswerText(tr("The local log cannot be written:"), "Local", orka6300::StoreResult::Refused(refusal),
                           tr("choose OK to store them, or Cancel to exit without them"));
}

bool CAlarmStoreNotice::StoreKeptAtExit(orka6300::ILogcalLog* store, const std::function<bool(const QString&)>& retry)
{
    orka6300::StoreFailure refusal;
    int kept = store->StoreKeptAlarms(&refusal);
    while (kept > 0 && retry(KeptAtExitText(kept, refusal)))
        kept = store->StoreKeptAlarms(&refusal);
    return kept == 0;
}

void CAlarmStoreNotice::Show(bool storing, const orka6300::StoreFailure& refusal)
{
    ShowInformation(storing ? StoredAgainText() : NotStoredText(refusal), nullptr, true);
}

void CAlarmStoreNotice::ShowLost(int rows, const orka6300::StoreFailure& refusal)
{
    ShowInformation(LostText(rows, refusal), nullptr, true);
}

} // namespace UiDataController
