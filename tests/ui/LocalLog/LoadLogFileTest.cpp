// The saved-log viewer driven offscreen: client and device files chosen in
// its path box, rows handed to the table in slices, a wrong file refused,
// files dropped onto it, a second file while the first is handed over, the
// operation icons of a file, and the filter bar's modes.

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Models/TreeViewModel.h"
#include "OrkaGUIToolkit/PagedViews.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "ui/LocalLog/LoadLogFile.h"
#include "ui/LocalLog/Search/LogSearchTypes.h"
#include "ui/LocalLog/State/LogBackupFormat.h"
#include "ui/LocalLog/Widgets/FilterFrame.h"
#include "ui/LocalLog/Widgets/MoreConditionDlg.h"
#include "ui/LocalLog/Widgets/LogDisplayCtrl.h"

using namespace LocalLogState;

namespace {

LogBackupRow ClientRow(int i, bool icon)
{
    LogBackupRow row;
    row.texts = QStringList{QStringLiteral("2026-12-01 08:%1:%2")
                                .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(i % 60, 2, 10, QLatin1Char('0')),
                            "root",
                            "Operation Log",
                            "Start Preview",
                            "NVR",
                            "Encoding Device",
                            "Lobby",
                            QStringLiteral("Camera %1").arg(i),
                            "Camera",
                            "",
                            ""};
    row.kind = 1;
    if (icon) {
        row.pixmap = QStringLiteral(":/Orka6300/Menu/Images/System/Menu/Video.png");
        row.clipFileId = 4u;
        row.captureId = 4294967295u;
    }
    return row;
}

LogBackupRow DeviceRow(int i)
{
    LogBackupRow row;
    row.texts = QStringList{QStringLiteral("2026-12-01 09:00:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                            "Operation",
                            "Remote Login",
                            "admin",
                            "",
                            "10.0.0.9",
                            "",
                            QStringLiteral("d%1").arg(i)};
    return row;
}

class LoadLogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        LoadLogFile::SetSlicePause(50);
        m_viewer.reset(new LoadLogFile);
        m_viewer->show();
    }
    void TearDown() override
    {
        m_viewer.reset();
        LoadLogFile::SetSlicePause(500);
    }

    QString Write(const QString& name, LogFileKind kind, const LogBackupRows& rows)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_EQ(SaveLogBackup(path, kind, rows), LogBackupWritten);
        return path;
    }
    QString WriteText(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    template <class T>
    T* Child(const char* name) const
    {
        T* child = m_viewer->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    CLogDisplayCtrl* ClientTable() const { return Child<CLogDisplayCtrl>("pViewLog"); }
    CLogDisplayCtrl* DeviceTable() const { return Child<CLogDisplayCtrl>("m_pViewRemoteLog"); }
    OrkaGUIToolkit::CPathComboBox* PathBox() const { return Child<OrkaGUIToolkit::CPathComboBox>("pCBox"); }

    // Chooses the file as the browse action does.
    void Open(const QString& path) { PathBox()->SetPath(path); }

    // Types the path into the box and confirms it with Return, the keys
    // going where the keyboard's go: to the widget with the focus.
    void Type(const QString& path)
    {
        QApplication::setActiveWindow(m_viewer.get());
        QLineEdit* edit = PathBox()->lineEdit();
        edit->clear();
        edit->setFocus();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, path);
        QTest::keyClick(focus, Qt::Key_Return);
    }
    // Chooses the path in the file dialog that the box's browse button opens.
    void Browse(const QString& path)
    {
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
            chosen = true;
        });
        PathBox()->GetBrowseAction()->trigger();
        EXPECT_TRUE(chosen);
    }

    void Drop(const QStringList& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_viewer.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_viewer.get(), &drop);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<LoadLogFile> m_viewer;
};

} // namespace

