/*
 * Turns each client alarm from the listener into one row of nine items, inserted at the top.
 * OnAlarmInfoEvent builds the whole row first, pairs a stop with its start by alarm ID, and emits
 * its signals once the row is in place. The hidden data sits mostly on the preview column's item,
 * which is therefore where GetPreviewAlarms and the preview window search. m_counter is the last
 * number given out, and the top-down order is what makes the first match the newest one.
 */
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDateTime>
#include <QPixmap>

#include "Base/TimeUtil.h"
#include "pictures/Alarm.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmEventAlarmListener.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/RowColours.h"
#include "ui/MainWindow/Title/AlarmEvent/State/AlarmPanelState.h"

namespace {

// The preview window parses this text back with an equal format, so the two must change together.
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// Items start in the unread colour and read-only; the notation item lifts the latter for itself.
QStandardItem* NewItem(const QString& text = QString())
{
    auto* item = new QStandardItem(text);
    item->setData(UnreadRowColour(), Qt::ForegroundRole);
    item->setEditable(false);
    return item;
}

QString Tr(const char* text) { return QCoreApplication::translate("CAlarmModel", text); }

} // namespace

CAlarmModel::CAlarmModel(QObject* parent) : QStandardItemModel(0, ColumnCount, parent)
{
    // The macro only marks the texts for translation; Tr looks them up when the headers are set,
    // in the context named here.
    static const char* const headers[ColumnCount] = {QT_TRANSLATE_NOOP("CAlarmModel", "ID"),
                                                     QT_TRANSLATE_NOOP("CAlarmModel", "Alarm Time"),
                                                     QT_TRANSLATE_NOOP("CAlarmModel", "Alarm Source"),
                                                     QT_TRANSLATE_NOOP("CAlarmModel", "Alarm Detail"),
                                                     QT_TRANSLATE_NOOP("CAlarmModel", "Alarm Content"),
                                                     QT_TRANSLATE_NOOP("CAlarmModel", "Preview"),
                                                     QT_TRANSLATE_NOOP("CAlarmModel", "Send Email"),
                                                     QT_TRANSLATE_NOOP("CAlarmModel", "Show In TV Wall"),
                                                     QT_TRANSLATE_NOOP("CAlarmModel", "Alarm Notation")};
    for (int column = 0; column < ColumnCount; ++column) {
        setHeaderData(column, Qt::Horizontal, Tr(headers[column]), Qt::DisplayRole);
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
    CAlarmEventAlarmListener* listener = CAlarmEventAlarmListener::Instance();
    // The listener may have been made before the controller existed, so each new model gives it
    // another chance to connect.
    listener->Attach();
    connect(listener, &CAlarmEventAlarmListener::SignalAlarmInfoEvent, this, &CAlarmModel::OnAlarmInfoEvent);
}

QString CAlarmModel::GetAlarmTypeText(int alarmType)
{
    const char* text = AlarmPanel::LookUpAlarmType(alarmType).text;
    // An empty text is returned as it is, because looking up an empty source text in a Qt
    // translation can yield the catalogue's header.
    return *text ? Tr(text) : QString();
}

QString CAlarmModel::GetDeviceTypeText(int category)
{
    const char* text = AlarmPanel::DeviceCategoryText(category);
    return *text ? Tr(text) : QString();
}

void CAlarmModel::OnAlarmInfoEvent(const UiDataController::ClientAlarmValues& alarm)
{
    const ClientLinkageFlags& linkage = alarm.linkage;
    const QString source = GetDeviceTypeText(alarm.deviceCategory) + QLatin1Char(':') + alarm.sourceName;
    const QString typeText = GetAlarmTypeText(alarm.alarmType);
    const QString detail = QString::fromStdString(alarm.detail);
    const bool start = alarm.start;
    const unsigned alarmID = unsigned(alarm.alarmID);

    // Making room before the insert keeps the limit: at 1000 rows, row 999, the oldest, goes
    // first. A stop whose start row has been dropped finds no match below and gets a number of its
    // own.
    if (rowCount() >= kMaxRows)
        removeRow(kMaxRows - 1);

    QList<QStandardItem*> row;
    // Column 0: the number; a stop row takes its start row's number and notation.
    ++m_counter;
    QStandardItem* idItem = NewItem(QString::number(m_counter));
    idItem->setData(m_counter + 1000, SortRole);
    QString notation;
    if (!start) {
        // The search runs down from row 0 and ends at the first hit, so the newest row with this
        // alarm ID is taken.
        const QModelIndexList hits =
            match(index(0, PreviewColumn), AlarmIDRole, QVariant(alarmID), 1, Qt::MatchExactly);
        if (!hits.isEmpty()) {
            const unsigned number = hits.first().data(NumberRole).toUInt();
            idItem->setText(QString::number(number));
            // The sort key follows the number shown, so a stop shown as 7 has the key 1007, just
            // as its start does.
            idItem->setData(number + 1000u, SortRole);
            notation = index(hits.first().row(), NotationColumn).data().toString();
            // Gives the unused number back: with the counter at 7, a stop of alarm 5 raises it to
            // 8, shows 5 and leaves 7, so the next start still gets 8.
            --m_counter;
        }
    }
    row << idItem;

    AddedRow added;
    added.source = source;
    added.detail = detail;
    // Column 1: the alarm's own time for a start, the arrival for a stop.
    QStandardItem* timeItem = NewItem();
    if (start) {
        added.time = QDateTime::fromSecsSinceEpoch(alarm.time).toString(QLatin1String(kTimeFormat));
    } else {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(Base::TimeUtil::Now());
        added.time = now.toString(QLatin1String(kTimeFormat));
        // FlagRole means something else in each column: the arrival time of a stop here, the
        // filter key in the content column, and whether the row can be previewed in the preview
        // column.
        timeItem->setData(now, FlagRole);
    }
    timeItem->setText(added.time);
    row << timeItem << NewItem(source) << NewItem(detail);

    added.content =
        typeText + QLatin1Char(' ') +
        (start ? Tr(QT_TRANSLATE_NOOP("CAlarmModel", "Start")) : Tr(QT_TRANSLATE_NOOP("CAlarmModel", "Stop")));
    QStandardItem* contentItem = NewItem(added.content);
    contentItem->setData(AlarmPanel::FilterKey(alarm.alarmType), FlagRole);
    row << contentItem;

    QStandardItem* previewItem = NewItem();
    previewItem->setData(m_counter, NumberRole);
    previewItem->setData(qint64(alarm.time), AlarmTimeRole);
    previewItem->setData(source, SourceTextRole);
    previewItem->setData(typeText, TypeTextRole);
    previewItem->setData(detail, DetailRole);
    previewItem->setData(start, StartRole);
    previewItem->setData(alarm.alarmType, AlarmTypeRole);
    previewItem->setData(alarmID, AlarmIDRole);
    previewItem->setData(unsigned(alarm.deviceID), DeviceIDRole);
    previewItem->setData(alarm.objectType, ObjectTypeRole);
    previewItem->setData(unsigned(alarm.ElementID()), ObjectIDRole);
    previewItem->setData(alarm.deviceCategory, DeviceCategoryRole);
    previewItem->setData(false, FlagRole);
    // A camera ID of -1 means no linked camera. A start linked to camera 12 without
    // AlarmAutoPreview gets the TV wall icon and the camera role, but no preview icon, and stays
    // out of GetPreviewAlarms.
    const bool linked = start && linkage.LinkCameraID != -1;
    const bool previewable = linked && linkage.AlarmAutoPreview;
    added.previewable = previewable;
    if (linked)
        previewItem->setData(unsigned(linkage.LinkCameraID), LinkCameraRole);
    if (previewable) {
        previewItem->setData(QPixmap(QStringLiteral(":/Orka6300/Alarm/Images/Alarm/Preview.png")), ActionIconRole);
        previewItem->setData(true, FlagRole);
    }
    row << previewItem;

    QStandardItem* emailItem = NewItem();
    if (start)
        emailItem->setData(QPixmap(QStringLiteral(":/Orka6300/Alarm/Images/Alarm/Email.png")), ActionIconRole);
    QStandardItem* tvWallItem = NewItem();
    if (linked)
        tvWallItem->setData(QPixmap(QStringLiteral(":/Orka6300/Alarm/Images/Alarm/TVWall.png")), ActionIconRole);
    row << emailItem << tvWallItem;

    QStandardItem* notationItem = NewItem(notation);
    notationItem->setEditable(true);
    notationItem->setData(64, EditSettingRole);
    row << notationItem;

    // Must precede both signals, since an open preview window answers SignalUpdateAlarm by reading
    // the list again.
    insertRow(0, row);

    if (previewable)
        emit SignalUpdateAlarm();
    emit SignalAlarmAdded(alarm, added);
}

QModelIndexList CAlarmModel::GetPreviewAlarms() const
{
    if (rowCount() == 0)
        return {};
    QModelIndexList hits = match(index(0, PreviewColumn), FlagRole, QVariant(true), -1, Qt::MatchExactly);
    // The hits come top down, newest first; sorting by number turns 9, 5, 3 into 3, 5, 9. Stop
    // rows are not among them, because their flag stays false.
    std::stable_sort(hits.begin(), hits.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.data(NumberRole).toInt() < b.data(NumberRole).toInt();
    });
    return hits;
}

void CAlarmModel::ClearAlarms()
{
    removeRows(0, rowCount());
    // The next alarm is number 1 again. A stop that arrives after its start was cleared counts as
    // a new number.
    m_counter = 0;
}
