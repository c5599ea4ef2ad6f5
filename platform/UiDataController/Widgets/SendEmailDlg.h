#pragma once

// The send-mail dialog: subject, text and the attached files (the first
// picture among them shown), opened with what the caller fills in. Send
// queues the mail in the e-mail queue (CEmailManager), which sends it.

#include <QStringList>

#include "OrkaGUIToolkit/BaseDialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QTextEdit;

namespace UiDataController {

class CSendEmailDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    // How the mails of this dialog are queued: sent as they come, made by
    // the operator.
    static constexpr int kSendType = 0;
    static constexpr int kOperType = 0;

    CSendEmailDlg(QWidget* parent, const QStringList& attachments, const QString& subject, const QString& body);

    QLineEdit* GetSubjectEdit() const { return m_pSubject; }
    QTextEdit* GetBodyEdit() const { return m_pBody; }
    QListWidget* GetAttachmentList() const { return m_pAttachments; }
    // The picture shown; null when no attachment is a readable picture.
    QPixmap GetPreview() const;

signals:
    // After the mail was queued.
    void SignalEmailQueued();

private:
    void OnSend();

    QStringList m_attachments;
    QLineEdit* m_pSubject = nullptr;
    QTextEdit* m_pBody = nullptr;
    QListWidget* m_pAttachments = nullptr;
    QLabel* m_pPreview = nullptr;
};

} // namespace UiDataController