// 10001 client rows reach the table in three slices, each row once; the
// filter bar takes the client mode and its values.
TEST_F(LoadLogFileTest, ClientFileInThreeSlices)
{
    LogBackupRows rows;
    for (int i = 0; i < 10001; ++i)
        rows << ClientRow(i, i == 7);
    const QString path = Write("client.xml", LogFileKind::Client, rows);
    QList<int> slices;
    QObject::connect(ClientTable()->GetTreeView()->GetSourceModel(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { slices << last - first + 1; });
    EXPECT_FALSE(Child<QPushButton>("pShowHideBtn")->isEnabled());
    Open(path);
    EXPECT_EQ(slices, (QList<int>{5000, 5000, 1}));
    auto* model = qobject_cast<OrkaGUIToolkit::CTreeViewModel*>(ClientTable()->GetTreeView()->GetSourceModel());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->TopLevelItemCount(), 10001);
    EXPECT_EQ(model->TopLevelItem(10000)->Text(7), "Camera 10000");
    EXPECT_EQ(Child<QLabel>("m_plabelLogType")->text(), "Local Log");
    EXPECT_TRUE(ClientTable()->isVisible());
    EXPECT_FALSE(DeviceTable()->isVisible());
    EXPECT_TRUE(Child<QPushButton>("pShowHideBtn")->isEnabled());
    EXPECT_EQ(Child<CFilterFrame>("pFilterFrame")->GetFilterMode(), 0);
    // The row with an operation icon gets its picture and "Preview"; the others none.
    EXPECT_EQ(model->TopLevelItem(7)->data(9, ActionTipRole).toString(), "Preview");
    EXPECT_EQ(model->TopLevelItem(7)->data(9, ClipFileIdRole).toUInt(), 4u);
    EXPECT_FALSE(model->TopLevelItem(8)->data(9, ActionTipRole).isValid());
    EXPECT_FALSE(model->TopLevelItem(8)->data(9, PixmapRole).isValid());
}

// A device file after a client file: the device table, "Remote Log", the
// device mode of the filter bar; a file of no kind is refused and leaves the
// tables empty; an empty kind element hands nothing.
TEST_F(LoadLogFileTest, KindsAndAWrongFile)
{
    Open(Write("client.xml", LogFileKind::Client, {ClientRow(1, false)}));
    Open(Write("device.xml", LogFileKind::Device, {DeviceRow(1), DeviceRow(2)}));
    EXPECT_EQ(Child<QLabel>("m_plabelLogType")->text(), "Remote Log");
    EXPECT_FALSE(ClientTable()->isVisible());
    EXPECT_TRUE(DeviceTable()->isVisible());
    EXPECT_EQ(DeviceTable()->TopLevelItemCount(), 2);
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 0);
    EXPECT_EQ(Child<CFilterFrame>("pFilterFrame")->GetFilterMode(), 1);

    OrkaGUIToolkit::CWarningDlgScript script({0});
    Open(WriteText("wrong.xml", "<LogTypes><Logs><Log><UserName>u</UserName></Log></Logs></LogTypes>"));
    ASSERT_EQ(script.Asked().size(), 1);
    EXPECT_EQ(script.Asked().first().first, "Error");
    EXPECT_EQ(script.Asked().first().second, "Log File is not match!");
    EXPECT_EQ(DeviceTable()->TopLevelItemCount(), 0);
    EXPECT_EQ(Child<QLabel>("m_plabelLogType")->text(), "Remote Log");

    Open(Write("empty.xml", LogFileKind::Client, {}));
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 0);
    EXPECT_EQ(Child<QLabel>("m_plabelLogType")->text(), "Local Log");
}

// Three dropped files open in turn; the last stays open, the only path in
// the box. A drag without files is not taken.
TEST_F(LoadLogFileTest, DroppedFiles)
{
    const QString a = Write("a.xml", LogFileKind::Client, {ClientRow(1, false)});
    const QString b = Write("b.xml", LogFileKind::Device, {DeviceRow(1)});
    const QString c = Write("c.xml", LogFileKind::Device, {DeviceRow(1), DeviceRow(2), DeviceRow(3)});
    QStringList opened;
    QObject::connect(PathBox(), QOverload<int>::of(&QComboBox::currentIndexChanged),
                     [&](int index) { opened << PathBox()->itemText(index); });
    Drop({a, b, c});
    EXPECT_EQ(opened, (QStringList{a, "", b, "", c}));
    EXPECT_EQ(PathBox()->count(), 1);
    EXPECT_EQ(PathBox()->currentText(), c);
    EXPECT_EQ(DeviceTable()->TopLevelItemCount(), 3);

    QMimeData text;
    text.setText("no files");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(m_viewer.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// A file chosen while the rows of another are still being handed over: the
// first hand-over gives up, the table holds the second file's rows once.
TEST_F(LoadLogFileTest, ASecondFileDuringAHandOver)
{
    LogBackupRows many;
    for (int i = 0; i < 12000; ++i)
        many << ClientRow(i, false);
    const QString first = Write("first.xml", LogFileKind::Client, many);
    const QString second = Write("second.xml", LogFileKind::Client, {ClientRow(1, false), ClientRow(2, false)});
    bool chosen = false;
    QObject::connect(ClientTable()->GetTreeView()->GetSourceModel(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) {
                         // After the first slice, as the operator picks another file.
                         if (!chosen && last - first + 1 == 5000) {
                             chosen = true;
                             QTimer::singleShot(0, [&] { Open(second); });
                         }
                     });
    Open(first);
    ASSERT_TRUE(chosen);
    auto* model = qobject_cast<OrkaGUIToolkit::CTreeViewModel*>(ClientTable()->GetTreeView()->GetSourceModel());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->TopLevelItemCount(), 2);
    EXPECT_EQ(model->TopLevelItem(1)->Text(7), "Camera 2");
    EXPECT_EQ(PathBox()->currentText(), second);
}

// Every choice loads the file as it is now: a typed path confirmed with
// Return, the same path browsed again after the file grew; a file that
// cannot be read says why.
TEST_F(LoadLogFileTest, EveryChoiceLoadsTheFileAsItIsNow)
{
    LogBackupRows rows;
    for (int i = 0; i < 9; ++i)
        rows << ClientRow(i, false);
    const QString path = Write("typed.xml", LogFileKind::Client, rows);
    Type(path);
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 9);
    Browse(path);
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 9);
    for (int i = 9; i < 13; ++i)
        rows << ClientRow(i, false);
    Write("typed.xml", LogFileKind::Client, rows);
    Browse(path);
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 13);
    Type(path);
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 13);

    OrkaGUIToolkit::CWarningDlgScript script({0});
    Type(m_dir.filePath("missing.xml"));
    ASSERT_EQ(script.Asked().size(), 1);
    EXPECT_EQ(script.Asked().first().second, "The file does not exist.");
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 0);
    // Return in an emptied box asks for nothing and says nothing.
    Type(path);
    Type(QString());
    EXPECT_EQ(script.Asked().size(), 1);
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 13);
}

