/*
 * Turns loaded log rows into the choices of a filter bar and gives the chosen conditions back to
 * the owner. Client and device rows have separate analyses, row pointers and dialogs but share the
 * two combos, which m_nFilterMode assigns to one side. The owner clears an analysis, then starts
 * it; the rows are collected through the wait dialog and the values put into the combos and the
 * dialog, if made. A text change in the first combo reloads the second, so the first is always
 * filled before the second. Filter stores the ticks and signals the owner.
 */
#include "ui/LocalLog/Widgets/FilterFrame.h"
#include "ui_FilterFrame.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QPixmap>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Models/TreeViewModel.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "pictures/Button.h"
#include "pictures/Dialog.h"
#include "pictures/Icon.h"
#include "ui/LocalLog/Widgets/MoreConditionDlg.h"

using namespace LocalLogState;

namespace {

const char* const kFilterPicture = ":/Orka6300/Icon/Images/Public/Icon/IconFilter.png";
const char* const kLoadingPicture = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";
enum
{
    DeviceDescriptionColumn = 7
};

// A list that stands for "nothing ticked" hands on nothing.
QStringList WithoutNone(QStringList list)
{
    // Whole entries are compared, case included: {"None"} becomes an empty list, while {"None
    // such"} passes unchanged.
    if (list.contains(QStringLiteral("None")))
        list.clear();
    return list;
}

// The bar's dialog, made on first use with the values collected so far.
template <typename Dialog>
Dialog* MadeOnFirstUse(QPointer<Dialog>& dialog, QWidget* bar, const LogColumnAnalysis& analysis, bool client)
{
    // The pointer is also null again once the window has destroyed its dialog; the next call then
    // makes a new one.
    if (dialog.isNull()) {
        dialog = new Dialog(OrkaGUIToolkit::GetParentWindow(bar));
        dialog->hide();
        dialog->SetConditionValues(DialogConditionValues(analysis, client));
    }
    return dialog;
}

} // namespace

CFilterFrame::CFilterFrame(QWidget* parent) : QFrame(parent)
{
    LocalLogState::ClearAnalysis(m_client, ClientLogColumns);
    LocalLogState::ClearAnalysis(m_device, DeviceLogColumns);
    m_ui.reset(new Ui::FilterFrameUi);
    // The generated setupUi connects the on_..._clicked slots by name, so renaming a button or its
    // slot alone breaks the link without a compile error.
    m_ui->setupUi(this);
    m_ui->pConditionBtn->setChecked(true);
    m_ui->pKeywordEdt->setEnabled(false);
    m_ui->pKeywordEdt->setPlaceholderText(tr("keyword..."));
    m_ui->pFilterBtn->SetText(tr("Filter"));
    m_ui->pFilterBtn->SetPixmap(QPixmap(QString::fromLatin1(kFilterPicture)));
    m_ui->pConditionB->SetViewSize(-1, 240);
    auto* group = new QButtonGroup(this);
    group->addButton(m_ui->pKeywordBtn);
    group->addButton(m_ui->pConditionBtn);
    group->setExclusive(true);
    connect(m_ui->pConditionA, &QComboBox::editTextChanged, this, &CFilterFrame::OnTypeChanged);
    m_ui->pConditionA->SetKeepBlank(false);
    m_ui->pConditionB->SetKeepBlank(false);
}

CFilterFrame::~CFilterFrame()
{
    // The dialogs belong to the window, which may outlive the bar.
    delete m_pClientConditionDlg;
    delete m_pServerConditionDlg;
}

CClientMoreConditionDlg* CFilterFrame::ClientConditionDialog()
{
    return MadeOnFirstUse(m_pClientConditionDlg, this, m_client, true);
}

CServerMoreConditionDlg* CFilterFrame::ServerConditionDialog()
{
    return MadeOnFirstUse(m_pServerConditionDlg, this, m_device, false);
}

