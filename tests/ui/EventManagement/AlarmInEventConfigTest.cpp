// The "Alarm Input Event" page on the demo installation with the logic layer
// running, driven as an operator would (tree, boxes, tables, "Save", "Copy
// to..."), checked byte for byte against what the simulated devices then
// hold: inputs of the device's list, wireless and call-help alarms, the
// reboot after a changed alarm status, and the copy to other alarm inputs.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCodec>
#include <QTimer>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Entity/AlarmInputNode.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/LinkageFlags.h"
#include "tests/support/FakeDevices.h"
#include "tests/support/NoticeTestSupport.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/EventManagement/AlarmInEventConfig.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/EventManagement.h"
#include "ui/EventManagement/EventParamCopy.h"
#include "tests/support/FaultVfs.h"
#include "tests/ui/EventManagement/EventPageFixture.h"

using namespace orka6300;
using Orka6300::CEventManagement;

using namespace eventtest;

namespace {

const int kAuxChannel = 1;
const char* const kRebootQuestion = "Modify the parameter of Alarm Status will take effect after rebooting device, do "
                                    "you want to reboot after modifying parameters?";

// The offsets where two blocks differ.
std::vector<size_t> Differences(const Block& a, const Block& b)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            at.push_back(i);
    return at;
}

bool Within(const std::vector<size_t>& offsets, const std::vector<std::pair<size_t, size_t>>& ranges)
{
    for (size_t o : offsets) {
        bool inside = false;
        for (const auto& r : ranges)
            inside = inside || (o >= r.first && o < r.first + r.second);
        if (!inside)
            return false;
    }
    return true;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A device's basic capability, with or without the reboot after an alarm status change.
void AskRebootOnStatusChange(const char* address, const char* folder, bool ask)
{
    const std::string devices = VexSim::DevicesFilePath();
    std::string xml = ReadFile(devices.substr(0, devices.rfind('/')) + "/abilities/" + folder + "/basic.xml");
    const std::string tag = "<SoftwareCapability>";
    if (ask && xml.find(tag) != std::string::npos)
        xml.insert(xml.find(tag) + tag.size(), "<NeedReboot><AlarmInTypeChange>1</AlarmInTypeChange></NeedReboot>");
    VexSim::SetAbility(address, kPort, VexSim::kAbilityBasic, xml);
}

// A wireless or call-help alarm of the recorder, as a device plug-in would report it.
class AuxAlarmInput : public entitytest::FakeAlarmInput
{
public:
    AuxAlarmInput(const entitytest::FakeDeviceData& device, int id, int number, int kind)
        : FakeAlarmInput(device, id, number), kind(kind)
    {}
    int GetAlarmInputType() const override { return kind; }
    int GetAlarmInputStatus() const override { return kAuxChannel; }
    std::string GetAlarmInputName() const override { return kind == 2 ? "Wireless" : "Call help"; }
    int kind;
};

class AlarmInEventConfigTest : public EventPageFixture
{
protected:
    AlarmInEventConfigTest() : EventPageFixture(1) {}

    // Before the stores are opened: their files then meet the faults a test plans.
    static void SetUpTestSuite() { testsupport::InstallFaultVfs(); }

    void AfterLogin() override
    {
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetAlarmInputCount() >= 5; }, 15000));
        ASSERT_TRUE(assembly::WaitFor(
            [] { return AlarmInputs(kRecorder).size() == 4 && AlarmInputs(kRecorder)[0]->GetLoginID() != -1; }, 15000));
    }
    void BeforeLogout() override
    {
        for (int id : m_added)
            static_cast<void>(GetGroupManager()->DeleteAlarmInput(id));
        m_fakes.clear();
    }
    void AfterLogout() override
    {
        AskRebootOnStatusChange(kRecorder, "recorder-8ch", false);
        AskRebootOnStatusChange(kEntrance, "ipcam-entrance", false);
        ResetBlocks({kRecorder, kEntrance}, {1024u, 1248u, 3209u}, 8);
    }

    CAlarmInEventConfig* Page() const { return dynamic_cast<CAlarmInEventConfig*>(m_module->GetPage(4)); }

    // The alarm inputs of the device's list, by number.
    static std::vector<CAlarmInputNode*> AlarmInputs(const std::string& address)
    {
        std::vector<CAlarmInputNode*> inputs;
        std::vector<CGroupManager::GroupRef> groups;
        GetGroupManager()->GetGroupList(groups);
        for (const auto& group : groups) {
            std::vector<CGroup::AlarmInputRef> members;
            group->GetAlarmInputList(members);
            for (const auto& input : members)
                if (input->GetLoginInfo().address == address && input->GetAlarmInputState() == 0 &&
                    std::find(inputs.begin(), inputs.end(), input.get()) == inputs.end())
                    inputs.push_back(input.get());
        }
        std::sort(inputs.begin(), inputs.end(),
                  [](CAlarmInputNode* a, CAlarmInputNode* b) { return a->GetAlarmInputNo() < b->GetAlarmInputNo(); });
        return inputs;
    }

    // A wireless (2) or call-help (3) alarm of the recorder in the first group; its ID.
    int AddAuxAlarm(int kind, int number)
    {
        CAlarmInputNode* input = AlarmInputs(kRecorder).at(0);
        entitytest::FakeDeviceData device;
        device.pid = "aux-alarm-test";
        device.deviceID = input->GetDeviceID();
        device.deviceName = input->GetDeviceName();
        device.loginID = input->GetLoginID();
        m_fakes.push_back(
            std::make_unique<AuxAlarmInput>(device, 9000 + static_cast<int>(m_fakes.size()), number, kind));
        std::vector<CGroupManager::GroupRef> groups;
        GetGroupManager()->GetGroupList(groups);
        CGroupManager::AlarmInputRef node =
            GetGroupManager()->AddAlarmInput(m_fakes.back().get(), groups.at(0)->GetID(), 0);
        EXPECT_TRUE(node);
        if (!node)
            return -1;
        m_added.push_back(node->GetID());
        const int id = node->GetID();
        EXPECT_TRUE(assembly::WaitFor([&] { return Row(id).isValid(); }, 5000));
        return id;
    }

    QModelIndex Row(int alarmInputID) const
    {
        return RowWithID(W<CTreeViewWidget>("m_pAlarmInTreeViewWidget")->GetModel(), 472, alarmInputID);
    }

    void Select(int alarmInputID)
    {
        const QModelIndex row = Row(alarmInputID);
        ASSERT_TRUE(row.isValid());
        W<CTreeViewWidget>("m_pAlarmInTreeViewWidget")->SetCurrentIndex(row);
        ASSERT_EQ(Page()->State().cameraID, alarmInputID);
    }

    void Save() { QTest::mouseClick(W<QPushButton>("m_pBtnAlarmInSave"), Qt::LeftButton); }

    bool Shown(const char* name) const { return W<QWidget>(name)->isVisibleTo(m_module.get()); }

    std::vector<std::unique_ptr<AuxAlarmInput>> m_fakes;
    std::vector<int> m_added;
};

} // namespace

