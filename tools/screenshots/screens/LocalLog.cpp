// The log widgets over rows built by the log search's row builders: the
// filter bar in its client and device modes, both condition dialogs as the
// bar fills them, an open type combo and the paged table with action cells.

#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "OrkaGUIToolkit/PagedViews.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "ui/LocalLog/LoadLogFile.h"
#include "ui/LocalLog/LocalLogWidget.h"
#include "ui/LocalLog/State/LogBackupFormat.h"
#include "ui/LocalLog/LogWriteThread.h"
#include "Base/TimeUtil.h"
#include "ui/LocalLog/Search/ClientLogModel.h"
#include "ui/LocalLog/Search/DeviceLogSearch.h"
#include "ui/LocalLog/Search/LogSearchData.h"
#include "ui/LocalLog/Widgets/CustomComboBox.h"
#include "ui/LocalLog/Widgets/FilterFrame.h"
#include "ui/LocalLog/Widgets/LogDisplayCtrl.h"
#include "ui/LocalLog/Widgets/MoreConditionDlg.h"

namespace {

// Each kind of record has its own type, hence three lists; the callers below merge them by time.
struct ScreenRecords
{
    std::vector<CAlarmLogRecord> alarms;
    std::vector<COperationLogRecord> operations;
    std::vector<CSystemLogRecord> systems;
};

// A week of client logs of three users: alarms, operations (some with a
// picture or a clip) and log-ins.
ScreenRecords ClientRecords(int count)
{
    ScreenRecords records;
    const std::int64_t start = Base::TimeUtil::StrDatetime2TimeT("2026-03-02 08:00:00");
    const char* users[] = {"admin", "operator", "guard"};
    const int alarmTypes[] = {0, 2, 3, 6};
    const int operationTypes[] = {0, 200, 201, 204, 206, 900};
    for (int i = 0; i < count; ++i) {
        // Rows are 2437 seconds apart, so 60 rows span about 40 hours and 480 rows about 13 and a
        // half days. The LL suffix makes the product 64-bit.
        const std::int64_t time = start + i * 2437LL;
        const std::string user = users[i % 3];
        const std::string camera = "Camera 0" + std::to_string(1 + i % 4);
        // Every five rows hold two alarms, two operations and one log-in; 480 rows give 192, 192
        // and 96.
        switch (i % 5) {
        case 0:
        case 1:
            // The remainders mix the values without chance, so each run gives the same rows. Row
            // 11 is an alarm of type 6 on Camera 04 for guard, and being odd it carries the door
            // comment.
            records.alarms.emplace_back(i, alarmTypes[i % 4], time, "Lobby NVR", 1, 0, "Lobby", camera, 0, 1 + i % 4,
                                        user, 1 + i % 3, "", "", i % 2 ? "Door opened" : "");
            break;
        case 2:
        case 3:
            // The last two values are set independently: row 2 gets -1 and 40, row 3 gets 12 and
            // -1, and row 38 gets both 12 and 40.
            records.operations.emplace_back(i, operationTypes[i % 6], time, "Lobby NVR", 0, "Lobby", camera, 0,
                                            1 + i % 4, user, 1 + i % 3, i % 7 == 3 ? 12 : -1, i % 4 == 2 ? 40 : -1);
            break;
        default:
            // Log-in rows are five apart, so i % 2 alternates: row 4 gives 0, row 9 gives 1.
            records.systems.emplace_back(i, i % 2, time, user, 1 + i % 3);
        }
    }
    return records;
}

// The records in time order, as the client search hands them over.
ClientLogBatch ClientBatch(int count)
{
    ScreenRecords found = ClientRecords(count);
    // The lists are moved out, as the local records are not used again.
    return ClientLogBatch::InTimeOrder(
        {std::move(found.alarms), std::move(found.operations), std::move(found.systems)});
}

// The same as rows built as items (the saved-log viewer's kind of rows).
QList<OrkaGUIToolkit::CTreeViewItem*> ClientRows(int count)
{
    const ScreenRecords records = ClientRecords(count);
    const LogSearchDataList merged = SortedLogSearchData(records.alarms, records.operations, records.systems);
    QList<OrkaGUIToolkit::CTreeViewItem*> rows;
    for (const auto& data : merged)
        rows << BuildClientLogRow(*data);
    // The items are raw pointers; the callers pass them straight on to a model or table.
    return rows;
}

// Nine fixed device rows whose descriptions cover the awkward cases: empty, with a line break, and
// with characters that look like markup.
QList<OrkaGUIToolkit::CTreeViewItem*> DeviceRows()
{
    struct
    {
        unsigned major, minor;
        const char* description;
    } entries[] = {{1, 0x1, "Alarm input 1"},
                   {1, 0x3, ""},
                   {2, 0x21, "Video lost"},
                   {2, 0x23, ""},
                   {3, 0x50, "from 10.0.0.9"},
                   {3, 0x70, ""},
                   {4, 0xa1, "HDD 1\nhealthy"},
                   {4, 0xa3, ""},
                   {1, 0x1, "<b>Door 2</b> forced & \"held\""}};
    QList<OrkaGUIToolkit::CTreeViewItem*> rows;
    int second = 0;
    for (const auto& e : entries) {
        DeviceLogEntry entry;
        // The seconds are raised before use, so the first row is at 08:10:11 and the ninth at
        // 09:31:39. The channel below reads the raised value, so the two statements must keep
        // their order: 611 % 4 = 3 gives channel 4.
        entry.time = TimeTToSdkTime(Base::TimeUtil::StrDatetime2TimeT("2026-03-02 08:00:00") + (second += 611));
        entry.majorType = e.major;
        entry.minorType = e.minor;
        entry.remoteHost = "10.0.0.9";
        entry.channel = 1 + second % 4;
        entry.description = e.description;
        rows << BuildDeviceLogRow(entry, "QObject");
    }
    return rows;
}

// A bar that has analysed its rows; the rows belong to the holder.
CFilterFrame* AnalysedBar(QWidget* holder, bool client)
{
    auto* bar = new CFilterFrame(holder);
    auto* keeper = new OrkaGUIToolkit::CTreeViewModel(holder);
    keeper->AddTopLevelItems(client ? ClientRows(60) : DeviceRows());
    // The mode is set to match the kind of rows before they are analysed.
    bar->SetFilterMode(client ? 0 : 1);
    client ? bar->StartClientAnalysis(*keeper) : bar->StartDeviceAnalysis(*keeper);
    return bar;
}

// The holder has no margins, so the bar fills all of its 759 by 128 pixels.
QWidget* BarScreen(bool client)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AnalysedBar(holder, client));
    holder->resize(759, 128);
    return holder;
}

