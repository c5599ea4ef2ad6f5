/*
 * Builds a fixed-size dialog with three tick boxes for the kinds of settings and a tree of
 * targets, and closes with acceptance only when the kinds pass a check. The constructor lays out
 * the widgets and creates the check model; SetModel later puts the caller's model under it.
 * SetCopyItems or HideCopyItems decides which boxes are shown, and OnClickedConfirmBtn reads that
 * visibility back, so one of them belongs before exec. The static texts let the caller word its
 * own notice after the dialog has closed.
 */
#include "CopytoDlg.h"

#include <QCoreApplication>
#include <QGridLayout>

#include "ui/MainWindow/State/DialogChecks.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "UiDataController/Widgets/InformationMgr.h"

CCopytoDlg::CCopytoDlg(const QString& sourceName, QWidget* parent) : CBaseDialog(parent, true, true, true, false, true)
{
    QWidget* form = GetSetUpUiWidget();
    auto* grid = new QGridLayout(form);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    m_pLabelTitle = new OrkaGUIToolkit::CLabel(form);
    m_pLabelTitle->setObjectName("m_pLabelTitle");
    m_pLabelTitle->setFixedHeight(40);
    QFont font("Arial", 9);
    font.setBold(false);
    m_pLabelTitle->setFont(font);
    m_pLabelTitle->setIndent(0);
    m_pLabelTitle->setWordWrap(true);
    grid->addWidget(m_pLabelTitle, 0, 0, 1, 2);

    m_pLabelCopyItemTitle =
        new OrkaGUIToolkit::CLabel(QCoreApplication::translate("CopytoDlg", "The Copied Settings:"), form);
    m_pLabelCopyItemTitle->setObjectName("m_pLabelCopyItemTitle");
    m_pLabelCopyItemTitle->setFixedHeight(24);
    grid->addWidget(m_pLabelCopyItemTitle, 1, 0);

    auto* items = new QGridLayout;
    items->setObjectName("m_pGridLayout");
    items->setSpacing(6);
    // Object names count from 1 and the array from 0: m_pItems[0] is "m_pCheckBoxItem1".
    for (int kind = 0; kind < 3; ++kind) {
        m_pItems[kind] = new OrkaGUIToolkit::CCheckBox(form);
        m_pItems[kind]->setObjectName(QString("m_pCheckBoxItem%1").arg(kind + 1));
        m_pItems[kind]->setFixedHeight(22);
        items->addWidget(m_pItems[kind], 0, kind);
    }
    grid->addLayout(items, 2, 0, 1, 2);

    auto* copyTo = new OrkaGUIToolkit::CLabel(QCoreApplication::translate("CopytoDlg", "Copy to:"), form);
    copyTo->setObjectName("label");
    grid->addWidget(copyTo, 3, 0);
    m_pLocationViewWidget = new OrkaGUIToolkit::CLocationViewWidget(form);
    m_pLocationViewWidget->setObjectName("m_pLocationViewWidget");
    m_pLocationViewWidget->setMinimumHeight(23);
    grid->addWidget(m_pLocationViewWidget, 4, 0);
    m_pCopyTree = new UiDataController::CExpandTreeView(form);
    m_pCopyTree->setObjectName("m_pCopyTree");
    m_pCopyTree->setMinimumWidth(300);
    grid->addWidget(m_pCopyTree, 5, 0);

    SetTitle(tr("Copy Settings to"));
    GetCloseBtn()->show();
    SetConfirmBtnBehavior(false);
    // The OK click goes to OnClickedConfirmBtn, which calls accept itself, so the check for a
    // chosen kind comes before the dialog ends.
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CCopytoDlg::OnClickedConfirmBtn);
    // The name is put in by a single arg call, so a source name that itself contains "%1" is shown
    // unchanged.
    m_pLabelTitle->setText(
        tr("This operation will copy settings of %1 to others.").arg(sourceName, 0, QLatin1Char(' ')));
    m_pLocationViewWidget->SetView(m_pCopyTree);
    // The check model is a child of the dialog and goes with it. It has no source until SetModel,
    // so the tree stays empty up to then.
    m_pCheckTree = new OrkaGUIToolkit::CCheckTreeModel(this);
    m_pCheckTree->SetGroupTest(&UiDataController::IsGroupRow);
    setFixedSize(650, 500);
}

void CCopytoDlg::SetModel(QAbstractItemModel* model)
{
    // A null model leaves the tree and its earlier source as they were.
    if (model == nullptr)
        return;
    // The tree shows the check model, not the caller's model directly, so indexes taken from the
    // view belong to the check model.
    m_pCheckTree->setSourceModel(model);
    m_pCopyTree->setModel(m_pCheckTree);
}

void CCopytoDlg::SetCopyItems(const QStringList& items)
{
    const int shown = MainWindowCommon::ShownCopyKinds(items.size());
    // A negative result leaves boxes and texts untouched. Otherwise the result must not exceed the
    // size of items, as items.at is called for each shown box. With two texts and a result of 2,
    // boxes 0 and 1 get their texts and box 2 is hidden.
    if (shown < 0)
        return;
    for (int kind = 0; kind < 3; ++kind) {
        m_pItems[kind]->setVisible(kind < shown);
        if (kind < shown)
            m_pItems[kind]->setText(items.at(kind));
    }
}

void CCopytoDlg::HideCopyItems()
{
    // Hiding does not untick the boxes. It changes what OnClickedConfirmBtn passes on: all three
    // kinds then count as not shown.
    for (QCheckBox* item : m_pItems)
        item->hide();
    m_pLabelCopyItemTitle->hide();
}

CCopytoDlg::CopyItems CCopytoDlg::GetCopyItems() const
{
    // Reports the ticks alone, whether or not a box is shown.
    return {m_pItems[0]->isChecked(), m_pItems[1]->isChecked(), m_pItems[2]->isChecked()};
}

void CCopytoDlg::OnClickedConfirmBtn()
{
    std::array<MainWindowCommon::CopyKind, 3> kinds;
    // isHidden tells whether the box itself was hidden. isVisible would also depend on its parents
    // being on screen.
    for (int kind = 0; kind < 3; ++kind)
        kinds[kind] = {!m_pItems[kind]->isHidden(), m_pItems[kind]->isChecked()};
    if (MainWindowCommon::CanCopy(kinds)) {
        accept();
        return;
    }
    // Without accept the dialog stays open under the notice, and the operator can tick a kind and
    // confirm again.
    UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(NothingToCopyText(), this, false);
}

QString CCopytoDlg::NothingToCopyText() { return tr("Please slect an item to be copyed."); }

QString CCopytoDlg::NothingCopiedText() { return tr("No copy target was selected, nothing was copied."); }

QString CCopytoDlg::WithNothingCopied(const QString& saveNotice)
{
    return saveNotice + QLatin1Char('\n') + NothingCopiedText();
}
