// The system saves of the table: users, the system options, schedule
// templates, an encoding device's events, a camera's record schedule and
// its motion detection with an audio warning.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "SaveFlowTable.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/StorageServerManager.h"
#include "ui/RecordSchedule/RecordSchedule.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Models/GroupMgr.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/ui/UserManage/UserManageDriver.h"
#include "logical/Config/EmailConfig.h"
#include "logical/Config/KeyMapConfig.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Server/LinkageFlags.h"
#include "tests/support/FindRow.h"
#include "UiDataController/PublicClientController.h"
#include "tests/support/ScheduleEditorDriving.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/EventManagement.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"
#include "ui/SystemOption/SystemOptionWidget.h"
#include "ui/MainWindow/Title/DeviceSetalarm.h"
#include <QStandardItemModel>
#include "ui_SysOptWidget.h"

using namespace orka6300;

namespace saveflows {

namespace {

CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }

// The pages' group and device managers over the controller running now: the
// table restarts the logic layer and its controller after each row.
void OverCurrentController()
{
    CGroupMgr::DeleteInstance();
    CDeviceManager::DeleteInstance();
}

// The users but the super users, by name (IDs and password hashes differ from
// one arrange to the next), with their rights.
std::string UsersKept()
{
    return assembly::QueryText("System", "SELECT group_concat(Name || ':' || Role, ' ') FROM (SELECT * FROM User "
                                         "WHERE Role <> 0 ORDER BY Name)") +
           " | " +
           assembly::QueryText("System",
                               "SELECT group_concat(r, ' ') FROM (SELECT u.Name || ':' || p.PermissionType || ':' || "
                               "p.IParam || ':' || p.IParam2 || ':' || p.SParam AS r FROM UserPermission p JOIN User "
                               "u ON u.ID = p.UserID WHERE u.Role <> 0 ORDER BY r)");
}

std::string UsersShown()
{
    std::vector<CUser*> users;
    Users()->GetUserList(users);
    std::vector<std::string> rows;
    for (CUser* user : users) {
        if (user->GetRole() == UserRole::SuperUser)
            continue;
        std::string row = user->GetName() + ":" + std::to_string(user->GetRole());
        std::vector<UserPermissionInfo> rights;
        user->GetPermissions(rights);
        std::vector<std::string> texts;
        for (const UserPermissionInfo& right : rights)
            texts.push_back(std::to_string(right.PermissionType) + ":" + std::to_string(right.IParam) + ":" +
                            std::to_string(right.IParam2) + ":" + right.SParam);
        std::sort(texts.begin(), texts.end());
        for (const std::string& text : texts)
            row += " " + text;
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const std::string& row : rows)
        text += row + "; ";
    return text;
}

// Two operators, "op1" who may send e-mail and "op2" who may not; nobody else
// but the super users. Users are made only when missing (each hashes its password).
void TwoOperators()
{
    std::vector<CUser*> users;
    Users()->GetUserList(users);
    for (CUser* user : users)
        if (user->GetRole() != UserRole::SuperUser && user->GetName() != "op1" && user->GetName() != "op2") {
            ASSERT_TRUE(Users()->DeleteUser(user->GetID())) << user->GetName();
        }
    for (const char* name : {"op1", "op2"}) {
        CUser* user = Users()->GetUserByName(name);
        if (user == nullptr)
            user = Users()->AddUser(name, "Oper.Pass1", UserRole::Operator).User();
        ASSERT_NE(user, nullptr) << name;
        std::vector<UserPermissionInfo> rights;
        if (std::string(name) == "op1")
            rights.emplace_back(Permission::SendEmail, -1, -1, "");
        ASSERT_TRUE(user->SetPermissions(rights)) << name;
    }
}

// The user page opened afresh: its rows but the super users', each with the
// types its dialog ticks.
std::string UsersReopened()
{
    using usertest::CDialogDriver;
    using usertest::CPageDriver;
    OverCurrentController();
    CPageDriver p;
    std::string text;
    for (const QString& name : p.Shown()) {
        const CUser* user = Users()->GetUserByName(name.toStdString());
        if (user != nullptr && user->GetRole() == UserRole::SuperUser)
            continue;
        text += name.toStdString() + ":";
        p.Click(name);
        OnNextDialog<CUserConfigDlg>([&text](CUserConfigDlg& dialog) {
            CDialogDriver d(&dialog);
            text += " " + d.TypeBox()->currentText().toStdString();
            for (const QString& type : d.TypeTexts())
                if (d.TypeState(type) != Qt::Unchecked)
                    text += " " + type.toStdString();
        });
        QTest::mouseClick(p.ModifyButton(), Qt::LeftButton);
        text += "; ";
    }
    return text;
}

SaveFlow UserFlow(const char* name, const std::function<QString()>& save)
{
    SaveFlow flow;
    flow.name = name;
    flow.files = [] { return StoreFiles("System"); };
    flow.arrange = TwoOperators;
    flow.save = save;
    flow.kept = UsersKept;
    flow.shown = UsersShown;
    flow.reopened = UsersReopened;
    return flow;
}

std::vector<SaveFlow> UserFlows()
{
    using usertest::CDialogDriver;
    using usertest::CPageDriver;
    return {
        UserFlow("Add User",
                 [] {
                     OverCurrentController();
                     CTold told;
                     CPageDriver p;
                     OnNextDialog<CUserConfigDlg>([](CUserConfigDlg& dialog) {
                         CDialogDriver d(&dialog);
                         d.ChooseRole("Operator");
                         d.Fill("newcomer", "New.Pass1", "New.Pass1");
                         d.TickType("Send Email");
                         d.TickType("Preview");
                         d.Save();
                     });
                     QTest::mouseClick(p.AddButton(), Qt::LeftButton);
                     return told.Text();
                 }),
        UserFlow("Modify User rights",
                 [] {
                     OverCurrentController();
                     CTold told;
                     CPageDriver p;
                     p.Click("op1");
                     OnNextDialog<CUserConfigDlg>([](CUserConfigDlg& dialog) {
                         CDialogDriver d(&dialog);
                         d.TickType("Send Email");
                         d.TickType("Preview");
                         d.Save();
                     });
                     QTest::mouseClick(p.ModifyButton(), Qt::LeftButton);
                     return told.Text();
                 }),
        UserFlow("Remove two users",
                 [] {
                     OverCurrentController();
                     CTold told({1});
                     CPageDriver p;
                     p.Click("op1");
                     p.Click("op2", Qt::ControlModifier);
                     QTest::mouseClick(p.RemoveButton(), Qt::LeftButton);
                     return told.Text();
                 }),
    };
}

CSystemConfig* System() { return GetConfigManager()->GetSystemConfig(); }

// A click on a check box's box.
void ClickBox(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// Picks the text in a key table cell through its list, as the cell's editor offers it.
void ChooseKey(Ui::CSysOptWidget* ui, int row, int column, const QString& text)
{
    const QModelIndex index = ui->m_pTableView->model()->index(row, column);
    ui->m_pTableView->setCurrentIndex(index);
    ui->m_pTableView->edit(index);
    auto* box = ui->m_pTableView->findChild<QComboBox*>("TableChoiceEditor");
    ASSERT_NE(box, nullptr);
    const int entry = box->findText(text);
    ASSERT_GE(entry, 0) << text.toStdString();
    box->setCurrentIndex(entry);
    emit box->activated(entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The settings stored in a table of the System store, every row, in order.
std::string Rows(const char* table, const char* columns, const char* order)
{
    return assembly::QueryText("System", std::string("SELECT count(*) || ':' || ifnull(group_concat(r, ' '), '') FROM "
                                                     "(SELECT ") +
                                             columns + " AS r FROM " + table + " ORDER BY " + order + ")");
}

// Every settings table of the system options back at its defaults (no rows).
void DefaultOptions()
{
    CConfigManager* config = GetConfigManager();
    ASSERT_TRUE(config->GetSystemConfig()->RestoreDefault());
    ASSERT_TRUE(config->GetEmailConfig()->RestoreDefault());
    ASSERT_TRUE(config->GetKeyboardConfig()->RestoreDefault());
    ASSERT_TRUE(config->GetJoystickConfig()->RestoreDefault());
}

// The system options dialog on a page: `edit` changes it, then "Save".
QString SaveOptions(int page, const std::function<void(Ui::CSysOptWidget*)>& edit)
{
    CTold told;
    CSystemOptionWidget dialog(nullptr, page);
    dialog.show();
    edit(dialog.GetUi());
    QTest::mouseClick(dialog.GetUi()->m_pSaveBtn, Qt::LeftButton);
    return told.Text();
}

// The system options dialog opened afresh on a page: what `read` takes of it.
std::string OptionsReopened(int page, const std::function<std::string(Ui::CSysOptWidget*)>& read)
{
    CSystemOptionWidget dialog(nullptr, page);
    dialog.show();
    return read(dialog.GetUi());
}

std::vector<SaveFlow> OptionFlows()
{
    SaveFlow general;
    general.name = "System Option general page";
    general.files = [] { return StoreFiles("System"); };
    general.arrange = DefaultOptions;
    general.save = [] {
        return SaveOptions(0, [](Ui::CSysOptWidget* ui) {
            ClickBox(ui->m_pChkEnableToolbar);
            ClickBox(ui->m_pChkPlaybackPriority);
        });
    };
    general.kept = [] { return Rows("System", "EnableToolBar || '/' || PlaybackPriority", "rowid"); };
    general.shown = [] {
        return std::to_string(System()->GetEnableToolBar()) + "/" + std::to_string(System()->GetPlaybackPriority());
    };
    general.reopened = [] {
        return OptionsReopened(0, [](Ui::CSysOptWidget* ui) {
            return std::to_string(ui->m_pChkEnableToolbar->isChecked()) + "/" +
                   std::to_string(ui->m_pChkPlaybackPriority->isChecked());
        });
    };

    SaveFlow keys;
    keys.name = "System Option keyboard page";
    keys.files = [] { return StoreFiles("System"); };
    keys.arrange = DefaultOptions;
    keys.save = [] {
        return SaveOptions(2, [](Ui::CSysOptWidget* ui) {
            ChooseKey(ui, 1, 2, "Ctrl + 1");
            ChooseKey(ui, 0, 3, "3");
            ui->m_pCmbCOMJoystick2->setCurrentIndex(3);
        });
    };
    keys.kept = [] {
        return Rows("System", "COMJoystick", "rowid") + " | " +
               Rows("Keyboard", "FunctionIndex || '=' || KeyCode", "FunctionIndex") + " | " +
               Rows("Joystick", "FunctionIndex || '=' || KeyCode", "FunctionIndex");
    };
    keys.shown = [] {
        CConfigManager* config = GetConfigManager();
        std::string text = std::to_string(System()->GetCOMJoystick());
        for (int i = 0; i < CKeyboardConfig::kCount; ++i)
            text += " " + std::to_string(config->GetKeyboardConfig()->GetKey(i));
        for (int i = 0; i < CJoystickConfig::kCount; ++i)
            text += " " + std::to_string(config->GetJoystickConfig()->GetKey(i));
        return text;
    };
    keys.reopened = [] {
        return OptionsReopened(2, [](Ui::CSysOptWidget* ui) {
            std::string text = ui->m_pCmbCOMJoystick2->currentText().toStdString() + " |";
            const QAbstractItemModel* table = ui->m_pTableView->model();
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < table->columnCount(); ++column)
                    text += " " + table->index(row, column).data().toString().toStdString();
            return text;
        });
    };

    SaveFlow email;
    email.name = "System Option email page";
    email.files = [] { return StoreFiles("System"); };
    email.arrange = DefaultOptions;
    email.save = [] {
        return SaveOptions(4, [](Ui::CSysOptWidget* ui) {
            QTest::keyClicks(ui->m_pEditSmtpServer, "smtp.site.test");
            QTest::keyClicks(ui->m_pEditEmailFrom, "cam@site.test");
            QTest::keyClicks(ui->m_pEditEmailTo1, "ops@site.test");
        });
    };
    email.kept = [] { return Rows("Email", "SMTPAddr || '/' || EmailFrom || '/' || EmailTo", "rowid"); };
    email.shown = [] {
        CEmailConfig* config = GetConfigManager()->GetEmailConfig();
        return config->GetSMTPAddr() + "/" + config->GetEmailFrom() + "/" + config->GetEmailTo();
    };
    email.reopened = [] {
        return OptionsReopened(4, [](Ui::CSysOptWidget* ui) {
            return (ui->m_pEditSmtpServer->text() + "/" + ui->m_pEditEmailFrom->text() + "/" +
                    ui->m_pEditEmailTo1->text())
                .toStdString();
        });
    };
    return {general, keys, email};
}

// The event management module on a tab, shown as the main window shows it.
std::unique_ptr<Orka6300::CEventManagement> EventModule(int tab)
{
    OverCurrentController();
    auto module = std::make_unique<Orka6300::CEventManagement>();
    module->resize(1060, 648);
    module->show();
    module->findChild<QTabWidget*>("m_pTabWidget")->setCurrentIndex(tab);
    return module;
}

template <class T>
T* Find(QObject* in, const char* name)
{
    T* widget = in->findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A tree row picked as the operator clicks it; false when it never shows.
bool Pick(QObject* module, const char* tree, const std::function<bool(const QModelIndex&)>& match)
{
    auto* view = Find<CTreeViewWidget>(module, tree);
    QModelIndex row;
    if (!assembly::WaitFor([&] { return (row = FindRow(view->GetModel(), match)).isValid(); }, 10000))
        return false;
    view->SetCurrentIndex(row);
    return true;
}

const int kVideoLossTemplates = 3;

// The stored schedule templates, every period of every day.
std::string TemplatesKept()
{
    return assembly::QueryText("System", "SELECT count(*) || ':' || group_concat(r, ' ') FROM (SELECT "
                                         "TemplateDayID || '/' || BeginTime || '-' || EndTime || '/' || PeriodType "
                                         "AS r FROM TemplatePeriod ORDER BY TemplateDayID, BeginTime, ID)");
}

std::string TemplatesShown()
{
    std::string text;
    for (const OrkaGUIToolkit::ScheduleTemplate& schedule :
         CScheduleDbMgrInstance()->GetScheduleTemplates(kVideoLossTemplates, false))
        for (const OrkaGUIToolkit::ScheduleDay& day : schedule)
            text += scheduletest::Times(day) + "; ";
    return text;
}

// The video loss templates as the program folder copy holds them.
void FirstTemplates()
{
    static const QList<OrkaGUIToolkit::ScheduleTemplate> first =
        CScheduleDbMgrInstance()->GetScheduleTemplates(kVideoLossTemplates, false);
    CScheduleDbMgr* store = CScheduleDbMgrInstance();
    store->GetScheduleTemplates(kVideoLossTemplates, false);
    QList<OrkaGUIToolkit::ScheduleTemplate> templates = first;
    QList<bool> all;
    for (int i = 0; i < templates.size(); ++i)
        all << true;
    templates << OrkaGUIToolkit::ScheduleTemplate(); // the editor's custom one, never stored
    all << false;
    ASSERT_TRUE(store->SaveModifiedTemplates(templates, all));
}

// The event page on a camera's video loss, its template button found.
struct VideoLossPage
{
    VideoLossPage() : module(EventModule(0))
    {
        Find<QComboBox>(module.get(), "m_pComboBoxCameraEventType")->setCurrentIndex(3);
        EXPECT_TRUE(Pick(module.get(), "m_pCameraTreeViewWidget", [](const QModelIndex& index) {
            return index.data(452).isValid() && index.data(452).toInt() > 0;
        }));
        auto* enable = Find<QCheckBox>(module.get(), "m_pcheckBox_VideoLoss");
        EXPECT_TRUE(assembly::WaitFor([&] { return enable->isEnabled(); }, 10000));
        if (!enable->isChecked())
            ClickBox(enable);
        templates = Find<QPushButton>(module.get(), "m_pBtnTemplate_VILost");
    }
    std::unique_ptr<Orka6300::CEventManagement> module;
    QPushButton* templates = nullptr;
};

SaveFlow TemplateFlow()
{
    SaveFlow flow;
    flow.name = "Schedule template saved";
    flow.files = [] { return StoreFiles("System"); };
    flow.arrange = FirstTemplates;
    flow.save = [] {
        CTold told;
        VideoLossPage page;
        EXPECT_TRUE(scheduletest::WithEditor(page.templates, [](OrkaGUIToolkit::ScheduleWidget& editor) {
            scheduletest::DrawMondayNight(editor, 1);
            QTest::mouseClick(editor.GetConfirmBtn(), Qt::LeftButton);
            if (editor.isVisible())
                editor.reject();
        }));
        return told.Text();
    };
    flow.kept = TemplatesKept;
    flow.shown = TemplatesShown;
    // The editor opened again from the page: the template it shows, each day.
    flow.reopened = [] {
        std::string text;
        VideoLossPage page;
        EXPECT_TRUE(scheduletest::WithEditor(page.templates, [&text](OrkaGUIToolkit::ScheduleWidget& editor) {
            text = std::to_string(editor.GetCurrentTemplate()) + ":";
            for (const OrkaGUIToolkit::ScheduleDay& day : editor.GetRecordParameters())
                text += " " + scheduletest::Times(day) + ";";
            editor.reject();
        }));
        return text;
    };
    return flow;
}

const char kRecorderName[] = "Recorder-8CH";

// The recorder's device object, given back to its manager when let go.
std::shared_ptr<IAbstractDevice> Recorder()
{
    auto* manager = GetDeviceManagerPluginRegistry()->GetEncodeDeviceManager();
    std::vector<IAbstractDevice*> devices;
    manager->GetDeviceList(devices);
    std::shared_ptr<IAbstractDevice> recorder;
    for (IAbstractDevice* device : devices) {
        if (recorder == nullptr && device->GetName() == kRecorderName)
            recorder.reset(device, [manager](IAbstractDevice* held) { manager->ReleaseAbstractDevice(held); });
        else
            manager->ReleaseAbstractDevice(device);
    }
    return recorder;
}

// The client actions of the recorder's exception types.
const int kClientKeys[] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

void NoClientActions()
{
    const std::shared_ptr<IAbstractDevice> recorder = Recorder();
    ASSERT_NE(recorder, nullptr);
    for (int key : kClientKeys) {
        ClientLinkageFlags none;
        ASSERT_TRUE(recorder->SetRecordParam(key, &none)) << key;
    }
}

// Every client linkage record the encoding-device plug-in's store holds.
std::string LinkageKept()
{
    return assembly::QueryText("EncodeDevice",
                               "SELECT group_concat(r, ' ') FROM (SELECT Owner || ':' || OwnerID || ':' || Kind || "
                               "':' || AudioWarning || EmailLinkage || EMapAlarm || AlarmAutoPreview || "
                               "WarningOnMonitor || ':' || LinkCameraID AS r FROM Linkage ORDER BY Owner, "
                               "OwnerID, Kind)");
}

// The event page on the recorder's device tab.
struct RecorderEventPage
{
    RecorderEventPage() : module(EventModule(2))
    {
        EXPECT_TRUE(Pick(module.get(), "m_pDeviceTreeViewWidget", [](const QModelIndex& index) {
            return index.data(433).toInt() == 8 && index.data(Qt::DisplayRole).toString() == kRecorderName;
        }));
        const QString title = QString::fromLatin1(kRecorderName) + QStringLiteral(" Event Configuration");
        EXPECT_TRUE(
            assembly::WaitFor([&] { return Find<QLabel>(module.get(), "m_pLabelTitle_Device")->text() == title; }));
        types = Find<QComboBox>(module.get(), "m_pComboBoxType");
        client = Find<CCheckTableWidget>(module.get(), "m_pTableWidget_Device_Other");
    }
    std::unique_ptr<Orka6300::CEventManagement> module;
    QComboBox* types = nullptr;
    CCheckTableWidget* client = nullptr;
};

SaveFlow DeviceEventFlow()
{
    SaveFlow flow;
    flow.name = "Device event page of a recorder";
    flow.files = [] { return StoreFiles("EncodeDevice"); };
    flow.arrange = NoClientActions;
    flow.save = [] {
        CTold told;
        RecorderEventPage page;
        // "Email Linkage" on the first type, both actions on the last.
        page.types->setCurrentIndex(0);
        page.client->SetCheckState(1, 0, true);
        page.types->setCurrentIndex(page.types->count() - 1);
        page.client->SetCheckState(0, 0, true);
        page.client->SetCheckState(1, 0, true);
        QTest::mouseClick(Find<QPushButton>(page.module.get(), "m_pBtnDeviceSave"), Qt::LeftButton);
        return told.Text();
    };
    flow.kept = LinkageKept;
    flow.shown = [] {
        std::string text;
        const std::shared_ptr<IAbstractDevice> recorder = Recorder();
        for (int key : kClientKeys) {
            ClientLinkageFlags flags;
            if (recorder != nullptr && recorder->GetRecordParam(&flags, key))
                text += std::to_string(key) + ":" + std::to_string(flags.AudioWarning) +
                        std::to_string(flags.EmailLinkage) + " ";
        }
        return text;
    };
    // The page again: both client actions of every type as it ticks them.
    flow.reopened = [] {
        RecorderEventPage page;
        std::string text;
        for (int type = 0; type < page.types->count(); ++type) {
            page.types->setCurrentIndex(type);
            text += std::to_string(page.client->GetCheckState(0, 0)) +
                    std::to_string(page.client->GetCheckState(1, 0)) + " ";
        }
        return text;
    };
    return flow;
}

// The recorder disarmed on "Device Setalarm": its plug-in's store keeps the
// state; a refusal is told where it stays until the operator closes it.
SaveFlow RecorderDisarmFlow()
{
    SaveFlow flow;
    flow.name = "Recorder disarmed, told in a box";
    flow.files = [] { return StoreFiles("EncodeDevice"); };
    flow.arrange = [] {
        const std::shared_ptr<IAbstractDevice> recorder = Recorder();
        ASSERT_NE(recorder, nullptr);
        ASSERT_TRUE(recorder->SetAutoGuard(true));
    };
    flow.save = [] {
        CTold told;
        TickDevice(0, QString::fromLatin1(kRecorderName), false);
        return told.Boxes();
    };
    flow.kept = [] {
        return assembly::QueryText("EncodeDevice", "SELECT group_concat(Name || ':' || AutoGuard, ' ') FROM (SELECT "
                                                   "* FROM Device ORDER BY ID)");
    };
    flow.shown = [] {
        const std::shared_ptr<IAbstractDevice> recorder = Recorder();
        return recorder == nullptr ? std::string() : recorder->IsAutoGuard() ? "armed" : "disarmed";
    };
    // "Device Setalarm" opened again: the recorder's row on the encoding devices' tab.
    flow.reopened = [] {
        std::string text;
        {
            CDeviceSetalarm dialog;
            dialog.show();
            for (QStandardItem* row : dialog.GetModel(0)->findItems(QString::fromLatin1(kRecorderName)))
                text += row->checkState() == Qt::Checked ? "ticked " : "clear ";
        }
        CDeviceManager::DeleteInstance();
        return text;
    };
    return flow;
}

const char kRecorderAddress[] = "127.0.0.11";
const char kStorageAddress[] = "127.0.0.31";
const unsigned short kDevicePort = 8000;
const unsigned int kGetRecord = 1004;
const unsigned int kSetRecord = 1005;

// The recorder's camera on that channel.
CGroup::CameraRef RecorderCamera(int channelNo = 1)
{
    // The demo's devices are put into groups of their own at the first start.
    EXPECT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 11; }, 15000));
    for (const auto& camera : GetGroupManager()->GetAllCameras())
        if (camera->GetLoginInfo().address == kRecorderAddress && camera->GetChannelNo() == channelNo)
            return camera;
    ADD_FAILURE() << "no camera on channel " << channelNo << " of the recorder";
    return CGroup::CameraRef();
}

std::string RecorderSettingsFile() { return assembly::ProgramDir() + "devices/settings-127.0.0.11-8000.json"; }

// A block of the camera as the recorder's settings file keeps it (the next
// start of the recorder reads it).
std::string SettingsBlockKept(unsigned int command)
{
    const CGroup::CameraRef camera = RecorderCamera();
    QFile file(QString::fromStdString(RecorderSettingsFile()));
    if (!camera || !file.open(QIODevice::ReadOnly))
        return "no settings file";
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).object().value("blocks").toArray()) {
        const QJsonObject block = v.toObject();
        if (block.value("command").toInt() == int(command) && block.value("channel").toInt() == camera->GetChannelNo())
            return block.value("data").toString().toStdString();
    }
    return "the default";
}

