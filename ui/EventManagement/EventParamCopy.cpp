/*
 * Builds the copy dialog from two parts: six item boxes arranged by the page kind, and a checkable
 * tree of targets. The constructor prepares both, then the caller supplies the targets through
 * SetModel, either directly or through a filter that drops the source. Confirming only closes the
 * dialog. The caller then takes the items from GetCopyItems and reads the ticked targets from its
 * own model.
 */
#include "ui/EventManagement/EventParamCopy.h"

#include <QRegularExpression>
#include <QToolButton>

#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "UiDataController/ItemRoles.h"
#include "ui/EventManagement/State/CopyItemLayout.h"
#include "ui_EventParamCopy.h"

CEventParamCopy::CEventParamCopy(int kind, const QString& sourceName, QWidget* parent)
    : CBaseDialog(parent, true, true, true, false, true), m_ui(new Ui::CEventParamCopy), m_nKind(kind)
{
    m_ui->setupUi(GetSetUpUiWidget());
    SetTitle(tr("Copy Settings to"));
    GetCloseBtn()->setVisible(true);
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CEventParamCopy::OnClickedConfirmBtn);
    // Field width 0 means no padding, so the fill character never shows, whatever the length of
    // the name.
    m_ui->m_pLabelTitle->setText(
        tr("This operation will copy settings of %1 to others.").arg(sourceName, 0, QLatin1Char(' ')));
    InitCopyItems();
    m_ui->m_pLocationViewWidget->SetView(m_ui->m_pCopyTree);
    // Must exist before the first SetModel call, because ShowTargets uses it without a test. The
    // dialog is its parent and deletes it.
    m_pCheckTree = new OrkaGUIToolkit::CCheckTreeModel(this);
    m_pCheckTree->SetGroupTest(&UiDataController::IsGroupRow);
    setFixedSize(650, 480);
}

// Frees only the form's structure of pointers; the widgets are children of the dialog and go with
// it.
CEventParamCopy::~CEventParamCopy() { delete m_ui; }

QCheckBox* CEventParamCopy::GetItemBox(int item) const
{
    // The position here is the item number and must match the order of the layout's boxes: 0 gives
    // Enable, 5 gives Linked Camera, and -1 or 6 gives null.
    QCheckBox* const boxes[] = {m_ui->m_pCheckBoxEnable,       m_ui->m_pCheckBoxArmSchedule,
                                m_ui->m_pCheckBoxArmRegions,   m_ui->m_pCheckBoxSensitivity,
                                m_ui->m_pCheckBoxLocalLinkage, m_ui->m_pCheckBoxLinkCamera};
    return item >= 0 && item < 6 ? boxes[item] : nullptr;
}

void CEventParamCopy::InitCopyItems()
{
    const CopyItemLayout layout = CopyItemLayoutOf(m_nKind);
    for (int i = 0; i < 6; ++i) {
        QCheckBox* box = GetItemBox(i);
        const CopyItemBox& place = layout.boxes[i];
        // The form has already placed the box, so it leaves its old cell before it may get a new
        // one. Removing it from the grid doesn't hide it; that takes the setVisible call below.
        m_ui->m_pGridLayout->removeWidget(box);
        if (place.shown)
            m_ui->m_pGridLayout->addWidget(box, place.row, place.column, 1, 1);
        box->setVisible(place.shown);
        // Hidden boxes get their tick too, and GetCopyItems reads all six without looking at
        // visibility, so the layout's value for a hidden item still counts.
        box->setChecked(place.checked);
    }
    // Only the caption changes; the tick is still reported as bArmRegions.
    if (layout.alarmStatus)
        m_ui->m_pCheckBoxArmRegions->setText(tr("Alarm Status"));
}

void CEventParamCopy::SetModel(QAbstractItemModel* model, int role, const QRegExp& pattern)
{
    if (model == nullptr)
        return;
    if (role == -1) {
        ShowTargets(model);
        return;
    }
    // Made on the first filtered call and reused, so later calls only exchange the role, the
    // pattern and the source.
    if (m_pProxy == nullptr) {
        m_pProxy = new OrkaGUIToolkit::CSortFilterModel(this);
        m_pProxy->setDynamicSortFilter(true);
        m_pProxy->setFilterKeyColumn(0);
        m_pProxy->SetFilterMode(1);
    }
    m_pProxy->setFilterRole(role);
    // Only the pattern text and its case sensitivity are carried over, so the text is read as a
    // regular expression even if the QRegExp was set to wildcard or fixed string syntax.
    m_pProxy->setFilterRegularExpression(QRegularExpression(
        pattern.pattern(), pattern.caseSensitivity() == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                                            : QRegularExpression::NoPatternOption));
    m_pProxy->setSourceModel(model);
    ShowTargets(m_pProxy);
}

void CEventParamCopy::SetModel(QAbstractItemModel* model)
{
    if (model != nullptr)
        ShowTargets(model);
}

void CEventParamCopy::ShowTargets(QAbstractItemModel* model)
{
    // The view sees the targets through the check model in both the filtered and the unfiltered
    // case.
    m_pCheckTree->setSourceModel(model);
    m_ui->m_pCopyTree->setModel(m_pCheckTree);
}

EventCopyItems CEventParamCopy::GetCopyItems() const
{
    EventCopyItems items;
    items.bEnable = m_ui->m_pCheckBoxEnable->isChecked();
    items.bArmSchedule = m_ui->m_pCheckBoxArmSchedule->isChecked();
    items.bArmRegions = m_ui->m_pCheckBoxArmRegions->isChecked();
    items.bSensitivity = m_ui->m_pCheckBoxSensitivity->isChecked();
    items.bLocalLinkage = m_ui->m_pCheckBoxLocalLinkage->isChecked();
    items.bLinkCamera = m_ui->m_pCheckBoxLinkCamera->isChecked();
    return items;
}

void CEventParamCopy::OnClickedConfirmBtn() { accept(); }