// The bar's dialog as it opens from "More...": the holder stays behind.
QWidget* DialogScreen(bool client)
{
    auto* holder = new QWidget;
    CFilterFrame* bar = AnalysedBar(holder, client);
    // The two getters return different dialog types; the casts give the choice one common type.
    CBaseMoreConditionDlg* dialog = client ? static_cast<CBaseMoreConditionDlg*>(bar->ClientConditionDialog())
                                           : static_cast<CBaseMoreConditionDlg*>(bar->ServerConditionDialog());
    // Without a parent the dialog becomes a window of its own. This call sets the window flags
    // anew, so the present ones are passed back in.
    dialog->setParent(nullptr, dialog->windowFlags());
    return dialog;
}

} // namespace

ORKA_SCREEN("log-filter-bar-client") { return BarScreen(true); }

ORKA_SCREEN("log-filter-bar-device") { return BarScreen(false); }

ORKA_SCREEN("log-client-condition-dialog") { return DialogScreen(true); }

ORKA_SCREEN("log-server-condition-dialog") { return DialogScreen(false); }

// The server dialog's description combo with its drop-down open, laid into
// the dialog above it: descriptions as written, one of them looking like markup.
ORKA_SCREEN("log-server-condition-descriptions")
{
    // The cast down is valid because DialogScreen returns one of the condition dialogs as a plain
    // widget.
    auto* dialog = static_cast<CBaseMoreConditionDlg*>(DialogScreen(false));
    // Placed once the dialog is laid out.
    OrkaScreens::ShootAfter(dialog, 100, [dialog] {
        CCustomComboBox* combo = dialog->Combo(7);
        OrkaGUIToolkit::CFilterViewContainer* dropDown = combo->GetViewContainer();
        // The Qt::Widget flag turns the drop-down from a window into a child, so its position is
        // now relative to the dialog. Changing the parent also hides it, hence the show() below.
        dropDown->setParent(dialog, Qt::Widget);
        // Above the combo: the dialog ends below it.
        const QPoint top = combo->mapTo(dialog, QPoint(0, 0));
        // The bottom edge meets the combo's top: with the combo at y = 200 the drop-down covers 30
        // to 199.
        dropDown->setGeometry(top.x(), top.y() - 170, combo->width(), 170);
        dropDown->show();
        dropDown->raise();
    });
    return dialog;
}