// The camera's record schedule.
std::string RecordScheduleKept() { return SettingsBlockKept(kGetRecord); }

// As the recorder answers it.
std::string RecordScheduleShown()
{
    const CGroup::CameraRef camera = RecorderCamera();
    if (!camera)
        return std::string();
    const std::vector<unsigned char> block =
        VexSim::GetBlock(kRecorderAddress, kDevicePort, kGetRecord, camera->GetChannelNo());
    return QByteArray(reinterpret_cast<const char*>(block.data()), int(block.size())).toHex().toStdString();
}

// The camera records on the recorder's default schedule, as the recorder keeps it.
void RecordingByDefault()
{
    const CGroup::CameraRef camera = RecorderCamera();
    ASSERT_TRUE(camera);
    ASSERT_TRUE(assembly::WaitFor([&] { return camera->GetLoginID() != -1; }, 10000));
    ASSERT_TRUE(VexSim::SetBlock(kRecorderAddress, kDevicePort, kGetRecord, camera->GetChannelNo(), {}));
    std::vector<unsigned char> record =
        VexSim::GetBlock(kRecorderAddress, kDevicePort, kGetRecord, camera->GetChannelNo());
    ASSERT_GT(record.size(), 4u);
    record[4] = 1; // recording on
    ASSERT_TRUE(VEX_SetDVRConfig(camera->GetLoginID(), kSetRecord, camera->GetChannelNo(), record.data(),
                                 unsigned(record.size())))
        << VEX_GetLastError();
}

