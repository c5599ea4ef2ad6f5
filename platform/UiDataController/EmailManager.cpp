#include "EmailManager.h"

#include <QDateTime>
#include <QMetaObject>

#include "Base/TimeUtil.h"

namespace UiDataController {

namespace {
enum Role
{
    BodyRole = Qt::UserRole + 1,
    SendTypeRole,
    OperTypeRole,
    StateRole,
};
} // namespace

CEmailManager::CEmailManager()
{
    m_model.setColumnCount(ColumnCount);
    m_model.setHorizontalHeaderLabels({tr("Subject"), tr("Attachment"), tr("Time"), tr("State")});
}

void CEmailManager::Init() { m_inited = true; }

QString CEmailManager::StateText(int state)
{
    switch (state) {
    case Waiting:
        return tr("Waiting");
    case Sending:
        return tr("Sending");
    case Sent:
        return tr("Sent");
    case Failed:
        return tr("Failed");
    default:
        return QString();
    }
}

void CEmailManager::CreateEmail(const QString& subject, const QString& body, const QStringList& attachments,
                                int sendType, int operType)
{
    // The model belongs to the GUI thread.
    QMetaObject::invokeMethod(
        this, [=] { AddRow(subject, body, attachments, sendType, operType); }, Qt::AutoConnection);
}

void CEmailManager::AddRow(const QString& subject, const QString& body, const QStringList& attachments,
                           int sendType, int operType)
{
    QList<QStandardItem*> row;
    auto* subjectItem = new QStandardItem(subject);
    subjectItem->setData(body, BodyRole);
    subjectItem->setData(sendType, SendTypeRole);
    subjectItem->setData(operType, OperTypeRole);
    subjectItem->setData(Waiting, StateRole);
    row << subjectItem << new QStandardItem(attachments.join(QStringLiteral("; ")))
        << new QStandardItem(
               QDateTime::fromSecsSinceEpoch(Base::TimeUtil::Now()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
        << new QStandardItem(StateText(Waiting));
    for (QStandardItem* item : row)
        item->setEditable(false);
    m_model.appendRow(row);
    emit SignalEmailCreated(m_model.rowCount() - 1);
}

} // namespace UiDataController