// The minor type combo with its drop-down open, laid into the window so
// that the picture holds it.
ORKA_SCREEN("log-type-combo-open")
{
    auto* holder = new QWidget;
    holder->resize(360, 300);
    auto* combo = new CCustomComboBox(holder);
    combo->setGeometry(10, 10, 340, 24);
    combo->SetViewSize(-1, 240);
    combo->SetItems({"Add device", "Start Preview", "Stop Preview", "Preview Snapshot", "Start Playback",
                     "Record Param config", "Log Search", "User Login", "Lock"});
    // Items are checked by their text, so each must be spelt as in the list above.
    combo->SetCheckedItems({"Start Preview", "Stop Preview", "Preview Snapshot"});
    OrkaGUIToolkit::CFilterViewContainer* dropDown = combo->GetViewContainer();
    dropDown->setParent(holder, Qt::Widget);
    // The combo ends at y = 33, and the drop-down runs from 35 to 274, inside the holder's height
    // of 300.
    dropDown->setGeometry(10, 35, 340, 240);
    dropDown->show();
    return holder;
}

ORKA_SCREEN("log-table")
{
    auto* table = new CLogDisplayCtrl;
    // Titles and widths are matched by position and the width loop runs to the number of titles,
    // so both lists need the same length, now eleven.
    const QStringList titles = {"Operation Time", "User Name",   "Log Type",   "Log Description",
                                "Server Name",    "Server Type", "Group Name", "Object Name",
                                "Object Type",    "Operation",   "Comment"};
    QAbstractItemModel* model = table->GetTreeView()->GetSourceModel();
    for (int column = 0; column < titles.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, titles.at(column));
    // Rows are added between the start and the end of a search, the order a real search follows.
    table->StartSearch();
    table->AddItems(ClientRows(480));
    table->GetTreeView()->EndSearch();
    // Narrow enough that the operation column with its action cells shows.
    const int widths[] = {150, 80, 100, 170, 90, 100, 70, 90, 80, 90, 110};
    for (int column = 0; column < titles.size(); ++column)
        table->GetTreeView()->header()->resizeSection(column, widths[column]);
    // The widths add up to 1130, so all columns fit in 1160 without scrolling sideways.
    table->resize(1160, 560);
    return table;
}

namespace {

// The log search page on the demo installation, its tables filled with the
// rows above as a search hands them over.
class CLogPageScreen : public QWidget
{
public:
    enum Show
    {
        ClientRowsShown,
        DeviceRowsShown,
        // This choice and the next load the client rows first and then add to them.
        MessageShown,
        FilterBarShown
    };