// The Record Schedule page on the recorder's camera of that channel, as the
// operator picks it in the tree.
struct RecordSchedulePage
{
    explicit RecordSchedulePage(int channelNo)
    {
        OverCurrentController();
        page.resize(985, 679);
        page.show();
        const CGroup::CameraRef camera = RecorderCamera(channelNo);
        picked = camera && Pick(&page, "m_pTreeViewWidget", [&](const QModelIndex& index) {
                     return index.data(452).isValid() && index.data(452).toInt() == camera->GetID();
                 });
        EXPECT_TRUE(picked) << "channel " << channelNo;
    }
    // A box and the entry of its list, as they show.
    std::string Row(const char* box, const char* list)
    {
        return std::string(Find<QCheckBox>(&page, box)->isChecked() ? "ticked " : "unticked ") +
               Find<QComboBox>(&page, list)->currentText().toStdString();
    }
    Orka6300::CRecordSchedule page;
    bool picked = false;
};

// Record Schedule: the recorder's camera stops recording, saved to the
// recorder, which answers an error for a setting it could not keep.
SaveFlow RecordScheduleFlow()
{
    SaveFlow flow;
    flow.name = "Record schedule of a camera of the demo recorder";
    flow.files = [] { return std::vector<std::string>{RecorderSettingsFile(), assembly::ProgramDir() + "devices/"}; };
    flow.arrange = RecordingByDefault;
    flow.save = [] {
        CTold told;
        RecordSchedulePage page(1);
        auto* record = Find<QCheckBox>(&page.page, "m_pCheckBoxDVR");
        EXPECT_TRUE(record->isChecked());
        QTest::mouseClick(record, Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(&page.page, "m_pBtnSave"), Qt::LeftButton);
        return told.Text();
    };
    flow.kept = RecordScheduleKept;
    flow.shown = RecordScheduleShown;
    flow.reopened = [] { return RecordSchedulePage(1).Row("m_pCheckBoxDVR", "m_pComboBoxRecordSchedule"); };
    return flow;
}