// Files that cannot be shown whole say why: a FIFO is never opened (nothing
// waits on it), a file cut in half shows the rows before the cut and where
// it is.
TEST_F(LoadLogFileTest, FilesThatCannotBeShownWholeSayWhy)
{
    const QString fifo = m_dir.filePath("pipe.xml");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    {
        OrkaGUIToolkit::CWarningDlgScript script({0});
        Type(fifo);
        ASSERT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(script.Asked().first().second, "The file is not a regular file.");
    }

    LogBackupRows rows;
    for (int i = 0; i < 1000; ++i)
        rows << ClientRow(i, false);
    QFile whole(Write("whole.xml", LogFileKind::Client, rows));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = WriteText("cut.xml", bytes.left(bytes.size() / 2));
    OrkaGUIToolkit::CWarningDlgScript script({0});
    Type(cut);
    const int shown = ClientTable()->TopLevelItemCount();
    EXPECT_GT(shown, 400);
    EXPECT_LT(shown, 1000);
    ASSERT_EQ(script.Asked().size(), 1);
    const QString text = script.Asked().first().second;
    EXPECT_TRUE(text.startsWith("The file is damaged at line ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString(": the %1 rows before it are shown.").arg(shown))) << text.toStdString();
}

// The longest gap between the ticks of a 1 ms timer on the GUI thread while
// the path is typed and opened, and the whole time.
std::pair<qint64, qint64> OpenStall(const std::function<void()>& open)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = qMax(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    tick.start();
    open();
    longest = qMax(longest, clock.elapsed() - last);
    return {longest, clock.elapsed()};
}

// An element with 200,000 attributes is damage found without reading them:
// the viewer says where, and the window's event loop keeps running. The
// longest stall is printed beside that of a one-row file opened the same way
// (the goal is under 50 ms).
TEST_F(LoadLogFileTest, ACrowdedElementIsDamageFoundAtOnce)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<LogTypes";
    for (int i = 0; i < 200000; ++i)
        text += " a" + QByteArray::number(i) + "=\"v\"";
    text += "><OperationLog><Logs><Log><UserName>u</UserName></Log></Logs></OperationLog></LogTypes>";
    const QString path = WriteText("crowded.xml", text);
    const QString plain = Write("plain.xml", LogFileKind::Client, {ClientRow(1, false)});
    OrkaGUIToolkit::CWarningDlgScript script({0});
    const auto baseline = OpenStall([&] { Type(plain); });
    const auto crowded = OpenStall([&] { Type(path); });
    std::printf("[ stall    ] longest GUI event-loop stall opening a saved log: 200000 attributes %lld ms (open %lld "
                "ms); one-row file %lld ms (open %lld ms)\n",
                static_cast<long long>(crowded.first), static_cast<long long>(crowded.second),
                static_cast<long long>(baseline.first), static_cast<long long>(baseline.second));
    ASSERT_EQ(script.Asked().size(), 1);
    EXPECT_EQ(script.Asked().first().second,
              "The file is damaged at line 2 (an element with more than 64 attributes).");
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 0);
}

