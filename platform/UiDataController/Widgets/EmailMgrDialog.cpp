#include "EmailMgrDialog.h"

#include <QHeaderView>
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
    auto* layout = new QVBoxLayout(GetSetUpUiWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    resize(800, 400);
}

} // namespace UiDataController
