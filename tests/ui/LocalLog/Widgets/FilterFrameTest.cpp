// The filter bar over rows from the log search's row builders, wired to a
// paged log table as the log search page wires them: the analysis fills the
// combos and the dialog, and Filter hands keyword or conditions to the
// table, which keeps exactly the expected rows.

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/PagedViews.h"
#include "OrkaGUIToolkit/Views.h"
#include "tests/ui/LocalLog/Widgets/LogRowsFixture.h"
#include "ui/LocalLog/Search/ClientLogModel.h"
#include "ui/LocalLog/Widgets/CustomComboBox.h"
#include "ui/LocalLog/Widgets/FilterFrame.h"
#include "ui/LocalLog/Widgets/LogDisplayCtrl.h"
#include "ui/LocalLog/Widgets/MoreConditionDlg.h"

using namespace logwidgets;

namespace {

// The bar's form, found by object name.
struct BarForm
{
    explicit BarForm(CFilterFrame* bar)
        : pLblA(Child<QLabel>(bar, "pLblA")), pLblB(Child<QLabel>(bar, "pLblB")),
          pConditionA(Child<CCustomComboBox>(bar, "pConditionA")),
          pConditionB(Child<CCustomComboBox>(bar, "pConditionB")),
          pFilterBtn(Child<QAbstractButton>(bar, "pFilterBtn")),
          pFilterClearBtn(Child<QAbstractButton>(bar, "pFilterClearBtn")),
          pMoreBtn(Child<QAbstractButton>(bar, "pMoreBtn")), pKeywordBtn(Child<QAbstractButton>(bar, "pKeywordBtn")),
          pConditionBtn(Child<QAbstractButton>(bar, "pConditionBtn")),
          pKeywordEdt(Child<QLineEdit>(bar, "pKeywordEdt")), pFrameCtrl(Child<QWidget>(bar, "pFrameCtrl"))
    {}
    QLabel* pLblA;
    QLabel* pLblB;
    CCustomComboBox* pConditionA;
    CCustomComboBox* pConditionB;
    QAbstractButton* pFilterBtn;
    QAbstractButton* pFilterClearBtn;
    QAbstractButton* pMoreBtn;
    QAbstractButton* pKeywordBtn;
    QAbstractButton* pConditionBtn;
    QLineEdit* pKeywordEdt;
    QWidget* pFrameCtrl;
};

// A page holding a bar above a table, answering Filter as the log search page does.
class CLogPage : public QWidget
{
public:
    CLogPage()
    {
        auto* layout = new QVBoxLayout(this);
        bar = new CFilterFrame(this);
        table = new CLogDisplayCtrl(this);
        layout->addWidget(bar);
        layout->addWidget(table);
        QObject::connect(bar, &CFilterFrame::SignalFilterClient, [this](bool keyword) { Filter(keyword, true); });
        QObject::connect(bar, &CFilterFrame::SignalFilterServer, [this](bool keyword) { Filter(keyword, false); });
        resize(900, 600);
    }

    // Client records join a client log model, as on the log search page.
    void Load(const ClientRecords& records)
    {
        auto* rows = new CClientLogModel(table);
        table->GetTreeView()->SetSourceModel(rows);
        bar->ClearClientAnalysis();
        table->StartSearch();
        rows->Append(records.Batch());
        table->GetTreeView()->SourceRowsAdded();
        table->GetTreeView()->EndSearch();
        bar->SetFilterMode(0);
        bar->StartClientAnalysis(*rows);
    }

    // Rows built as items: the device searches' and the saved-log viewer's.
    void Load(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows, bool client)
    {
        client ? bar->ClearClientAnalysis() : bar->ClearDeviceAnalysis();
        table->Clear();
        table->StartSearch();
        table->AddItems(rows);
        table->GetTreeView()->EndSearch();
        bar->SetFilterMode(client ? 0 : 1);
        const QAbstractItemModel& shown = *table->GetTreeView()->GetSourceModel();
        client ? bar->StartClientAnalysis(shown) : bar->StartDeviceAnalysis(shown);
    }

    // The texts of a column of the rows the table keeps, in table order.
    QStringList Kept(int column) const
    {
        QAbstractItemModel* rows = table->GetTreeView()->GetModelNoPageInfo();
        QStringList texts;
        for (int row = 0; row < rows->rowCount(); ++row)
            texts << rows->index(row, column).data().toString();
        return texts;
    }

    void Filter(bool keyword, bool client)
    {
        ++filters;
        if (keyword) {
            table->StartFilterByCustomStr(bar->GetKeyword());
            return;
        }
        client ? bar->GetClientConditions(lists, flags) : bar->GetDeviceConditions(lists, flags);
        table->StartFilterByTextgroup(lists, flags);
    }

    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Ticks the rows of a bar combo through its drop-down.
    static void Untick(CCustomComboBox* combo, const QStringList& values)
    {
        combo->showPopup();
        OrkaGUIToolkit::CTableView* view = combo->GetView();
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            if (!values.contains(view->model()->index(row, 0).data().toString()))
                continue;
            view->setCurrentIndex(view->model()->index(row, 0));
            QTest::keyClick(view, Qt::Key_Space);
        }
        combo->hidePopup();
    }

