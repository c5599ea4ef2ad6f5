// The file saves of the table: whole files the checked writer puts over an
// earlier one of the same name (the log backup, the configuration export,
// the window layout at the exit, the profile's upgrade at the start).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <zip.h>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "SaveFlowTable.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/Slowdown.h"
#include "tests/support/WhenShown.h"
#include "ui/LocalLog/LocalLogWidget.h"
#include "ui/LocalLog/Widgets/LogDisplayCtrl.h"
#include "ui/MainWindow/ClientRestoreMgr.h"
#include "ui/MainWindow/Common/LogBackup.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"
#include "ui/OrkaApplication/ConfigUpgrade.h"
#include "ui/OrkaApplication/InitWebServerObject.h"
#include "ui/OrkaApplication/WebServerConfigureDialog.h"

namespace saveflows {

namespace {

// The folder the saves write into, in the program folder (on its tmpfs too).
std::string Out() { return assembly::ProgramDir() + "out/"; }

// The folder made and emptied.
void FreshOut()
{
    QDir out(QString::fromStdString(Out()));
    ASSERT_TRUE(out.removeRecursively() || !out.exists());
    ASSERT_TRUE(QDir().mkpath(out.path()));
}

void WriteBytes(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The files beside path (a part left behind shows).
std::string Beside(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    std::string beside;
    for (const QString& other : info.dir().entryList(QDir::Files | QDir::Hidden))
        if (other != info.fileName())
            beside += " +" + other.toStdString();
    return beside;
}

// The file's bytes as the next reader finds them ("missing" when none), and
// the files beside it.
std::string FileKept(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    const std::string kept =
        file.open(QIODevice::ReadOnly)
            ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().toStdString()
            : std::string("missing");
    return kept + Beside(path);
}

// ---- Export Log ------------------------------------------------------------

// A day of its own, ahead of the retention's reach.
const QDateTime kLogDay = QDateTime(QDate(2030, 1, 15), QTime(0, 0));

std::string LogBackup() { return Out() + "logs.xml"; }

// Twenty client rows on a day of their own, stored once for the run, and an
// alarm of the day before beside them (the demo recorder's alarms land in
// the same table).
void LogRowsOnce()
{
    using Base::TimeUtil::TimeT2StrDatetime;
    const std::int64_t day = kLogDay.toSecsSinceEpoch();
    orka6300::CLocalLog* store = orka6300::GetLocalDataHolder()->GetLocalLog();
    store->Flush();
    // OccurTime is text: compared with text (every text sorts above a number).
    if (assembly::QueryLocal("SELECT COUNT(*) FROM AlarmLog WHERE OccurTime BETWEEN '" + TimeT2StrDatetime(day) +
                             "' AND '" + TimeT2StrDatetime(day + 86399) + "'") == "20")
        return;
    const int user = GetConfigManager()->GetUserConfig()->GetUserByName("super")->GetID();
    const auto row = [user](std::int64_t at) {
        return CAlarmLogRecord(-1, 3, at, "NVR", 4, 0, "G", "Cam", 0, 7, "super", user, "", "", "");
    };
    ASSERT_TRUE(store->InsertAlarmLog(row(day - 60)));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(store->InsertAlarmLog(row(day + i * 60)));
    store->Flush();
}

QString ExportLog()
{
    CTold told;
    CLocalLogWidget page;
    page.resize(1107, 648);
    page.show();
    page.OnUserLogin();
    page.findChild<QDateTimeEdit*>("pStartTime")->setDateTime(kLogDay);
    page.findChild<QDateTimeEdit*>("pEndTime")->setDateTime(kLogDay.addSecs(86399));
    QTest::mouseClick(page.findChild<QPushButton*>("pSearchBtn"), Qt::LeftButton);
    EXPECT_EQ(page.findChild<CLogDisplayCtrl*>("m_pClientDispArea")->TopLevelItemCount(), 20);
    WhenShown<QWidget>([](QWidget* modal) {
        auto* dialog = qobject_cast<CLogBackup*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->GetPathBox()->setEditText(QString::fromStdString(LogBackup()));
        QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
    });
    QTest::mouseClick(page.findChild<QPushButton*>("pBackupBtn"), Qt::LeftButton);
    return told.Text();
}

// ---- Export databases ------------------------------------------------------

std::string ExportZip() { return Out() + "config.zip"; }

// The zip's entries with their sizes and checksums (the bytes change with
// the time the export ran), or the bytes of a file that is no zip.
std::string ZipKept()
{
    int error = 0;
    zip_t* archive = zip_open(ExportZip().c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        return FileKept(ExportZip());
    std::string kept = "zip:";
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0)
            kept += std::string(" ") + stat.name + "/" + std::to_string(stat.size) + "/" + std::to_string(stat.crc);
    }
    zip_discard(archive);
    return kept + Beside(ExportZip());
}

QString ExportDatabases()
{
    CTold told;
    QAction lock(QStringLiteral("Lock"), nullptr);
    Orka6300::CSystemMenu menu(&lock);
    QAction* entry = nullptr;
    for (QAction* action : menu.actions())
        if (action->text() == "Export Client Config File")
            entry = action;
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr)
        return told.Text();
    // The file dialog: the name typed, and the question whether to replace
    // the earlier file answered yes.
    WhenShown<QWidget>([](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(ExportZip()));
        WhenShown<QWidget>([](QWidget* question) {
            if (auto* box = qobject_cast<QMessageBox*>(question))
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        QTest::keyClick(edit, Qt::Key_Return);
    });
    menu.popup(QPoint(100, 100));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entry).center());
    return told.Text();
}

