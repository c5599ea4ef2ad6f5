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
    m_table->horizontalHeader()->setSectionResizeMode(CEmailManager::SubjectColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(CEmailManager::TimeColumn, QHeaderView::ResizeToContents);
    auto* layout = new QVBoxLayout(GetSetUpUiWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    resize(640, 360);
}

} // namespace UiDataController