CBaseMoreConditionDlg* CFilterFrame::MadeDialog(bool client) const
{
    if (client)
        return m_pClientConditionDlg.data();
    return m_pServerConditionDlg.data();
}

CBaseMoreConditionDlg* CFilterFrame::ConditionDialog(bool client)
{
    if (client)
        return ClientConditionDialog();
    return ServerConditionDialog();
}

void CFilterFrame::SetFilterMode(int mode)
{
    // Set before the combos are touched, because their text changes call OnTypeChanged, which
    // chooses the vocabulary by this field.
    m_nFilterMode = mode == -1 ? 0 : mode;
    if (m_nFilterMode == 0) {
        m_ui->pLblA->setText(tr("Log Type:"));
        m_ui->pLblB->setText(tr("Log Description:"));
        RefreshClientConditions();
        // The ticks are those of the last Filter click. The first combo goes first: its new text
        // can reload the second one's rows, and ticks set there earlier could be lost.
        m_ui->pConditionA->SetCheckedItems(m_client.typeChecked);
        m_ui->pConditionB->SetCheckedItems(m_client.descChecked);
    } else if (m_nFilterMode == 1) {
        m_ui->pLblA->setText(tr("Major Type:"));
        m_ui->pLblB->setText(tr("Minor Type:"));
        RefreshDeviceConditions();
        m_ui->pConditionA->SetCheckedItems(m_device.typeChecked);
        m_ui->pConditionB->SetCheckedItems(m_device.descChecked);
    }
}

// The combo's mode is the filter mode plus one: client rows, 0, ask for 1 and device rows, 1, ask
// for 2. In other modes the second combo stays as it is.
void CFilterFrame::OnTypeChanged(const QString& text)
{
    if (m_nFilterMode == 0)
        m_ui->pConditionB->ShowItems(m_ui->pConditionB->GetMinorTypes(1, text));
    else if (m_nFilterMode == 1)
        m_ui->pConditionB->ShowItems(m_ui->pConditionB->GetMinorTypes(2, text));
}

void CFilterFrame::ClearClientAnalysis() { ClearAnalysis(true); }

void CFilterFrame::ClearDeviceAnalysis() { ClearAnalysis(false); }

void CFilterFrame::ClearAnalysis(bool client)
{
    LogColumnAnalysis& analysis = client ? m_client : m_device;
    LocalLogState::ClearAnalysis(analysis, client ? ClientLogColumns : DeviceLogColumns);
    (client ? m_clientRows : m_deviceRows) = nullptr;
    if (!client)
        m_deviceDescriptionTips.clear();
    client ? RefreshClientConditions() : RefreshDeviceConditions();
    analysis.typeChecked.clear();
    analysis.descChecked.clear();
    // Emptying the first text can run OnTypeChanged, which rewrites the second, so the second is
    // emptied last.
    m_ui->pConditionA->setEditText(QString());
    m_ui->pConditionB->setEditText(QString());
}

void CFilterFrame::StartClientAnalysis(const QAbstractItemModel& rows) { StartAnalysis(rows, true); }

void CFilterFrame::StartDeviceAnalysis(const QAbstractItemModel& rows) { StartAnalysis(rows, false); }

// The model is kept by address, so it must live and stay unchanged until the collector is done.
void CFilterFrame::StartAnalysis(const QAbstractItemModel& rows, bool client)
{
    (client ? m_clientRows : m_deviceRows) = &rows;
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(
        this, client ? &CFilterFrame::CollectClient : &CFilterFrame::CollectDevice, this,
        QString::fromLatin1(kLoadingPicture), tr("Processing..."), false);
    // The worker is done by now. Widgets may be touched only on the GUI thread, so this cannot
    // move into the collectors.
    client ? RefreshClientConditions() : RefreshDeviceConditions();
    emit SignalFinishAnalysis();
}