// An input of the recorder's list: shown from its block, saved with only its
// edited fields changed (a long name cut on a character), the reboot
// question for a changed alarm status and exactly one reboot after a save
// without failures; a failed write names the input and reboots nothing.
TEST_F(AlarmInEventConfigTest, ListInputWritesItsFieldsAndRebootsOnce)
{
    CAlarmInputNode* input = AlarmInputs(kRecorder).at(0);
    Block block = VexSim::GetBlock(kRecorder, kPort, 1024, 0);
    for (size_t i = 4; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 7 + 1);
    std::memset(block.data() + 4, 0, 32);
    std::memcpy(block.data() + 4, "Door", 4);
    block[36] = 0; // NO
    block[37] = 1; // enabled
    PutU32(block, 40, 0x4 | 0x8 | 0x100);
    std::memset(block.data() + 44, 0, 96);
    block[44 + 1] = 1; // output 2
    std::memset(block.data() + 140, 0, 224);
    block[140 + 32] = 8; // day 1, 08:00-18:00
    block[140 + 34] = 18;
    std::memset(block.data() + 364, 0, 64);
    block[364 + 2] = 1; // camera 3
    VexSim::SetBlock(kRecorder, kPort, 1024, 0, block);
    AskRebootOnStatusChange(kRecorder, "recorder-8ch", true);

    Select(input->GetID());
    EXPECT_TRUE(W<QCheckBox>("m_pcheckBox_AlarmIn")->isChecked());
    EXPECT_EQ(W<QLineEdit>("m_pEdit_AlarmIn_Name")->text(), QStringLiteral("Door"));
    EXPECT_TRUE(W<QRadioButton>("m_pRadioButtonNO")->isChecked());
    for (const char* name : {"m_pEdit_AlarmIn_Name", "m_LabelAlarmStatus", "m_pRadioButtonNC",
                             "m_pcomboBox_AlarmInSchedule", "m_pBtnTemplate_AlarmIn"})
        EXPECT_TRUE(Shown(name)) << name;
    EXPECT_FALSE(Shown("m_pComboBox_AlarmIn_TriggerCamera"));
    const QStringList outputs = Rows(W<CCheckTableWidget>("m_pTableWidget_AlarmIn_Alarmout"));
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_FALSE(outputs[0].endsWith('*'));
    EXPECT_TRUE(outputs[1].endsWith('*'));
    const QStringList records = Rows(W<CCheckTableWidget>("m_pTableWidget_AlarmIn_Record"));
    ASSERT_EQ(records.size(), 8);
    EXPECT_EQ(records[2], QStringLiteral("Camera03*"));
    EXPECT_EQ(W<QComboBox>("m_pcomboBox_AlarmInSchedule")->count(), 12);
    EXPECT_TRUE(W<QLabel>("m_pLabelTitle_AlarmIn")->text().endsWith(QStringLiteral(" Event Configuration")));

    // Nothing changed: "Save successful." and no device call.
    Save();
    EXPECT_EQ(VexSim::CallCount("VEX_SetDVRConfig"), 0);
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));

    // A name of 20 two-byte characters, NC, output 2 unchecked (the linkage
    // goes off), camera 1 checked.
    const QString longName(20, QChar(0x95E8));
    W<QLineEdit>("m_pEdit_AlarmIn_Name")->setText(longName);
    W<QRadioButton>("m_pRadioButtonNC")->setChecked(true);
    W<CCheckTableWidget>("m_pTableWidget_AlarmIn_Alarmout")->SetCheckState(1, 0, false);
    W<CCheckTableWidget>("m_pTableWidget_AlarmIn_Record")->SetCheckState(0, 0, true);
    const int rebootsBefore = VexSim::RebootCount(kRecorder, kPort);
    const int logged = EventLogCount(input->GetID());
    {
        OrkaGUIToolkit::CWarningDlgScript script({1});
        Save();
        ASSERT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(script.Asked()[0].second, QLatin1String(kRebootQuestion));
    }
    EXPECT_EQ(LastNotice(), QStringLiteral("Reboot successful."));
    EXPECT_EQ(VexSim::RebootCount(kRecorder, kPort), rebootsBefore + 1);
    EXPECT_EQ(SetCalls(1025), 1);
    EXPECT_EQ(SetCalls(1249), 0) << "the holiday block did not change";
    const Block held = VexSim::GetBlock(kRecorder, kPort, 1024, 0);
    EXPECT_TRUE(Within(Differences(held, block), {{4, 32}, {36, 1}, {40, 4}, {44, 96}, {364, 64}}));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(held.data() + 4), 32),
              QTextCodec::codecForName("GBK")->fromUnicode(QString(16, QChar(0x95E8))));
    EXPECT_EQ(held[36], 1);
    EXPECT_EQ(U32(held, 40), 0x4u | 0x100u) << "bit 3 off with no output left";
    EXPECT_EQ(Block(held.begin() + 44, held.begin() + 140), Block(96, 0));
    EXPECT_EQ(held[364], 1);
    EXPECT_EQ(held[366], 1);
    EXPECT_TRUE(assembly::WaitFor([&] { return EventLogCount(input->GetID()) == logged + 1; }));
    EXPECT_FALSE(Page()->IsModified());

    // Back to NO, agreed, but the write fails: named, no reboot, still modified.
    W<QRadioButton>("m_pRadioButtonNO")->setChecked(true);
    VexSim::FailNextCall("VEX_SetDVRConfig", 1025, 0, 1, 17);
    {
        OrkaGUIToolkit::CWarningDlgScript script({1});
        Save();
        EXPECT_EQ(script.Asked().size(), 1);
    }
    ASSERT_FALSE(UiDataController::CInformationMgr::Instance()->GetEvents().isEmpty());
    EXPECT_EQ(UiDataController::CInformationMgr::Instance()->GetEvents().last().toStdString(),
              "Alarm Input Event Configuration Save failed! Error item:\n" + input->GetName() +
                  ": Parameter error. (1-17)");
    EXPECT_EQ(VexSim::RebootCount(kRecorder, kPort), rebootsBefore + 1);
    EXPECT_EQ(EventLogCount(input->GetID()), logged + 1);
    EXPECT_TRUE(Page()->IsModified());
}

