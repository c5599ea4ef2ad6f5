/*
 * Turns event texts into list rows in two steps. The slot stamps a text with the current time and
 * posts it to the model itself as an event. The row is built only when that event is delivered, so
 * the caller never touches the items.
 */
#include "ui/MainWindow/Title/AlarmEvent/Model/EventModel.h"

#include <QCoreApplication>
#include <QStandardItem>

#include "Base/TimeUtil.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/RowColours.h"

namespace {

QStandardItem* NewRowItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setData(UnreadRowColour(), Qt::ForegroundRole);
    item->setEditable(false);
    return item;
}

} // namespace

CEventModel::CEventModel(QObject* parent, QObject* eventSource) : QStandardItemModel(0, 2, parent)
{
    const char* headers[] = {QT_TRANSLATE_NOOP("CEventModel", "Time"), QT_TRANSLATE_NOOP("CEventModel", "Description")};
    for (int column = 0; column < 2; ++column) {
        setHeaderData(column, Qt::Horizontal, tr(headers[column]), Qt::DisplayRole);
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
    // The string-based connect is resolved at run time, because the source is known only as a
    // QObject; both signatures must match the declared signal and slot.
    if (eventSource)
        connect(eventSource, SIGNAL(SignalShowEventInfo(QString)), this, SLOT(OnAddEvent(QString)));
}

void CEventModel::OnAddEvent(const QString& text)
{
    PostEvent(text, QDateTime::fromSecsSinceEpoch(Base::TimeUtil::Now()));
}

void CEventModel::PostEvent(const QString& text, const QDateTime& time)
{
    // The event must be on the heap: Qt's queue takes ownership and deletes it after delivery.
    QCoreApplication::postEvent(this, new CErrorEvent(time, text));
}

void CEventModel::customEvent(QEvent* event)
{
    // Only our own notices; anything else posted here goes to the base class.
    if (event->type() != CErrorEvent::kType) {
        QStandardItemModel::customEvent(event);
        return;
    }
    const auto* notice = static_cast<const CErrorEvent*>(event);
    // In a full list row 999 goes first, so inserting at row 0 brings the count back to 1000.
    if (rowCount() >= kMaxRows)
        removeRow(kMaxRows - 1);
    // Line breaks and runs of blanks are folded for the one-line cell; the tool tip keeps the text
    // as it came.
    QStandardItem* description = NewRowItem(notice->GetText().simplified());
    description->setToolTip(notice->GetText());
    insertRow(0, {NewRowItem(notice->GetTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))), description});
}

SysOptSaveResult::SysOptSaveResult()
    : Status(0), VideoPathChanged(false), PlayPerformanceChanged(false), NetworkPerformanceChanged(false),
      DisplayScaleChanged(false)
{}
