/*
 * Builds a form that takes either a typed name or, in add mode, ticked devices, and checks the
 * entry on OK. The check box switches between the two: OnCheckStateChanged shows or hides the
 * device table and resizes the dialog. OnOKBtnClicked then follows the box, accepting when a
 * device is ticked or else handing the name and the save function to CloseByName. The caller
 * supplies the name, device model and save function before the dialog runs.
 */
#include "ui/DeviceManagement/Widgets/AddGroup.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "ui/MainWindow/Common/InputInfoDlg.h"

namespace {

// Looks texts up under the class's name, the context tr() uses inside the class, so both find the
// same translations.
QString Text(const char* text) { return QCoreApplication::translate("CAddGroup", text); }

} // namespace

CAddGroup::CAddGroup(QWidget* parent, int mode) : CBaseDialog(parent, true, true, true, false, true), m_mode(mode)
{
    QWidget* form = GetSetUpUiWidget();
    form->setWindowTitle(Text("AddGroup"));
    auto* grid = new QGridLayout(form);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(9);

    m_pLabelName = new QLabel(Text("Group Name:"), form);
    m_pLabelName->setObjectName(QStringLiteral("labelName"));
    m_pLabelName->setFixedWidth(90);
    grid->addWidget(m_pLabelName, 0, 0);
    m_pEditName = new OrkaGUIToolkit::CValidateLineEdit(form);
    m_pEditName->setObjectName(QStringLiteral("m_pEditName"));
    m_pEditName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pEditName->setMinimumWidth(200);
    m_pEditName->setMaximumWidth(300);
    m_pLabelName->setBuddy(m_pEditName);
    grid->addWidget(m_pEditName, 0, 1);
    grid->addItem(new QSpacerItem(77, 17, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);

    m_pCheckbox = new OrkaGUIToolkit::CCheckBox(Text("Create Group by Device Name"), form);
    m_pCheckbox->setObjectName(QStringLiteral("m_pCheckbox"));
    m_pCheckbox->setFixedHeight(22);
    grid->addWidget(m_pCheckbox, 1, 0, 1, 2);

    auto* tableGrid = new QGridLayout;
    tableGrid->setObjectName(QStringLiteral("gridLayout"));
    m_pLocationViewWidget = new OrkaGUIToolkit::CLocationViewWidget(form);
    m_pLocationViewWidget->setObjectName(QStringLiteral("m_pLocationViewWidget"));
    m_pLocationViewWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pLocationViewWidget->setFixedSize(250, 23);
    tableGrid->addWidget(m_pLocationViewWidget, 1, 0);
    m_pTableView = new OrkaGUIToolkit::CTableView(form);
    m_pTableView->setObjectName(QStringLiteral("m_pTableView"));
    m_pTableView->setMinimumHeight(280);
    tableGrid->addWidget(m_pTableView, 2, 0);
    tableGrid->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    grid->addLayout(tableGrid, 3, 0, 1, 3);

    GetCloseBtn()->show();
    SetConfirmBtnBehavior(false);
    // OnOKBtnClicked decides whether the dialog closes, so a refused entry can keep it open.
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CAddGroup::OnOKBtnClicked);
    m_pEditName->setValidator(new OrkaGUIToolkit::CRegExpValidator(64, this));
    m_pEditName->setFocus();
    connect(m_pCheckbox, &QCheckBox::stateChanged, this, &CAddGroup::OnCheckStateChanged);
    // The table and its search field start hidden to match the unticked box; OnCheckStateChanged
    // shows them.
    m_pTableView->hide();
    m_pLocationViewWidget->hide();
    m_pLocationViewWidget->SetView(m_pTableView);
    // Hiding the box keeps the operator on the name path. The window is 30 pixels lower for the
    // missing row.
    if (mode == ModifyMode) {
        m_pCheckbox->hide();
        setFixedSize(350, 150);
    } else {
        setFixedSize(350, 180);
    }
}

void CAddGroup::SetName(const QString& name)
{
    m_pEditName->setText(name);
    // Kept as the name before editing, which OnOKBtnClicked passes to CloseByName.
    m_previousName = name;
}

QString CAddGroup::GetName() const { return m_pEditName->text().trimmed(); }

void CAddGroup::SetDeviceModel(QAbstractItemModel* model)
{
    // The model comes first: the header has no column to size until a model supplies one. The view
    // does not take ownership of it.
    m_pTableView->setModel(model);
    m_pTableView->setColumnWidth(0, 250);
    // The device type column takes the rest of the row: no empty strip beside it.
    m_pTableView->horizontalHeader()->setStretchLastSection(true);
}

void CAddGroup::OnCheckStateChanged(int state)
{
    // Devices ticked stay ticked when the box is cleared again.
    const bool byDevice = state == Qt::Checked;
    // The name plays no part when groups come from devices. Clearing the box later does not bring
    // the typed name back.
    if (byDevice)
        m_pEditName->clear();
    m_pEditName->setEnabled(!byDevice);
    m_pTableView->setVisible(byDevice);
    m_pLocationViewWidget->setVisible(byDevice);
    // The size is fixed, so the dialog does not grow by itself when the table appears. The small
    // size must equal the constructor's for add mode.
    if (byDevice)
        setFixedSize(600, 480);
    else
        setFixedSize(350, 180);
}

void CAddGroup::OnOKBtnClicked()
{
    if (m_pCheckbox->isChecked()) {
        QAbstractItemModel* model = m_pTableView->model();
        // One hit is enough, so the search stops at the first ticked row of column 0. Only
        // top-level rows are searched, and a table without a model counts as nothing ticked.
        const bool anyTicked =
            model != nullptr &&
            !model->match(model->index(0, 0), Qt::CheckStateRole, Qt::Checked, 1, Qt::MatchStartsWith | Qt::MatchWrap)
                 .isEmpty();
        if (!anyTicked) {
            UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(
                tr("Please slect at least one device."), this, false);
            return;
        }
        // The save function is not called on this path; the caller reads the ticks from the model.
        accept();
        return;
    }
    // Stays empty when no save function was set, because calling an empty std::function throws.
    // The wrapper reads the name when it is called, already trimmed.
    std::function<bool()> save;
    if (m_save)
        save = [this] { return m_save(GetName()); };
    CloseByName(this, m_pEditName, m_previousName, tr("Name cannot be empty."), save);
}
