#include "AlarmStoreNotice.h"

#include "InformationSink.h"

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
    return tr("Alarms are not being stored: the local log cannot be written (is the disk full?). "
              "They are kept and stored when it can be written again.");
}

QString CAlarmStoreNotice::StoredAgainText() { return tr("Alarms are being stored again."); }

void CAlarmStoreNotice::Show(bool storing)
{
    ShowInformation(storing ? StoredAgainText() : NotStoredText(), nullptr, true);
}

} // namespace UiDataController