void CFilterFrame::CollectClient()
{
    const QString blank = QCoreApplication::translate("CFilterFrame", "(Blank)");
    QStringList cells;
    const QAbstractItemModel* rows = m_clientRows;
    const int count = rows != nullptr ? rows->rowCount() : 0;
    const int columns = rows != nullptr ? rows->columnCount() : 0;
    for (int row = 0; row < count; ++row) {
        cells.clear();
        for (int column = 0; column < columns; ++column)
            cells << rows->index(row, column).data(Qt::DisplayRole).toString();
        CollectRow(m_client, cells, blank);
    }
    // Columns 2 and 3 are those Refresh puts into the two combos; for device rows they are 1 and
    // 2. A change of columns must be made in both places.
    FinishAnalysis(m_client, 2, 3);
}

void CFilterFrame::CollectDevice()
{
    const QString blank = QCoreApplication::translate("CFilterFrame", "(Blank)");
    QStringList cells;
    const QAbstractItemModel* rows = m_deviceRows;
    const int count = rows != nullptr ? rows->rowCount() : 0;
    const int columns = rows != nullptr ? rows->columnCount() : 0;
    for (int row = 0; row < count; ++row) {
        cells.clear();
        for (int column = 0; column < columns; ++column) {
            const QModelIndex cell = rows->index(row, column);
            QString text = cell.data(Qt::DisplayRole).toString();
            // The full description with its line feeds; rows read back from
            // a file carry it as display text only.
            if (column == DeviceDescriptionColumn) {
                const QString tip = cell.data(Qt::ToolTipRole).toString();
                if (!tip.isEmpty()) {
                    text = DescriptionOfToolTip(tip);
                    // Kept only where the text was changed, so GetConditions can find the original
                    // tip by the text the user picked.
                    if (text != tip)
                        m_deviceDescriptionTips.insert(text, tip);
                }
            }
            cells << text;
        }
        CollectRow(m_device, cells, blank);
    }
    FinishAnalysis(m_device, 1, 2);
}

void CFilterFrame::RefreshClientConditions() { Refresh(m_client, true); }

void CFilterFrame::RefreshDeviceConditions() { Refresh(m_device, false); }

void CFilterFrame::Refresh(LogColumnAnalysis& analysis, bool client)
{
    // May reload the second combo from its old values through OnTypeChanged; the next line then
    // replaces them.
    m_ui->pConditionA->SetItems(analysis.values.value(client ? 2 : 1));
    m_ui->pConditionB->SetItems(analysis.values.value(client ? 3 : 2));
    // A dialog not made yet takes the values when it is.
    if (CBaseMoreConditionDlg* dialog = MadeDialog(client))
        dialog->SetConditionValues(DialogConditionValues(analysis, client));
}

QString CFilterFrame::GetKeyword() const { return m_ui->pKeywordEdt->text().trimmed(); }

void CFilterFrame::on_pFilterBtn_clicked()
{
    const bool keyword = m_ui->pKeywordBtn->isChecked();
    if (m_nFilterMode != 0 && m_nFilterMode != 1)
        return;
    LogColumnAnalysis& analysis = m_nFilterMode == 0 ? m_client : m_device;
    // Stored before the signal, so slots run by it, and a later SetFilterMode, find these ticks.
    analysis.typeChecked = m_ui->pConditionA->GetCheckedItems();
    analysis.descChecked = m_ui->pConditionB->GetCheckedItems();
    if (m_nFilterMode == 0)
        emit SignalFilterClient(keyword);
    else
        emit SignalFilterServer(keyword);
}

// Resets the inputs only. No signal goes out from here, so filtering waits for a click on Filter.
void CFilterFrame::on_pFilterClearBtn_clicked()
{
    m_ui->pConditionA->CheckAll();
    m_ui->pConditionB->CheckAll();
    m_ui->pKeywordEdt->clear();
    // A dialog not made yet starts clear.
    CBaseMoreConditionDlg* dialog = m_nFilterMode == 0 || m_nFilterMode == 1 ? MadeDialog(m_nFilterMode == 0) : nullptr;
    if (dialog != nullptr)
        dialog->ResetConditions();
}