// An input's "Enable" (its device's) and "Audio Warning" (this client's)
// saved while the client's store is read-only: the client's record goes
// first and is refused, so the device is not written; the box names the
// input, the store's cause and that nothing changed, and the edits stay.
TEST_F(AlarmInEventConfigTest, AStoreRefusingTheRecordLeavesTheDeviceAsItWas)
{
    CAlarmInputNode* input = AlarmInputs(kRecorder).at(1);
    Select(input->GetID());
    auto* enable = W<QCheckBox>("m_pcheckBox_AlarmIn");
    auto* actions = W<CCheckTableWidget>("m_pTableWidget_AlarmIn_Other");
    ASSERT_TRUE(enable->isEnabled());
    const Block block = VexSim::GetBlock(kRecorder, kPort, 1024, input->GetAlarmInputNo());
    ClientLinkageFlags before;
    ASSERT_TRUE(input->GetAlarmInputParam(&before, 0));
    enable->setChecked(!enable->isChecked());
    actions->SetCheckState(0, 0, !before.AudioWarning);
    VexSim::ClearCallLog();
    ClearNotice();
    const testsupport::Refusal readOnly{"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS};
    {
        testsupport::CRefusingStore volume(assembly::ProgramDir(), "EncodeDevice", readOnly);
        Save();
    }
    const std::string name = input->GetName();
    const std::string told = "Alarm Input Event Configuration Save failed! Error item:\n" + name +
                             "\nThe event settings could not be stored in " + assembly::ProgramDir() +
                             "EncodeDevice. Its folder is on a read-only volume. Make the folder writable, then save "
                             "again.\n" +
                             name + ": nothing was changed; the device and this client keep their earlier settings.";
    EXPECT_EQ(LastNotice().toStdString(), told);
    ASSERT_FALSE(UiDataController::CInformationMgr::Instance()->GetEvents().isEmpty());
    EXPECT_EQ(UiDataController::CInformationMgr::Instance()->GetEvents().last().toStdString(), told);
    EXPECT_EQ(SetCalls(1025), 0);
    EXPECT_EQ(VexSim::GetBlock(kRecorder, kPort, 1024, input->GetAlarmInputNo()), block);
    ClientLinkageFlags after;
    ASSERT_TRUE(input->GetAlarmInputParam(&after, 0));
    EXPECT_EQ(after.AudioWarning, before.AudioWarning);
    EXPECT_TRUE(Page()->IsModified());
}

// A wireless alarm is its record matched by number in every wireless entry;
// the call-help alarm the record of the first call-help entry. Each shows
// its own controls, and a save changes only its records: the PIR entry and
// every other byte stay as they were.
TEST_F(AlarmInEventConfigTest, WirelessAndCallHelpRecords)
{
    Block aux(15332, 0);
    for (size_t i = 4; i < aux.size(); ++i)
        aux[i] = static_cast<unsigned char>(i * 13 + 5);
    PutU32(aux, 0, 15332);
    const int types[] = {1, 2, 3, 2, 0, 0, 0, 0};
    auto entry = [](int e) { return size_t(4 + 1908 * e); };
    auto record = [&](int e, int r) { return entry(e) + 4 + 232 * size_t(r); };
    for (int e = 0; e < 8; ++e) {
        aux[entry(e)] = static_cast<unsigned char>(types[e]);
        if (types[e] == 2)
            for (int r = 0; r < 8; ++r)
                aux[record(e, r) + 33] = static_cast<unsigned char>(r + 10);
    }
    aux[record(1, 4) + 33] = 5; // alarm 5 in both wireless entries
    aux[record(3, 6) + 33] = 5;
    aux[record(0, 0) + 33] = 5; // a PIR record with the same number
    const size_t wireless = record(3, 6);
    // Linkage bytes the rows do not cover would be cleared by a save: none here.
    std::memset(aux.data() + wireless, 0, 32);
    std::memset(aux.data() + wireless + 40, 0, 160);
    std::memcpy(aux.data() + wireless, "Gate", 4);
    aux[wireless + 32] = 1;
    PutU32(aux, wireless + 36, 0x4);
    const size_t help = entry(2) + 4;
    std::memset(aux.data() + help + 8, 0, 160);
    aux[help] = 1;
    PutU32(aux, help + 4, 0x4 | 0x8);
    VexSim::SetBlock(kRecorder, kPort, 3209, kAuxChannel, aux);

    const int wirelessID = AddAuxAlarm(2, 5);
    const int helpID = AddAuxAlarm(3, 0);
    ASSERT_NE(wirelessID, -1);
    ASSERT_NE(helpID, -1);

    Select(wirelessID);
    EXPECT_TRUE(W<QCheckBox>("m_pcheckBox_AlarmIn")->isChecked());
    EXPECT_EQ(W<QLineEdit>("m_pEdit_AlarmIn_Name")->text(), QStringLiteral("Gate"));
    EXPECT_TRUE(Shown("m_pEdit_AlarmIn_Name"));
    for (const char* name : {"m_LabelAlarmStatus", "m_pRadioButtonNC", "m_pRadioButtonNO",
                             "m_pcomboBox_AlarmInSchedule", "m_pBtnTemplate_AlarmIn"})
        EXPECT_FALSE(Shown(name)) << name;
    W<QCheckBox>("m_pcheckBox_AlarmIn")->setChecked(false);
    W<QLineEdit>("m_pEdit_AlarmIn_Name")->setText(QStringLiteral("Back gate"));
    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));
    Block expected = aux;
    Block edited(aux.begin() + wireless, aux.begin() + wireless + 232);
    std::memset(edited.data(), 0, 32);
    std::memcpy(edited.data(), "Back gate", 9);
    edited[32] = 0; // unchecked: the byte goes, bit 2 stays
    for (size_t at : {record(1, 4), wireless})
        std::copy(edited.begin(), edited.end(), expected.begin() + at);
    Block held = VexSim::GetBlock(kRecorder, kPort, 3209, kAuxChannel);
    EXPECT_EQ(Differences(held, expected), std::vector<size_t>());
    EXPECT_EQ(held[record(0, 0)], aux[record(0, 0)]);

    Select(helpID);
    EXPECT_TRUE(W<QCheckBox>("m_pcheckBox_AlarmIn")->isChecked());
    EXPECT_FALSE(Shown("m_pEdit_AlarmIn_Name"));
    EXPECT_FALSE(Shown("m_pRadioButtonNC"));
    W<QCheckBox>("m_pcheckBox_AlarmIn")->setChecked(false);
    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));
    PutU32(expected, help + 4, 0x8); // only bit 2 goes; the enabled byte stays
    held = VexSim::GetBlock(kRecorder, kPort, 3209, kAuxChannel);
    EXPECT_EQ(Differences(held, expected), std::vector<size_t>());
}