const int kStorageCameraChannel = 2;

// The recorder's camera that goes to a storage server, and the plug-in's
// store of its choice.
int StorageCameraChannelID()
{
    const CGroup::CameraRef camera = RecorderCamera(kStorageCameraChannel);
    return camera ? camera->GetChannelID() : -1;
}

// Camera 02 records on no storage server; the demo storage server is there,
// logged in, its channel table empty.
void NoStorageServer()
{
    ASSERT_NO_FATAL_FAILURE(DemoStorageServer(false));
    for (int group = 0; group < 2; ++group)
        ASSERT_TRUE(VexSim::SetBlock(kStorageAddress, kDevicePort, 1062, group, {}));
    const CGroup::CameraRef camera = RecorderCamera(kStorageCameraChannel);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(assembly::WaitFor([&] { return camera->GetLoginID() != -1; }, 10000));
    const WriteAnswer none = camera->SetStorageServerID(-1);
    ASSERT_TRUE(none) << CPublicClientController::AnswerText(none).toStdString();
}

// Record Schedule: Camera 02 given the demo storage server; the servers'
// tables are the devices' part, the choice the plug-in's store keeps.
SaveFlow StorageServerChoiceFlow()
{
    SaveFlow flow;
    flow.name = "Storage server chosen for a camera in Record Schedule";
    flow.files = [] { return StoreFiles("EncodeDevice"); };
    flow.arrange = NoStorageServer;
    flow.save = [] {
        CTold told;
        RecordSchedulePage page(kStorageCameraChannel);
        auto* servers = Find<QComboBox>(&page.page, "m_pComboBoxNVR");
        const int entry = servers->findText(QStringLiteral("NVR A"));
        EXPECT_GE(entry, 0);
        servers->setCurrentIndex(entry);
        auto* use = Find<QCheckBox>(&page.page, "m_pCheckBoxNVR");
        if (!use->isChecked())
            QTest::mouseClick(use, Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(&page.page, "m_pBtnSave"), Qt::LeftButton);
        return told.Text();
    };
    flow.kept = [] {
        return assembly::QueryText("EncodeDevice", "SELECT IFNULL((SELECT StorageServerID FROM ChannelStorageServer "
                                                   "WHERE ChannelID = " +
                                                       std::to_string(StorageCameraChannelID()) + "), -1)");
    };
    flow.shown = [] {
        const CGroup::CameraRef camera = RecorderCamera(kStorageCameraChannel);
        return camera ? std::to_string(camera->GetStorageServerID()) : std::string();
    };
    // The page again once the storage server is logged in, as the client's
    // start logs it in: its box (the server's record setting) and its list.
    flow.reopened = [] {
        std::vector<CStorageServerManager::ServerRef> servers;
        GetStorageServerManager()->GetStorageServerList(servers);
        for (const auto& server : servers) {
            if (!server->IsLogin())
                server->Login(true);
            EXPECT_TRUE(assembly::WaitFor([&] { return server->IsLogin(); }, 10000)) << server->GetName();
        }
        return RecordSchedulePage(kStorageCameraChannel).Row("m_pCheckBoxNVR", "m_pComboBoxNVR");
    };
    return flow;
}

