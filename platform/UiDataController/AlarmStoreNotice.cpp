/*
 * Turns the alarm store's reports into messages for the operator. A report arrives through the
 * observer methods, is queued with its refusal to this object's own thread, and there becomes text
 * and is shown. The text builders are static and need no observer, so the exit dialogue uses them
 * too. That path is synchronous: it asks the store to write again and lets a callback decide after
 * each refusal.
 */
#include "AlarmStoreNotice.h"

#include <QStringList>

#include "Base/QtMetaType.h"
#include "InformationSink.h"
#include "StorageProblem.h"
#include "logical/Common/NextStartFile.h"

namespace UiDataController {

CAlarmStoreNotice::CAlarmStoreNotice(orka6300::ILogcalLog* store, QObject* parent) : QObject(parent), m_store(store)
{
    // A queued call copies its arguments through Qt's meta-type system, so the type must be
    // registered before the store can report; hence this precedes the observer call.
    Base::RegisterMetaType<orka6300::StoreFailure>("orka6300::StoreFailure");
    m_store->SetAlarmStoreObserver(this);
}

// The store must outlive this object, because it is called here to drop the pointer. Qt discards
// queued calls still pending for a destroyed object.
CAlarmStoreNotice::~CAlarmStoreNotice() { m_store->SetAlarmStoreObserver(nullptr); }

void CAlarmStoreNotice::OnAlarmStoring(bool storing, const orka6300::StoreFailure& refusal)
{
    // The refusal goes with the notice: the text is made on the GUI thread.
    QMetaObject::invokeMethod(this, "Show", Qt::QueuedConnection, Q_ARG(bool, storing),
                              Q_ARG(orka6300::StoreFailure, refusal));
}

void CAlarmStoreNotice::OnLogRowsLost(int rows, const orka6300::StoreFailure& refusal)
{
    // The method is found by its name at run time, so renaming ShowLost or changing its parameters
    // compiles but the call then fails.
    QMetaObject::invokeMethod(this, "ShowLost", Qt::QueuedConnection, Q_ARG(int, rows),
                              Q_ARG(orka6300::StoreFailure, refusal));
}

QString CAlarmStoreNotice::NotStoredText(const orka6300::StoreFailure& refusal)
{
    return StoreAnswerText(tr("Alarms are not being stored: the local log cannot be written:"), "Local",
                           orka6300::StoreResult::Refused(refusal),
                           tr("the kept alarms are stored (a stop keeps them for the next start)"));
}

QString CAlarmStoreNotice::StoredAgainText() { return tr("Alarms are being stored again."); }

QString CAlarmStoreNotice::LostText(int rows, const orka6300::StoreFailure& refusal)
{
    return tr("Log entries the local log could not store: %1. They are lost.").arg(rows) + QLatin1Char(' ') +
           StoreAnswerText(tr("The local log cannot be written:"), "Local", orka6300::StoreResult::Refused(refusal),
                           tr("later entries are stored"));
}

QString CAlarmStoreNotice::KeptText(int alarms, int notations)
{
    QStringList kept;
    // The alarm part also appears when both counts are zero, so the text is never empty: 0 and 0
    // give "0 alarms", 0 and 2 give only "2 alarm notations".
    if (alarms > 0 || notations == 0)
        kept << (alarms == 1 ? tr("1 alarm") : tr("%1 alarms").arg(alarms));
    if (notations > 0)
        kept << (notations == 1 ? tr("1 alarm notation") : tr("%1 alarm notations").arg(notations));
    return kept.join(tr(" and "));
}

QString CAlarmStoreNotice::KeptAtExitText(int alarms, int notations, const orka6300::StoreFailure& refusal)
{
    // Without a runtime folder the stop has nowhere to keep them.
    const bool keptForStart = !orka6300::NextStartFile::Path().empty();
    const QString kept = KeptText(alarms, notations);
    // One flag picks both sentences, so the promise and the advice on Cancel agree.
    return (keptForStart
                ? tr("The local log could not store %1. They are kept for the next start if the program exits now.")
                : tr("The local log could not store %1. They are lost if the program exits now."))
               .arg(kept) +
           QLatin1Char(' ') +
           StoreAnswerText(tr("The local log cannot be written:"), "Local", orka6300::StoreResult::Refused(refusal),
                           keptForStart
                               ? tr("choose OK to store them now, or Cancel to exit and store them at the next start")
                               : tr("choose OK to store them, or Cancel to exit without them"));
}

bool CAlarmStoreNotice::StoreKeptAtExit(orka6300::ILogcalLog* store, const std::function<bool(const QString&)>& retry)
{
    orka6300::StoreFailure refusal;
    int notations = 0;
    int kept = store->StoreKeptAlarms(&refusal, &notations);
    // The store's count includes the notations: 3 kept with 1 notation reads "2 alarms and 1 alarm
    // notation". Each try refreshes the counts and the refusal for the next question; with nothing
    // kept, retry is not called.
    while (kept > 0 && retry(KeptAtExitText(kept - notations, notations, refusal)))
        kept = store->StoreKeptAlarms(&refusal, &notations);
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
