#pragma once

// The e-mail queue: mails created by the pages wait here, in order, with
// their state; the queue window shows them. Any thread may create a mail.

#include <QStandardItemModel>
#include <QString>
#include <QStringList>

#include "OrkaGUIToolkit/Core/Singleton.h"

namespace UiDataController {

class CEmailManager : public QObject, public OrkaGUIToolkit::CUiSingleton<CEmailManager>
{
    Q_OBJECT

public:
    enum Column
    {
        SubjectColumn = 0,
        AttachmentColumn = 1,
        TimeColumn = 2,
        StateColumn = 3,
        ColumnCount = 4,
    };
    enum State
    {
        Waiting = 0,
        Sending = 1,
        Sent = 2,
        Failed = 3,
    };

    CEmailManager();

    // Sets the queue up; later calls do nothing.
    void Init();
    bool IsInited() const { return m_inited; }
    // Queues a mail; sendType and operType say how and why it was made.
    void CreateEmail(const QString& subject, const QString& body, const QStringList& attachments, int sendType,
                     int operType);
    // The queue, one row per mail, oldest first (GUI thread).
    QStandardItemModel* GetModel() { return &m_model; }
    static QString StateText(int state);

signals:
    void SignalEmailCreated(int row);

private:
    void AddRow(const QString& subject, const QString& body, const QStringList& attachments, int sendType,
                int operType);

    QStandardItemModel m_model;
    bool m_inited = false;
};

} // namespace UiDataController
