#include "AlarmStoreNotice.h"

#include "InformationSink.h"
#include "StorageProblem.h"

namespace UiDataController {

CAlarmStoreNotice::CAlarmStoreNotice(orka6300::ILogcalLog* store, QObject* parent) : QObject(parent), m_store(store)
{
    m_store->SetAlarmStoreObserver(this);
}

CAlarmStoreNotice::~CAlarmStoreNotice() { m_store->SetAlarmStoreObserver(nullptr); }

void CAlarmStoreNotice::OnAlarmStoring(bool storing)
{
    QMetaObject::invokeMethod(this, "Show", Qt::QueuedConnection, Q_ARG(bool, storing));
}

QString CAlarmStoreNotice::NotStoredText()
{
    return StoreFailureText(tr("Alarms are not being stored: the local log cannot be written:"), "Local",
                            tr("the kept alarms are stored"));
}

QString CAlarmStoreNotice::StoredAgainText() { return tr("Alarms are being stored again."); }

QString CAlarmStoreNotice::KeptAtExitText(int count)
{
    return tr("Alarms the local log could not store: %1. They are lost if the program exits now.").arg(count) +
           QLatin1Char(' ') +
           StoreFailureText(tr("The local log cannot be written:"), "Local",
                            tr("choose OK to store them, or Cancel to exit without them"));
}

bool CAlarmStoreNotice::StoreKeptAtExit(orka6300::ILogcalLog* store, const std::function<bool(const QString&)>& retry)
{
    int kept = store->StoreKeptAlarms();
    while (kept > 0 && retry(KeptAtExitText(kept)))
        kept = store->StoreKeptAlarms();
    return kept == 0;
}

void CAlarmStoreNotice::Show(bool storing)
{
    ShowInformation(storing ? StoredAgainText() : NotStoredText(), nullptr, true);
}

} // namespace UiDataController