void CFilterFrame::on_pMoreBtn_clicked()
{
    if (m_nFilterMode == 0)
        ShowConditionDialog(ConditionDialog(true), m_client);
    else
        ShowConditionDialog(ConditionDialog(false), m_device);
}

void CFilterFrame::ShowConditionDialog(CBaseMoreConditionDlg* dialog, LogColumnAnalysis& analysis)
{
    dialog->SetTypeSelection(0, WithoutNone(m_ui->pConditionA->GetCheckedItems()));
    dialog->SetTypeSelection(1, WithoutNone(m_ui->pConditionB->GetCheckedItems()));
    dialog->SetKeywordMode(m_ui->pKeywordBtn->isChecked(), m_ui->pKeywordEdt->text());
    // A cancelled dialog leaves the combos, the keyword and the stored time as they were.
    if (dialog->exec() != QDialog::Accepted)
        return;
    m_ui->pConditionA->SetCheckedItems(WithoutNone(dialog->GetCondition(0)));
    m_ui->pConditionB->SetCheckedItems(WithoutNone(dialog->GetCondition(1)));
    QString keyword;
    if (dialog->GetKeywordMode(keyword))
        m_ui->pKeywordBtn->setChecked(true);
    else
        m_ui->pConditionBtn->setChecked(true);
    m_ui->pKeywordEdt->setText(keyword);
    // Condition 2 is the time, whose values come from column 0. Accepting fills the bar but sends
    // no filter signal.
    analysis.time = SelectTimes(analysis.columns.value(0), dialog->GetCondition(2), analysis.time);
}

void CFilterFrame::GetClientConditions(QVector<QStringList>& lists, QVector<bool>& flags)
{
    // Makes the dialog if need be, because the conditions beyond the two combos and the time, and
    // the unrestricted flags, come from it.
    GetConditions(ConditionDialog(true), m_client, true, lists, flags);
}

void CFilterFrame::GetDeviceConditions(QVector<QStringList>& lists, QVector<bool>& flags)
{
    GetConditions(ConditionDialog(false), m_device, false, lists, flags);
}

void CFilterFrame::GetConditions(CBaseMoreConditionDlg* dialog, LogColumnAnalysis& analysis, bool client,
                                 QVector<QStringList>& lists, QVector<bool>& flags)
{
    lists.clear();
    flags.clear();
    analysis.time = SelectTimes(analysis.columns.value(0), dialog->GetCondition(2), analysis.time);
    const QVector<int> order = ConditionIndexOfColumns(client);
    // The lists are built in table column order, while order gives each column's condition index:
    // 0 and 1 are the two combos, 2 is the time, and the others are read from the dialog.
    for (int column = 0; column < order.size(); ++column) {
        const int index = order.at(column);
        QStringList list;
        if (index == 2)
            list = QStringList{analysis.time};
        else if (index == 0)
            list = m_ui->pConditionA->GetCheckedItems();
        else if (index == 1)
            list = m_ui->pConditionB->GetCheckedItems();
        else
            list = dialog->GetCondition(index);
        // Judged on the list as picked, before tool tips are added below and make it longer.
        flags << dialog->IsConditionUnrestricted(index, list);
        if (!client && column == DeviceDescriptionColumn) {
            // The count is fixed first, because the loop appends to the list it walks. With {a, b}
            // and a tip t for a alone, n is 2 and the result is {a, b, t}; the appended tip is not
            // looked up itself.
            for (int i = 0, n = list.size(); i < n; ++i) {
                const auto tip = m_deviceDescriptionTips.constFind(list.at(i));
                if (tip != m_deviceDescriptionTips.constEnd())
                    list << tip.value();
            }
        }
        lists << list;
    }
}
