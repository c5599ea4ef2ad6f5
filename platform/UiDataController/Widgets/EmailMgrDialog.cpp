#include "EmailMgrDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "UiDataController/EmailManager.h"

namespace UiDataController {

CEmailMgrDialog::CEmailMgrDialog(QWidget* parent) : CBaseDialog(parent, false, true, false, true, true)
{
    SetTitle(tr("Email Center"));
    SetCancelBtnText(tr("Close"));
    GetCloseBtn()->show();
    CEmailManager* manager = CEmailManager::Instance();
    manager->Init();
    m_table = new QTableView(GetSetUpUiWidget());
    m_table->setModel(manager->GetModel());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Subjects and reasons wrap, their rows as high as they need; file paths
    // rarely break, so they lose their middle (the whole list is the tool tip).
    m_table->setWordWrap(true);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(CEmailManager::SubjectColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(CEmailManager::ReasonColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(CEmailManager::TimeColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(CEmailManager::StateColumn, QHeaderView::ResizeToContents);
    header->resizeSection(CEmailManager::AttachmentColumn, 160);
    // What holds the queue up (a server that does not answer), over the mails.
    m_state = new QLabel(GetSetUpUiWidget());
    m_state->setObjectName(QStringLiteral("m_pLabelQueueState"));
    m_state->setWordWrap(true);
    m_state->setContentsMargins(6, 4, 6, 4);
    auto* layout = new QVBoxLayout(GetSetUpUiWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state);
    layout->addWidget(m_table);
    connect(manager, &CEmailManager::SignalQueueStateChanged, this, &CEmailMgrDialog::ShowQueueState);
    ShowQueueState();
    resize(800, 400);
}

void CEmailMgrDialog::ShowQueueState()
{
    const QString text = CEmailManager::Instance()->QueueStateText();
    m_state->setText(text);
    m_state->setVisible(!text.isEmpty());
}

} // namespace UiDataController