// "Copy to..." from an input of the recorder's list: the tree offers inputs
// of the list's kinds only and never the source, and no tick box on a row
// with nothing under it; "Alarm Status" with the
// reboot agreed to four inputs on two devices that ask for it reboots each
// device once; "Arm Schedule" to a target whose device block cannot be read
// writes the week but not the holiday block.
TEST_F(AlarmInEventConfigTest, CopyRebootsEachDeviceOnce)
{
    const int wirelessID = AddAuxAlarm(2, 5);
    const std::vector<CAlarmInputNode*> recorder = AlarmInputs(kRecorder);
    const std::vector<CAlarmInputNode*> entrance = AlarmInputs(kEntrance);
    ASSERT_EQ(recorder.size(), 4u);
    ASSERT_EQ(entrance.size(), 1u);
    CAlarmInputNode* source = recorder[0];
    std::vector<CAlarmInputNode*> targets = {recorder[1], recorder[2], recorder[3], entrance[0]};
    Block sourceBlock = VexSim::GetBlock(kRecorder, kPort, 1024, 0);
    sourceBlock[140] = 6; // day 0, 06:00-07:00
    sourceBlock[140 + 2] = 7;
    VexSim::SetBlock(kRecorder, kPort, 1024, 0, sourceBlock);
    std::map<CAlarmInputNode*, Block> before;
    for (CAlarmInputNode* target : targets) {
        const char* address = target == entrance[0] ? kEntrance : kRecorder;
        Block block = VexSim::GetBlock(address, kPort, 1024, target->GetAlarmInputNo());
        block[36] = 1; // NC: the copy changes it
        block[900] = 0x5A;
        VexSim::SetBlock(address, kPort, 1024, target->GetAlarmInputNo(), block);
        before[target] = block;
    }
    AskRebootOnStatusChange(kRecorder, "recorder-8ch", true);
    AskRebootOnStatusChange(kEntrance, "ipcam-entrance", true);

    Select(source->GetID());
    std::set<int> offered;
    QStringList emptyRows; // rows with nothing under them that are no alarm input
    QStringList emptyBoxes;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CEventParamCopy*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* tree = dialog->findChild<UiDataController::CExpandTreeView*>("m_pCopyTree");
        QAbstractItemModel* model = tree->model();
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (!index.data(472).isValid() && model->rowCount(index) == 0) {
                    emptyRows << index.data().toString();
                    if (index.data(Qt::CheckStateRole).isValid() || (index.flags() & Qt::ItemIsUserCheckable))
                        emptyBoxes << index.data().toString();
                }
                if (index.data(472).isValid()) {
                    offered.insert(index.data(472).toInt());
                    for (CAlarmInputNode* target : targets)
                        if (target->GetID() == index.data(472).toInt())
                            model->setData(index, Qt::Checked, Qt::CheckStateRole);
                }
                walk(index);
            }
        };
        walk(QModelIndex());
        emit dialog->SignalClickedOKBtn();
    });
    {
        OrkaGUIToolkit::CWarningDlgScript script({1});
        QTest::mouseClick(W<QPushButton>("m_pBtnCopyto_AlarmIn"), Qt::LeftButton);
        ASSERT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(script.Asked()[0].second, QLatin1String(kRebootQuestion));
    }
    EXPECT_FALSE(emptyRows.isEmpty()) << "the yard camera's device has no alarm input";
    EXPECT_EQ(emptyBoxes, QStringList()) << "a tick box there would tick nothing";
    EXPECT_EQ(offered.count(source->GetID()), 0u) << "the source is not a target";
    EXPECT_EQ(offered.count(wirelessID), 0u) << "a wireless alarm is no target of a list input";
    for (CAlarmInputNode* target : targets)
        EXPECT_EQ(offered.count(target->GetID()), 1u) << target->GetName();
    ASSERT_EQ(Page()->State().copyTargetIDs.size(), 4);
    EXPECT_TRUE(Page()->IsModified());

    const int recorderReboots = VexSim::RebootCount(kRecorder, kPort);
    const int entranceReboots = VexSim::RebootCount(kEntrance, kPort);
    VexSim::ClearCallLog();
    VexSim::FailNextCall("VEX_GetDVRConfig", 1100, -1, 1, 17); // the first target's device block
    {
        OrkaGUIToolkit::CWarningDlgScript none({});
        Save();
        EXPECT_TRUE(none.Asked().isEmpty()) << "the source's own status did not change";
    }
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."))
        << UiDataController::CInformationMgr::Instance()->GetEvents().join(" | ").toStdString();
    EXPECT_EQ(VexSim::RebootCount(kRecorder, kPort), recorderReboots + 1);
    EXPECT_EQ(VexSim::RebootCount(kEntrance, kPort), entranceReboots + 1);
    EXPECT_EQ(SetCalls(1025), 4);
    EXPECT_EQ(SetCalls(1249), 3) << "no holiday block where the device block could not be read";
    for (CAlarmInputNode* target : targets) {
        const char* address = target == entrance[0] ? kEntrance : kRecorder;
        const Block held = VexSim::GetBlock(address, kPort, 1024, target->GetAlarmInputNo());
        EXPECT_EQ(held[36], 0) << target->GetName();
        EXPECT_EQ(Block(held.begin() + 140, held.begin() + 364),
                  Block(sourceBlock.begin() + 140, sourceBlock.begin() + 364))
            << target->GetName();
        EXPECT_TRUE(Within(Differences(held, before[target]), {{36, 1}, {37, 1}, {40, 4}, {140, 224}}))
            << target->GetName();
    }
    EXPECT_FALSE(Page()->IsModified());
}