const unsigned int kGetPicture = 1002;
const unsigned int kSetPicture = 1003;
const int kMotionEnableAt = 768 + 6145;

bool MotionAudioWarning()
{
    const CGroup::CameraRef camera = RecorderCamera();
    ClientLinkageFlags flags;
    return camera && camera->GetChannelParam(&flags, Alarm::LinkageKind(Alarm::MotionDetection)) && flags.AudioWarning;
}

// The camera's motion detection off at the recorder (kept in its settings
// file) and its "Audio Warning" off in this client.
void MotionOffWithoutWarning()
{
    const CGroup::CameraRef camera = RecorderCamera();
    ASSERT_TRUE(camera);
    ASSERT_TRUE(assembly::WaitFor([&] { return camera->GetLoginID() != -1; }, 10000));
    // The block as first found, detection off; the page's save changes more than its enable byte.
    static std::vector<unsigned char> picture = [&] {
        std::vector<unsigned char> first =
            VexSim::GetBlock(kRecorderAddress, kDevicePort, kGetPicture, camera->GetChannelNo());
        if (first.size() > std::size_t(kMotionEnableAt))
            first[kMotionEnableAt] = 0;
        return first;
    }();
    ASSERT_GT(picture.size(), std::size_t(kMotionEnableAt));
    ASSERT_TRUE(VEX_SetDVRConfig(camera->GetLoginID(), kSetPicture, camera->GetChannelNo(), picture.data(),
                                 unsigned(picture.size())))
        << VEX_GetLastError();
    ClientLinkageFlags none;
    ASSERT_TRUE(camera->SetChannelParam(&none, Alarm::LinkageKind(Alarm::MotionDetection)));
}

