// Every save of the table (SaveFlowTable.h) on a volume that refuses it:
// full, read-only, a folder not writable, an I/O error at its first and at
// its last write, through the file layer's seam; then, where this process
// may mount one, on a real tmpfs filled to its last byte. After each, the
// stores and files are read afresh as the next start reads them: a save told
// as done is stored whole, one not stored was told with its cause and left
// what the operator sees as it was, one the program keeps until the volume
// takes it was told with its cause and stored then, and nothing held before
// is lost. A save on a sound volume is also read back through its page
// after the program's logic started anew from the stores.

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "OrkaGUIToolkit/Core/TemporaryData.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "SaveFlowTable.h"
#include "VexNetSDK/VexNetSDK.h"
#include "UiDataController/InformationSink.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Server/LogicalWorkThread.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/LogicDrain.h"
#include "tests/support/NoticeTestSupport.h"
#include "tests/support/TestFolder.h"

namespace saveflows {

std::vector<std::string> StoreFiles(const std::string& store)
{
    const std::string path = assembly::ProgramDir() + store;
    return {path, path + "-journal"};
}

// Notices shown through the information sink (by code without widgets) are
// told too: kept, and passed on to the sink installed before.
struct CTold::Script final : UiDataController::IInformationSink
{
    explicit Script(const QList<int>& answers) : boxes(answers), next(UiDataController::GetInformationSink())
    {
        UiDataController::InstallInformationSink(this);
    }
    ~Script() { UiDataController::InstallInformationSink(next); }
    void ShowInformation(const QString& text, QWidget* parent, bool addEvent) override
    {
        notices << text;
        if (next != nullptr)
            next->ShowInformation(text, parent, addEvent);
    }
    OrkaGUIToolkit::CWarningDlgScript boxes;
    UiDataController::IInformationSink* next;
    QStringList notices;
    // The notices window's list (an arming or event setting refused is told there).
    const int events = UiDataController::CInformationMgr::Instance()->GetEvents().size();
};

CTold::CTold(const QList<int>& answers) : m_script(new Script(answers)) { ClearNotice(); }

CTold::~CTold() { delete m_script; }

QString CTold::Text() const
{
    QStringList lines;
    if (!m_script->boxes.Asked().isEmpty())
        lines << Boxes();
    lines << m_script->notices;
    lines << LastNotice();
    const QStringList events = UiDataController::CInformationMgr::Instance()->GetEvents().mid(m_script->events);
    if (!events.isEmpty())
        lines << events;
    return lines.join('\n');
}

QString CTold::Boxes() const
{
    QStringList lines;
    for (const auto& box : m_script->boxes.Asked())
        lines << box.second;
    return lines.join('\n');
}

namespace {

const std::vector<SaveFlow>& AllFlows()
{
    static const std::vector<SaveFlow> flows = [] {
        std::vector<SaveFlow> all;
        for (auto area : {ServerFlows, CameraFlows, SystemFlows, FileFlows, LocalFlows})
            for (SaveFlow& flow : area())
                all.push_back(std::move(flow));
        return all;
    }();
    return flows;
}

std::vector<testsupport::Refusal> Refusals(unsigned long long writes)
{
    std::vector<testsupport::Refusal> refusals = {
        {"full volume", ZUT_FAULT_FULL, 0, ENOSPC},
        {"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS},
        {"folder not writable", ZUT_FAULT_NOT_WRITABLE, 0, EACCES},
        {"I/O error at the first write", ZUT_FAULT_IO_ERROR, 1, EIO},
    };
    if (writes > 1)
        refusals.push_back({"I/O error at the last write", ZUT_FAULT_IO_ERROR, writes, EIO});
    return refusals;
}

// The words of each cause as the operator reads them.
QString CauseWords(int systemErrno)
{
    switch (systemErrno) {
    case ENOSPC:
        return "The volume holding it is full";
    case EROFS:
        return "read-only volume";
    case EACCES:
        return "no permission to write";
    default:
        return "an I/O error";
    }
}

// A refusal told with its cause: the volume's, or a simulated device's
// answer for a setting it could not keep (its settings file lies on the
// program folder's volume too).
bool ToldTheCause(const QString& told, int systemErrno)
{
    return told.contains(CauseWords(systemErrno)) ||
           told.contains(CPublicClientController::GetErrorInfoByCode(1, VEX_OPERATE_FAILED));
}

bool ToldAFailure(const QString& told)
{
    for (int e : {ENOSPC, EROFS, EACCES, EIO})
        if (told.contains(CauseWords(e)))
            return true;
    return told.contains("failed", Qt::CaseInsensitive);
}

class SavesOnRefusingVolumeTest : public ClientControllerFixture, public ::testing::WithParamInterface<std::size_t>
{
protected:
    // Before the stores are opened: their files then meet the faults planned.
    // The demo devices raise no alarms of their own: a row raises its alarm
    // and counts the writes of its save alone.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(assembly::SilenceDemoAlarms());
        testsupport::InstallFaultVfs();
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        Login();
    }

    void Login()
    {
        EnsureUser("super", "Super.Pass1", 0);
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        OrkaGUIToolkit::CTemporaryDataManager::Instance()->ForgetSessionValues();
        ClearNotice();
    }

    void Restart()
    {
        m_session.Stop();
        m_session.Start();
        m_controller = m_session.m_controller;
        Login();
        assembly::DrainLogic();
    }

    // One run of the save; `unrefuse` lifts the refusal once what the save
    // posted to the logic layer has run under it too.
    struct Run
    {
        QString told;
        std::string kept;
        std::string shown;
        // A save kept until stored: what the stores held while refused.
        std::string keptRefused;
    };
    static Run Make(const SaveFlow& flow, const std::function<void()>& unrefuse)
    {
        Run run;
        run.told = flow.save();
        assembly::DrainLogic();
        if (flow.storeKept)
            run.keptRefused = flow.kept();
        unrefuse();
        assembly::DrainLogic();
        if (flow.storeKept) {
            flow.storeKept();
            assembly::DrainLogic();
        }
        run.kept = flow.kept();
        run.shown = flow.shown ? flow.shown() : std::string();
        return run;
    }
};

TEST_P(SavesOnRefusingVolumeTest, ToldAsKept)
{
    const SaveFlow& flow = AllFlows()[GetParam()];
    SCOPED_TRACE(flow.name);
    // Whatever the row left running ends before the controller stops, on a failure too.
    struct CleanUp
    {
        ~CleanUp()
        {
            if (flow.cleanup)
                flow.cleanup();
        }
        const SaveFlow& flow;
    } cleanUp{flow};
    const std::vector<std::string> files = flow.files();
    ASSERT_FALSE(files.empty());
    // The refusal planned on every file the save writes, for a scope.
    const auto refuse = [&files](ZUT_Fault fault, unsigned long long value) {
        auto volume = std::make_unique<testsupport::CRefusingVolume>(files.front(), fault, value);
        for (std::size_t i = 1; i < files.size(); ++i)
            volume->Add(files[i], fault, value);
        return volume;
    };

    // On a sound volume: the save is stored and told without a failure. An
    // I/O error planned past its end counts the writes it makes.
    ASSERT_TRUE(flow.reopened) << "the row has no page to read the save back through";
    // Every run of the row on a restarted logic, as its restart half's is,
    // whether other rows ran before it or not.
    ASSERT_NO_FATAL_FAILURE(Restart());
    flow.arrange();
    assembly::DrainLogic();
    const std::string before = flow.kept();
    const std::string shownBefore = flow.shown ? flow.shown() : std::string();
    const std::string reopenedBefore = flow.reopened();
    unsigned long long writes = 0;
    auto counting = refuse(ZUT_FAULT_IO_ERROR, ~0ULL);
    const Run done = Make(flow, [&] {
        writes = ZUT_PlannedWrites();
        counting.reset();
    });
    ASSERT_NE(done.kept, before) << "the row's save changes nothing it reads";
    ASSERT_GT(writes, 0u) << "the save writes none of the row's files";
    EXPECT_FALSE(ToldAFailure(done.told)) << done.told.toStdString();

    // The restart half: the page opened afresh shows the save, and shows it
    // again once the logic started anew from the stores, as a start does.
    const std::string reopenedDone = flow.reopened();
    EXPECT_NE(reopenedDone, reopenedBefore) << "the page opened afresh does not show the save";
    if (flow.cleanup)
        flow.cleanup();
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(flow.reopened(), reopenedDone) << "the save is gone at the next start";
    EXPECT_EQ(flow.kept(), done.kept) << "the stores changed at the start";

    const auto check = [&](const char* label, const Run& refused, int systemErrno) {
        SCOPED_TRACE(label);
        if (flow.storeKept) {
            if (refused.told == done.told) {
                EXPECT_EQ(refused.keptRefused, done.kept) << "told as done, and not stored";
                return;
            }
            // Kept and told; a retry of the program's own may have stored it already.
            EXPECT_TRUE(refused.keptRefused == before || refused.keptRefused == done.kept)
                << "a part of the save was stored, or something held before was lost: " << refused.keptRefused;
            EXPECT_TRUE(ToldTheCause(refused.told, systemErrno))
                << "not stored at once, and told: \"" << refused.told.toStdString() << "\"";
            EXPECT_EQ(refused.kept, done.kept) << "kept, but not stored once the volume took writes again";
            return;
        }
        if (refused.kept == done.kept) {
            EXPECT_EQ(refused.told, done.told) << "stored whole, and told as done";
            return;
        }
        EXPECT_EQ(refused.kept, before) << "a part of the save was stored, or something held before was lost";
        EXPECT_TRUE(ToldTheCause(refused.told, systemErrno))
            << "not stored, and told: \"" << refused.told.toStdString() << "\"";
        if (flow.shown) {
            EXPECT_EQ(refused.shown, shownBefore) << "what the operator sees changed, the stores did not";
        }
    };

    for (const testsupport::Refusal& refusal : Refusals(writes)) {
        flow.arrange();
        assembly::DrainLogic();
        ASSERT_EQ(flow.kept(), before) << "the row's arrange does not bring back the state it starts from";
        auto volume = refuse(refusal.fault, refusal.value);
        check(refusal.label, Make(flow, [&] { volume.reset(); }), refusal.systemErrno);
    }

    // What the last run stored is what the next start reads.
    const std::string last = flow.kept();
    const std::string shownLast = flow.shown ? flow.shown() : std::string();
    if (flow.cleanup)
        flow.cleanup();
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(flow.kept(), last);
    if (flow.shown) {
        EXPECT_EQ(flow.shown(), shownLast) << "the next start shows what was stored";
    }

    // The same on a real volume filled to its last byte, where there is one.
    if (!assembly::ProgramOnTmpfs())
        return;
    flow.arrange();
    assembly::DrainLogic();
    ASSERT_EQ(flow.kept(), before);
    auto filler = std::make_unique<localdata_test::CVolumeFiller>(assembly::ProgramDir() + "filler");
    check("a tmpfs filled to its last byte", Make(flow, [&] { filler.reset(); }), ENOSPC);
}

INSTANTIATE_TEST_SUITE_P(Flows, SavesOnRefusingVolumeTest, ::testing::Range<std::size_t>(0, AllFlows().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (char c : AllFlows()[info.param].name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
} // namespace saveflows