// The tree's selection changing while a save runs waits for the save: the
// client action edit reaches the input saved, the log row is its own, and
// the page then shows the input the tree shows.
TEST_F(AlarmInEventConfigTest, SelectionDuringASaveWaitsForIt)
{
    const std::vector<CAlarmInputNode*> inputs = AlarmInputs(kRecorder);
    CAlarmInputNode* saved = inputs.at(0);
    CAlarmInputNode* next = inputs.at(1);
    Select(saved->GetID());
    ClientLinkageFlags before;
    ASSERT_TRUE(saved->GetAlarmInputParam(&before, 0));
    W<CCheckTableWidget>("m_pTableWidget_AlarmIn_Other")->SetCheckState(1, 0, !before.EmailLinkage);
    const int savedLogs = EventLogCount(saved->GetID());
    const int nextLogs = EventLogCount(next->GetID());
    OrkaGUIToolkit::CWarningDlgScript script({0});
    CWhileWaiting during([&] { W<CTreeViewWidget>("m_pAlarmInTreeViewWidget")->SetCurrentIndex(Row(next->GetID())); });
    Save();
    ASSERT_TRUE(during.Done());
    EXPECT_TRUE(script.Asked().isEmpty()) << "the saved edits are not asked about";
    ClientLinkageFlags after;
    ASSERT_TRUE(saved->GetAlarmInputParam(&after, 0));
    EXPECT_EQ(after.EmailLinkage, !before.EmailLinkage);
    EXPECT_TRUE(assembly::WaitFor([&] { return EventLogCount(saved->GetID()) == savedLogs + 1; }));
    EXPECT_EQ(EventLogCount(next->GetID()), nextLogs);
    EXPECT_TRUE(assembly::WaitFor([&] { return Page()->State().cameraID == next->GetID(); }));
}