    CFilterFrame* bar = nullptr;
    CLogDisplayCtrl* table = nullptr;
    QVector<QStringList> lists;
    QVector<bool> flags;
    int filters = 0;
};

TEST(FilterFrameTest, ClientRowsFilteredByConditionsAndKeyword)
{
    CLogPage page;
    page.show();
    QSignalSpy finished(page.bar, &CFilterFrame::SignalFinishAnalysis);
    page.Load(SmallClientRecords());
    EXPECT_EQ(finished.count(), 1);
    const BarForm form(page.bar);
    EXPECT_EQ(form.pLblA->text(), "Log Type:");
    EXPECT_EQ(form.pLblB->text(), "Log Description:");
    EXPECT_EQ(form.pConditionA->State().rows, (QStringList{"AlarmLog", "OperationLog", "SystemLog"}));
    EXPECT_EQ(form.pConditionA->currentText(), "All");
    EXPECT_EQ(form.pConditionB->State().rows.size(), 6);
    CClientMoreConditionDlg* dialog = page.bar->ClientConditionDialog();
    EXPECT_EQ(dialog->Combo(3)->State().available, (QStringList{"alice", "bob", "carol"}));
    // An empty server name and the system rows' empty cells show up as "(Blank)".
    EXPECT_TRUE(dialog->Combo(4)->State().available.contains("(Blank)"));
    EXPECT_EQ(page.bar->ClientAnalysis().time,
              QString::fromStdString(Base::TimeUtil::TimeT2StrDatetime(At(0, 8)) + "|" +
                                     Base::TimeUtil::TimeT2StrDatetime(At(2, 13))));

    // Unticking the system kind narrows the descriptions to the other kinds.
    CLogPage::Untick(form.pConditionA, {"SystemLog"});
    EXPECT_EQ(form.pConditionA->currentText(), "AlarmLog;OperationLog");
    EXPECT_EQ(form.pConditionB->State().rows,
              (QStringList{"Add device", "Input/recording resolution mismatch", "Preview Snapshot", "Sensor Alarm"}));
    page.Click(form.pFilterBtn);
    ASSERT_EQ(page.lists.size(), 11);
    EXPECT_EQ(page.lists[2], (QStringList{"AlarmLog", "OperationLog"}));
    EXPECT_EQ(page.flags, (QVector<bool>{true, true, false, false, true, true, true, true, true, true, true}));
    EXPECT_EQ(page.Kept(2), (QStringList{"AlarmLog", "AlarmLog", "OperationLog", "OperationLog"}));

    // Keyword mode: the keyword without its blanks, matched in any column.
    page.Click(form.pKeywordBtn);
    EXPECT_FALSE(form.pFrameCtrl->isEnabled());
    QTest::keyClicks(form.pKeywordEdt, "  carol ");
    page.Click(form.pFilterBtn);
    EXPECT_EQ(page.bar->GetKeyword(), "carol");
    EXPECT_EQ(page.Kept(1), QStringList{"carol"});

    // Clear Filter ticks everything and empties the keyword; Filter then keeps all.
    page.Click(form.pFilterClearBtn);
    EXPECT_EQ(form.pKeywordEdt->text(), "");
    EXPECT_EQ(form.pConditionA->currentText(), "All");
    page.Click(form.pConditionBtn);
    page.Click(form.pFilterBtn);
    EXPECT_EQ(page.Kept(0).size(), 6);
    EXPECT_EQ(page.flags, QVector<bool>(11, true));

    // Nothing ticked: "None", which restricts.
    CLogPage::Untick(form.pConditionA, {"AlarmLog", "OperationLog", "SystemLog"});
    page.Click(form.pFilterBtn);
    EXPECT_EQ(page.lists[2], QStringList{"None"});
    EXPECT_FALSE(page.flags[2]);
    EXPECT_TRUE(page.Kept(0).isEmpty());
}

TEST(FilterFrameTest, MoreAcceptedNarrowsUsersAndTimesRejectedChangesNothing)
{
    CLogPage page;
    page.show();
    page.Load(SmallClientRecords());
    const BarForm form(page.bar);

    OnNextModal([](QDialog* shown) {
        auto* dialog = qobject_cast<CClientMoreConditionDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        dialog->Combo(3)->SetCheckedItems({"alice"});
        dialog->StartEdit()->setDateTime(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0)));
        dialog->EndEdit()->setDateTime(QDateTime(QDate(2026, 1, 3), QTime(23, 59, 59)));
        QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
    });
    page.Click(form.pMoreBtn);
    EXPECT_EQ(page.filters, 0);
    page.Click(form.pFilterBtn);
    EXPECT_FALSE(page.flags[0]);
    EXPECT_FALSE(page.flags[1]);
    EXPECT_EQ(page.lists[1], QStringList{"alice"});
    EXPECT_EQ(page.Kept(3), (QStringList{"Add device", "User Login"}));

    // A rejected run leaves the bar's ticks and mode alone.
    OnNextModal([](QDialog* shown) {
        auto* dialog = qobject_cast<CClientMoreConditionDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        dialog->SetTypeSelection(0, {"SystemLog"});
        dialog->SetKeywordMode(true, "alice");
        QTest::mouseClick(dialog->GetCloseBtn(), Qt::LeftButton);
    });
    page.Click(form.pMoreBtn);
    EXPECT_EQ(form.pConditionA->currentText(), "All");
    EXPECT_TRUE(form.pConditionBtn->isChecked());
    EXPECT_EQ(form.pKeywordEdt->text(), "");
}