// ---- The window layout at the exit ----------------------------------------

std::string Layout() { return Out() + "ClientRestore.xml"; }

const char kSidePage[] = "SaveFlows";

// ---- The profile's upgrade at the start ------------------------------------

Orka6300::SetupXmlFiles UpgradeFiles()
{
    const QString out = QString::fromStdString(Out());
    return {out + "Setup.xml", out + "maintain/Setup.xml", out + "maintain/Setup.xml.benchmark"};
}

// ---- The client configuration: Help > Skin and the web server's port --------

std::string Setup() { return Out() + "Setup.xml"; }

// The configuration loaded from a copy of its own in the folder the saves write into.
void FreshSetup()
{
    ASSERT_NO_FATAL_FAILURE(FreshOut());
    WriteBytes(Setup(), "<?xml version=\"1.0\"?>\n<Setup Version=\"1.0.0.0\"><WebServerPort><Value>8080</Value>"
                        "</WebServerPort><Skin><Value>GreyRedSkin</Value></Skin></Setup>\n");
    ASSERT_TRUE(UiDataController::CClientConfigManager::Instance().LoadConfigXml(QString::fromStdString(Setup())));
}

// The profile as a start loads it: the skin, the web server's port and the
// language (the configuration is loaded from the copy the row writes again by
// its arrange).
std::string SetupRead(const std::string& path)
{
    UiDataController::CClientConfigManager& config = UiDataController::CClientConfigManager::Instance();
    if (!config.LoadConfigXml(QString::fromStdString(path)))
        return "not read";
    return config.GetClientConfig(UiDataController::CClientConfigManager::Skin).toStdString() + "/" +
           std::to_string(config.GetWebServerPort()) + "/" +
           config.GetClientConfig(UiDataController::CClientConfigManager::Language).toStdString();
}

QString ChooseSkin()
{
    CTold told;
    // The menu lists no skins: the slot is the skin choice's own way in.
    Orka6300::CHelpMenu help;
    QAction skin(QStringLiteral("Blue"), nullptr);
    skin.setData(QStringLiteral("BlueSkin"));
    EXPECT_TRUE(QMetaObject::invokeMethod(&help, "OnSkinTriggered", Q_ARG(QAction*, &skin)));
    return told.Text();
}

// A port the dialog takes (1 to 32768), free when the run began; the same
// for every save of the row, so that what they store compares.
int ChosenPort()
{
    static const int port = [] {
        for (;;) {
            const int candidate = 20000 + int(QRandomGenerator::global()->bounded(12000));
            QTcpServer probe;
            if (probe.listen(QHostAddress::Any, quint16(candidate)))
                return candidate;
        }
    }();
    return port;
}

// The start of the web server with the configured port (8080) held, here or
// by another program: the dialog asks for another, the operator enters one,
// the web server starts on it. What the start-up shows of it is told.
QString ChoosePort()
{
    CTold told;
    QTcpServer held;
    // Another test of a parallel run may be closing its own server on 8080:
    // hold the port once it is free, or leave it to that program while it holds it.
    const bool ours =
        QTest::qWaitFor([&held] { return held.listen(QHostAddress::Any, 8080); }, TestSupport::ScaledMs(10000));
    if (!ours)
        std::fprintf(stderr, "port 8080 stays held by another program; the dialog comes for it\n");
    OnNextDialog<Orka6300::CWebServerConfigureDialog>([](Orka6300::CWebServerConfigureDialog& dialog) {
        dialog.GetEdit()->clear();
        QTest::keyClicks(dialog.GetEdit(), QString::number(ChosenPort()));
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    });
    Orka6300::CInitWebServerObject launcher;
    QString info;
    const bool started = launcher.Start(-1, info);
    if (!info.isEmpty())
        UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(info, nullptr);
    if (started) {
        launcher.Stop();
        // Gone before the next start, which a stop still on its way could reach.
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, quint16(ChosenPort()));
                return !socket.waitForConnected(200);
            },
            TestSupport::ScaledMs(10000)))
            << "the stopped web server still takes connections";
    }
    return told.Text();
}

} // namespace

