/*
 * Lets the user edit a mail and puts it in the e-mail queue. The constructor fills the fields from
 * its arguments and previews the first attachment that loads as a picture. The OK button leads to
 * OnSend, which hands the edited subject and text with the unchanged attachment list to
 * CEmailManager, emits SignalEmailQueued and accepts the dialog.
 */
#include "SendEmailDlg.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "UiDataController/EmailManager.h"

namespace UiDataController {

namespace {
const QSize kPreviewSize(352, 198);
} // namespace

CSendEmailDlg::CSendEmailDlg(QWidget* parent, const QStringList& attachments, const QString& subject,
                             const QString& body)
    : CBaseDialog(parent, true, true, true, false, true), m_attachments(attachments)
{
    setObjectName(QStringLiteral("CSendEmailDlg"));
    SetTitle(tr("Send Email"));
    GetCloseBtn()->show();
    SetConfirmBtnText(tr("Send"));
    SetConfirmBtnBehavior(false);

    m_pSubject = new QLineEdit(subject, GetSetUpUiWidget());
    m_pSubject->setObjectName(QStringLiteral("m_pSubject"));
    m_pBody = new QTextEdit(GetSetUpUiWidget());
    m_pBody->setObjectName(QStringLiteral("m_pBody"));
    // The mail is made from toPlainText, so formatting pasted here could not reach it.
    m_pBody->setAcceptRichText(false);
    m_pBody->setPlainText(body);
    m_pBody->setFixedHeight(90);
    m_pAttachments = new QListWidget(GetSetUpUiWidget());
    m_pAttachments->setObjectName(QStringLiteral("m_pAttachments"));
    m_pAttachments->setFixedHeight(48);
    m_pPreview = new QLabel(GetSetUpUiWidget());
    m_pPreview->setObjectName(QStringLiteral("m_pPreview"));
    m_pPreview->setFixedSize(kPreviewSize);
    m_pPreview->setAlignment(Qt::AlignCenter);
    m_pPreview->setStyleSheet(QStringLiteral("background: #202020;"));
    for (const QString& path : attachments) {
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), m_pAttachments);
        item->setToolTip(path);
        // Once a picture is shown, later files are not loaded: of notes.txt, a.jpg and b.jpg, the
        // text file gives a null pixmap and a.jpg is previewed. A 1600 by 1200 picture is scaled
        // to 264 by 198.
        if (m_pPreview->pixmap(Qt::ReturnByValue).isNull()) {
            const QPixmap picture(path);
            if (!picture.isNull())
                m_pPreview->setPixmap(picture.scaled(kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    // Without a picture the dark 352 by 198 box would stay on view empty.
    m_pPreview->setVisible(!m_pPreview->pixmap(Qt::ReturnByValue).isNull());

    auto* form = new QFormLayout;
    form->addRow(tr("Subject:"), m_pSubject);
    form->addRow(tr("Content:"), m_pBody);
    form->addRow(tr("Attachment:"), m_pAttachments);
    auto* layout = new QVBoxLayout(GetSetUpUiWidget());
    layout->setContentsMargins(12, 10, 12, 4);
    layout->addLayout(form);
    layout->addWidget(m_pPreview, 0, Qt::AlignCenter);
    setMinimumWidth(460);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CSendEmailDlg::OnSend);
}

QPixmap CSendEmailDlg::GetPreview() const { return m_pPreview->pixmap(Qt::ReturnByValue); }

void CSendEmailDlg::OnSend()
{
    CEmailManager* mails = CEmailManager::Instance();
    mails->Init();
    mails->CreateEmail(m_pSubject->text(), m_pBody->toPlainText(), m_attachments, kSendType, kOperType);
    // Emitted before accept, so directly connected receivers run while the dialog is still open.
    emit SignalEmailQueued();
    accept();
}

} // namespace UiDataController