TEST(FilterFrameTest, DeviceRowsByMajorAndMinorType)
{
    CLogPage page;
    page.show();
    page.Load(SmallDeviceRows(), false);
    const BarForm form(page.bar);
    EXPECT_EQ(form.pLblA->text(), "Major Type:");
    EXPECT_EQ(form.pLblB->text(), "Minor Type:");
    CServerMoreConditionDlg* dialog = page.bar->ServerConditionDialog();
    // The description is collected with its line feeds; an empty one as "(Blank)".
    EXPECT_EQ(dialog->Combo(7)->State().available, (QStringList{"(Blank)", "disk 1\nhealthy", "input 1", "mismatch"}));

    // The exception that is also a client alarm name belongs to "Exception" only.
    CLogPage::Untick(form.pConditionA, {"Exception"});
    EXPECT_EQ(form.pConditionB->State().rows, (QStringList{"Alarm Input", "HDD Information"}));
    page.Click(form.pFilterBtn);
    ASSERT_EQ(page.lists.size(), 8);
    EXPECT_EQ(page.Kept(2), (QStringList{"Alarm Input", "HDD Information"}));

    // A description picked in the dialog matches the row by its tool tip.
    page.Click(form.pFilterClearBtn);
    OnNextModal([](QDialog* shown) {
        auto* dialog = qobject_cast<CServerMoreConditionDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        dialog->Combo(7)->SetCheckedItems({"disk 1\nhealthy"});
        QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
    });
    page.Click(form.pMoreBtn);
    page.Click(form.pFilterBtn);
    EXPECT_EQ(page.Kept(2), QStringList{"HDD Information"});
}

// A description that looks like markup reaches its cell's tool tip escaped;
// the dialog offers it as written, and picking it keeps its row.
TEST(FilterFrameTest, MarkupLikeDescriptionsAreOfferedAsWritten)
{
    const QString written = "<b>gate</b> & \"yard\" &lt;\nopen";
    QList<OrkaGUIToolkit::CTreeViewItem*> rows = SmallDeviceRows();
    rows << BuildDeviceLogRow(DeviceEntry(2, 12, 1, 0x1, written.toUtf8().constData()), "QObject");
    ASSERT_NE(rows.last()->data(7, Qt::ToolTipRole).toString(), written); // the cell's escaped form
    CLogPage page;
    page.show();
    page.Load(rows, false);
    const BarForm form(page.bar);
    CCustomComboBox* combo = page.bar->ServerConditionDialog()->Combo(7);
    EXPECT_EQ(combo->State().available, (QStringList{"(Blank)", written, "disk 1\nhealthy", "input 1", "mismatch"}));

    OnNextModal([&](QDialog* shown) {
        auto* dialog = qobject_cast<CServerMoreConditionDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        QAbstractItemModel* offered = dialog->Combo(7)->GetView()->model();
        QStringList texts;
        for (int row = 0; row < offered->rowCount(); ++row)
            texts << offered->index(row, 0).data().toString();
        // Shown on one line.
        EXPECT_TRUE(texts.contains(QString(written).replace('\n', ' '))) << texts.join(" | ").toStdString();
        dialog->Combo(7)->SetCheckedItems({written});
        QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
    });
    page.Click(form.pMoreBtn);
    page.Click(form.pFilterBtn);
    EXPECT_EQ(page.Kept(7), QStringList{"<b>gate</b> & \"yard\" &lt; open"});
}

TEST(FilterFrameTest, RowsReadBackFromAFileKeepTheirDescriptions)
{
    // The saved-log viewer's rows carry the description as display text only.
    QList<OrkaGUIToolkit::CTreeViewItem*> rows = SmallDeviceRows();
    for (OrkaGUIToolkit::CTreeViewItem* row : rows)
        row->SetData(7, Qt::ToolTipRole, QVariant());
    CLogPage page;
    page.Load(rows, false);
    EXPECT_EQ(page.bar->ServerConditionDialog()->Combo(7)->State().available,
              (QStringList{"(Blank)", "disk 1 healthy", "input 1", "mismatch"}));
}

TEST(FilterFrameTest, BeforeAModeFilterDoesNothingAndMoreOpensTheDeviceDialog)
{
    CLogPage page;
    page.show();
    const BarForm form(page.bar);
    page.Click(form.pFilterBtn);
    EXPECT_EQ(page.filters, 0);
    bool device = false;
    OnNextModal([&device](QDialog* shown) {
        device = qobject_cast<CServerMoreConditionDlg*>(shown) != nullptr;
        shown->reject();
    });
    page.Click(form.pMoreBtn);
    EXPECT_TRUE(device);
}

} // namespace