std::vector<SaveFlow> FileFlows()
{
    SaveFlow log;
    log.name = "Export Log over an earlier backup";
    log.files = [] { return std::vector<std::string>{LogBackup(), Out()}; };
    log.arrange = [] {
        ASSERT_NO_FATAL_FAILURE(LogRowsOnce());
        ASSERT_NO_FATAL_FAILURE(FreshOut());
        WriteBytes(LogBackup(), "<earlier backup/>\n");
    };
    log.save = ExportLog;
    log.kept = [] { return FileKept(LogBackup()); };
    // The backup file is what its next reader takes; no page shows it back.
    log.reopened = log.kept;

    SaveFlow zip;
    zip.name = "Export databases over an earlier zip";
    zip.files = [] { return std::vector<std::string>{ExportZip(), Out(), assembly::ProgramDir() + "maintain/"}; };
    zip.arrange = [] {
        ASSERT_NO_FATAL_FAILURE(FreshOut());
        WriteBytes(ExportZip(), "an earlier export\n");
    };
    zip.save = ExportDatabases;
    zip.kept = ZipKept;
    zip.reopened = ZipKept;

    SaveFlow layout;
    layout.name = "Window layout written at the exit";
    layout.files = [] { return std::vector<std::string>{Layout(), Out()}; };
    layout.arrange = [] {
        ASSERT_NO_FATAL_FAILURE(FreshOut());
        Orka6300::CClientRestoreMgr* restore = Orka6300::CClientRestoreMgr::Instance();
        restore->SetSideWidth(kSidePage, 200);
        ASSERT_TRUE(restore->Save(QString::fromStdString(Layout())));
        // The operator's drag of the side column since.
        restore->SetSideWidth(kSidePage, 260);
    };
    layout.save = [] {
        CTold told({1});
        QWidget window;
        Orka6300::CClientRestoreMgr::Instance()->SaveAtExit(QString::fromStdString(Layout()), &window);
        return told.Text();
    };
    layout.kept = [] { return FileKept(Layout()); };
    // As the next start's layout reads the file: the side column's width.
    layout.reopened = [] {
        Orka6300::CClientRestoreMgr next;
        // False for a layout without windows: the side widths are read all the same.
        (void)next.Load(QString::fromStdString(Layout()));
        return std::to_string(next.GetSideWidth(kSidePage));
    };

    SaveFlow upgrade;
    upgrade.name = "Profile upgraded at the start";
    upgrade.files = [] { return std::vector<std::string>{Out() + "Setup.xml", Out()}; };
    upgrade.arrange = [] {
        ASSERT_NO_FATAL_FAILURE(FreshOut());
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Out() + "maintain")));
        const Orka6300::SetupXmlFiles files = UpgradeFiles();
        // The operator's port kept, the new item brought in.
        WriteBytes(files.current.toStdString(), "<?xml version=\"1.0\"?>\n<Setup Version=\"1.0.0.0\"><WebServerPort>"
                                                "<Value>8099</Value></WebServerPort></Setup>\n");
        WriteBytes(files.benchmark.toStdString(),
                   "<?xml version=\"1.0\"?>\n<Setup Version=\"1.1.0.0\"><WebServerPort><Value>80</Value>"
                   "</WebServerPort><Language><Value>0</Value></Language></Setup>\n");
    };
    upgrade.save = [] {
        CTold told;
        QString error;
        Orka6300::UpgradeSetupXml(UpgradeFiles(), error);
        return told.Text() + error;
    };
    upgrade.kept = [] { return FileKept(Out() + "Setup.xml"); };
    // As the next start's configuration reads the profile.
    upgrade.reopened = [] { return SetupRead(Out() + "Setup.xml"); };

    SaveFlow skin;
    skin.name = "Help Skin chosen";
    skin.files = [] { return std::vector<std::string>{Setup(), Out()}; };
    skin.arrange = FreshSetup;
    skin.save = ChooseSkin;
    skin.kept = [] { return FileKept(Setup()); };
    skin.reopened = [] { return SetupRead(Setup()); };

    SaveFlow port;
    port.name = "Web server port chosen";
    port.files = skin.files;
    port.arrange = FreshSetup;
    port.save = ChoosePort;
    port.kept = skin.kept;
    port.reopened = skin.reopened;
    return {log, zip, layout, upgrade, skin, port};
}

} // namespace saveflows