    explicit CLogPageScreen(Show show)
    {
        m_session = new OrkaScreens::CControllerSession(nullptr);
        // The page has to exist before the resize below, because resizeEvent uses it without a
        // check.
        m_page = new CLocalLogWidget(this);
        resize(1280, 720);
        // Resized by hand, as Qt holds back the resize event of a widget that is not yet shown.
        m_page->resize(size());
        m_page->OnUserLogin();
        auto* client = m_page->findChild<CLogDisplayCtrl*>(QStringLiteral("m_pClientDispArea"));
        auto* device = m_page->findChild<CLogDisplayCtrl*>(QStringLiteral("m_pServerDispArea"));
        if (show == DeviceRowsShown) {
            m_page->findChild<QRadioButton*>(QStringLiteral("m_pServer"))->setChecked(true);
            auto* list = m_page->findChild<QTreeView*>(QStringLiteral("m_pServerView"));
            list->expandAll();
            // Picks the first child of the first top-level entry.
            list->setCurrentIndex(list->model()->index(0, 0, list->model()->index(0, 0)));
            device->AddItems(DeviceRows());
            device->GetTreeView()->EndSearch();
            // The client table stays unfilled when the device rows are shown.
            return;
        }
        // Relies on the client table having this model as its source; with another model the cast
        // would give null.
        auto* records = qobject_cast<CClientLogModel*>(client->GetTreeView()->GetSourceModel());
        records->Append(ClientBatch(480));
        // The records went into the model directly, past the view, so the view is told of them
        // here.
        client->GetTreeView()->SourceRowsAdded();
        client->GetTreeView()->EndSearch();
        if (show == MessageShown)
            m_page->OnSetErrorMsgToView(ErrorMsg::NoResult);
        if (show == FilterBarShown) {
            m_page->findChild<QPushButton*>(QStringLiteral("pFilterBtn"))->click();
            auto* bar = m_page->findChild<CFilterFrame*>(QStringLiteral("pFilterFrame"));
            // The bar analyses the same records the table shows.
            bar->StartClientAnalysis(*records);
        }
    }
    ~CLogPageScreen() override
    {
        // The page goes before the session it works on. Left to Qt's child clean-up it would be
        // deleted after this body, when the session is already gone.
        delete m_page;
        delete m_session;
    }

protected:
    void resizeEvent(QResizeEvent*) override { m_page->resize(size()); }

private:
    OrkaScreens::CControllerSession* m_session;
    CLocalLogWidget* m_page;
};

// The viewer with a file written from the rows above.
QWidget* ViewerScreen(bool client)
{
    auto* viewer = new LoadLogFile;
    auto* dir = new QTemporaryDir;
    // The folder lasts as long as the viewer, which may still need the file after this function
    // returns; deleting the object removes the folder from disk.
    QObject::connect(viewer, &QObject::destroyed, [dir] { delete dir; });
    OrkaGUIToolkit::CTreeViewModel model;
    model.AddTopLevelItems(client ? ClientRows(240) : DeviceRows());
    // The rows are copied through a proxy; with no filter or sorting set it passes them on in the
    // model's order. Model and proxy are needed just until the file is written.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    const QString path = dir->filePath(client ? "client.xml" : "device.xml");
    LocalLogState::SaveLogBackup(path, client ? LocalLogState::LogFileKind::Client : LocalLogState::LogFileKind::Device,
                                 CopyBackupRows(proxy, client));
    // Set on the class, not on this viewer, so it holds for later viewers too. It comes before the
    // path is entered, so that it already applies to the load.
    LoadLogFile::SetSlicePause(0);
    viewer->findChild<OrkaGUIToolkit::CPathComboBox*>(QStringLiteral("pCBox"))->SetPath(path);
    return viewer;
}

} // namespace

ORKA_SCREEN("log-search-client") { return new CLogPageScreen(CLogPageScreen::ClientRowsShown); }

ORKA_SCREEN("log-search-server") { return new CLogPageScreen(CLogPageScreen::DeviceRowsShown); }

ORKA_SCREEN("log-search-message") { return new CLogPageScreen(CLogPageScreen::MessageShown); }

ORKA_SCREEN("log-search-filter-bar") { return new CLogPageScreen(CLogPageScreen::FilterBarShown); }

// The file holds 240 rows, which span about 6.7 days.
ORKA_SCREEN("log-viewer-client") { return ViewerScreen(true); }

ORKA_SCREEN("log-viewer-device") { return ViewerScreen(false); }