namespace {

// Text in the single-byte code page IBM037 (letters, digits, blanks and the
// marks of XML tags).
QByteArray Ibm037(const QByteArray& text)
{
    static const char kMarks[] = " <>=\"/\n";
    static const char kMarkCodes[] = "\x40\x4c\x6e\x7e\x7f\x61\x25";
    QByteArray bytes;
    for (const char c : text) {
        if (c >= 'a' && c <= 'i')
            bytes += char(0x81 + (c - 'a'));
        else if (c >= 'j' && c <= 'r')
            bytes += char(0x91 + (c - 'j'));
        else if (c >= 's' && c <= 'z')
            bytes += char(0xa2 + (c - 's'));
        else if (c >= 'A' && c <= 'I')
            bytes += char(0xc1 + (c - 'A'));
        else if (c >= 'J' && c <= 'R')
            bytes += char(0xd1 + (c - 'J'));
        else if (c >= 'S' && c <= 'Z')
            bytes += char(0xe2 + (c - 'S'));
        else if (c >= '0' && c <= '9')
            bytes += char(0xf0 + (c - '0'));
        else if (const char* mark = std::strchr(kMarks, c))
            bytes += kMarkCodes[mark - kMarks];
        else
            bytes += '?';
    }
    return bytes;
}

} // namespace

// A file declaring another encoding than UTF-8 or UTF-16 is refused and says
// which; its 20,000 attributes (in that encoding) are never read.
TEST_F(LoadLogFileTest, AFileInAnotherEncodingIsRefused)
{
    QByteArray body = "<LogTypes";
    for (int i = 0; i < 20000; ++i)
        body += " a" + QByteArray::number(i) + "=\"v\"";
    body += "><OperationLog><Logs><Log><UserName>u</UserName></Log></Logs></OperationLog></LogTypes>\n";
    const QString path = WriteText("ibm037.xml", "<?xml version=\"1.0\" encoding=\"IBM037\"?>" + Ibm037("\n" + body));
    OrkaGUIToolkit::CWarningDlgScript script({0});
    Type(path);
    ASSERT_EQ(script.Asked().size(), 1);
    EXPECT_EQ(script.Asked().first().second,
              "The file is in the encoding IBM037: log files are read in UTF-8 or UTF-16 only.");
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 0);
    EXPECT_EQ(DeviceTable()->TopLevelItemCount(), 0);
}

// Cancel in the "Processing..." dialog ends the reading of a file that would
// take long to read (a terabyte, mostly a hole): the dialog closes, nothing
// is shown and nothing is said.
TEST_F(LoadLogFileTest, CancelEndsASlowReading)
{
    const QString path = WriteText("huge.xml", "<?xml version=\"1.0\"?>\n<LogTypes><OperationLog><Logs>\n");
    {
        QFile file(path);
        ASSERT_TRUE(file.resize(qint64(1) << 40));
    }
    Open(Write("before.xml", LogFileKind::Client, {ClientRow(1, false)}));
    ASSERT_EQ(ClientTable()->TopLevelItemCount(), 1);
    bool cancelled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<OrkaGUIToolkit::ChaseDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || cancelled)
            return;
        EXPECT_EQ(dialog->GetText(), "Processing...");
        QTest::mouseClick(dialog->GetCancelBtn(), Qt::LeftButton);
        cancelled = true;
    });
    poll.start(10);
    OrkaGUIToolkit::CWarningDlgScript script({0});
    Open(path);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(script.Asked().isEmpty());
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 0);
    EXPECT_EQ(DeviceTable()->TopLevelItemCount(), 0);
    // The next file reads whole again.
    poll.stop();
    Open(Write("after.xml", LogFileKind::Device, {DeviceRow(1), DeviceRow(2)}));
    EXPECT_EQ(DeviceTable()->TopLevelItemCount(), 2);
}

// The show/hide button toggles the filter bar once a file is open.
TEST_F(LoadLogFileTest, FilterBarToggles)
{
    auto* bar = Child<CFilterFrame>("pFilterFrame");
    EXPECT_FALSE(bar->isVisible());
    Open(Write("client.xml", LogFileKind::Client, {ClientRow(1, false)}));
    QTest::mouseClick(Child<QPushButton>("pShowHideBtn"), Qt::LeftButton);
    EXPECT_TRUE(bar->isVisible());
    QTest::mouseClick(Child<QPushButton>("pShowHideBtn"), Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());
}