// The motion page of the recorder's first camera, as the operator picks it.
struct MotionPage
{
    MotionPage() : module(EventModule(0))
    {
        Find<QComboBox>(module.get(), "m_pComboBoxCameraEventType")->setCurrentIndex(0);
        const CGroup::CameraRef camera = RecorderCamera();
        EXPECT_TRUE(camera && Pick(module.get(), "m_pCameraTreeViewWidget", [&](const QModelIndex& index) {
                        return index.data(452).isValid() && index.data(452).toInt() == camera->GetID();
                    }));
        enable = Find<QCheckBox>(module.get(), "m_pcheckBox_Motion");
        EXPECT_TRUE(assembly::WaitFor([&] { return enable->isEnabled(); }, 10000));
        actions = Find<CCheckTableWidget>(module.get(), "m_pTableWidget_Motion_Other");
    }
    std::unique_ptr<Orka6300::CEventManagement> module;
    QCheckBox* enable = nullptr;
    CCheckTableWidget* actions = nullptr;
};

// Motion Detection: the camera's "Enable" (the recorder's) and "Audio
// Warning" (this client's, in the encoding-device plug-in's store) in one
// save; a store that refuses the warning must leave the recorder as it was.
SaveFlow MotionWithWarningFlow()
{
    SaveFlow flow;
    flow.name = "Motion detection with an audio warning on a camera of the demo recorder";
    flow.files = [] { return StoreFiles("EncodeDevice"); };
    flow.arrange = MotionOffWithoutWarning;
    flow.save = [] {
        CTold told;
        MotionPage page;
        EXPECT_FALSE(page.enable->isChecked());
        ClickBox(page.enable);
        page.actions->SetCheckState(0, 0, true);
        QTest::mouseClick(Find<QPushButton>(page.module.get(), "m_pBtnCoverSave"), Qt::LeftButton);
        return told.Text();
    };
    flow.kept = [] { return SettingsBlockKept(kGetPicture) + " | " + LinkageKept(); };
    flow.shown = [] {
        const CGroup::CameraRef camera = RecorderCamera();
        if (!camera)
            return std::string();
        const std::vector<unsigned char> picture =
            VexSim::GetBlock(kRecorderAddress, kDevicePort, kGetPicture, camera->GetChannelNo());
        return std::string("motion ") +
               (picture.size() > std::size_t(kMotionEnableAt) && picture[kMotionEnableAt] ? "on" : "off") +
               ", audio warning " + (MotionAudioWarning() ? "on" : "off");
    };
    // The page again: "Enable" and "Audio Warning" as it ticks them.
    flow.reopened = [] {
        MotionPage page;
        return std::string(page.enable->isChecked() ? "enabled" : "not enabled") +
               (page.actions->GetCheckState(0, 0) ? ", audio warning" : ", no audio warning");
    };
    return flow;
}

} // namespace

std::vector<SaveFlow> SystemFlows()
{
    std::vector<SaveFlow> flows = UserFlows();
    for (std::vector<SaveFlow> area : {OptionFlows(),
                                       std::vector<SaveFlow>{TemplateFlow(), DeviceEventFlow(), RecorderDisarmFlow()},
                                       {RecordScheduleFlow(), StorageServerChoiceFlow(), MotionWithWarningFlow()}})
        for (SaveFlow& flow : area)
            flows.push_back(std::move(flow));
    return flows;
}

} // namespace saveflows
