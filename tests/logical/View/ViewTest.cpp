/*
 * Exercises CViewManager and its views over a ViewInfo table that is emptied before each ViewTest:
 * default views, new IDs, camera lists, deletion, restart and refused writes. Changes go in
 * through the manager or a view and are checked through the getters or directly with SQL.
 * Observers are told through the notify loop, so a test has to call Drain after its changes before
 * it reads what a recorder holds. A recorder local to a test must be taken off its view before it
 * goes out of scope.
 */
#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "tests/support/DBTestSupport.h"
#include "tests/support/FakeEncodeGroups.h"
#include "tests/support/NotifyTestSupport.h"
#include "tests/support/Slowdown.h"
#include "logical/Entity/DatabaseSession/ViewInfoSession.h"
#include "logical/Entity/GroupManager.h"
#include "logical/View/ViewManager.h"

using namespace orka6300;

namespace {

using notifytest::EntityDB;
using notifytest::NotifyLoop;
using notifytest::Recorder;

::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new notifytest::NotifyLoopEnvironment);

class ViewRecorder : public IViewObserver, public Recorder<IViewObserver::Param>
{
public:
    void OnViewChanged(const Param& param) override { Record(param); }
};

class ManagerRecorder : public IViewManagerObserver, public Recorder<IViewManagerObserver::Param>
{
public:
    void OnViewManagerChanged(const Param& param) override { Record(param); }
};

// Lets a list of IDs stand inside EXPECT_EQ: the preprocessor would split a bare braced list at
// its commas.
std::vector<int> Ids(std::initializer_list<int> ids) { return std::vector<int>(ids); }

// Each test gets its own manager over an emptied ViewInfo table (a second
// manager over the same table stands for the next start of the program).
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbtest::ClearTables(EntityDB(), {"ViewInfo"});
        // Created but not loaded. A test can thus put rows into the table before it calls Load, or
        // skip Load and start without the default views, in which case the first added view gets
        // ID 1.
        manager.reset(new CViewManager);
        manager->AddObserver(&managerRecorder);
    }
    void TearDown() override
    {
        // The recorder is a member that the manager points to, so it is removed before the manager
        // goes. The loop is drained last, so that nothing queued by this test runs during the next
        // one.
        manager->RemoveObserverAndWait(&managerRecorder);
        manager.reset();
        EXPECT_TRUE(NotifyLoop().WaitForIdle(TestSupport::ScaledMs(10000)));
    }
    bool Drain() { return NotifyLoop().WaitForIdle(TestSupport::ScaledMs(10000)); }

    std::unique_ptr<CViewManager> manager;
    ManagerRecorder managerRecorder;
};

TEST(SplitWindowCount, Table)
{
    // Pairs of split type and window count. The types 0 to 10 and 100 to 108 are known; -1, 11, 99
    // and 109 lie just outside the two ranges and give 0.
    const std::pair<int, int> cases[] = {{0, 1},    {1, 4},    {2, 6},   {3, 8},    {4, 9},    {5, 13},
                                         {6, 16},   {7, 25},   {8, 32},  {9, 36},   {10, 64},  {100, 4},
                                         {101, 6},  {102, 7},  {103, 9}, {104, 12}, {105, 16}, {106, 24},
                                         {107, 36}, {108, 48}, {11, 0},  {99, 0},   {109, 0},  {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, GetSplitWindowCount(c.first)) << c.first;
}

TEST_F(ViewTest, EmptyTableGivesFourDefaultViews)
{
    manager->Load();
    std::vector<CViewManager::ViewRef> views;
    manager->GetViewList(views);
    ASSERT_EQ(4u, views.size());
    // By the table above, these split types have 1, 4, 9 and 16 windows.
    const int splitTypes[] = {0, 1, 4, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(i + 1, views[i]->GetID());
        EXPECT_TRUE(views[i]->IsDefaultView());
        EXPECT_EQ(splitTypes[i], views[i]->GetSplitType());
    }
    EXPECT_EQ(4, dbtest::ScalarInt(EntityDB(), "SELECT COUNT(*) FROM ViewInfo WHERE ViewType = 0"));
    ASSERT_TRUE(Drain());
    std::vector<IViewManagerObserver::Param> params = managerRecorder.Params();
    ASSERT_EQ(4u, params.size());
    // For the manager, kind 0 reports an added view; the deletion test below expects kind 1 for a
    // removed one.
    for (const auto& param : params)
        EXPECT_EQ(0, param.kind);

    // A table with rows gets no default views.
    std::unique_ptr<CViewManager> next(new CViewManager);
    next->Load();
    next->GetViewList(views);
    EXPECT_EQ(4u, views.size());
}

TEST_F(ViewTest, ViewsSurviveARestart)
{
    manager->Load();
    // The default views hold IDs 1 to 4, so this one gets 5. Split type 1 has four windows and
    // therefore needs four entries, where -1 stands for an empty window.
    CViewManager::ViewRef view = manager->AddView("Lobby", 1, Ids({7, -1, 9, 11}));
    ASSERT_TRUE(view);
    EXPECT_EQ(5, view->GetID());
    EXPECT_TRUE(view->SetName("Lobby east"));
    // Shrinking to one window must not drop the other cameras from the store: after the restart 9
    // and 11 are still at their positions.
    EXPECT_TRUE(view->SetSplitType(0));

    std::unique_ptr<CViewManager> next(new CViewManager);
    next->Load();
    std::vector<CViewManager::ViewRef> views;
    next->GetViewList(views);
    ASSERT_EQ(5u, views.size());
    ViewInfoStruct info = next->GetView(5)->GetViewInfo();
    EXPECT_EQ("Lobby east", info.Name);
    EXPECT_EQ(1, info.ViewType);
    EXPECT_EQ(0, info.SplitType);
    // The stored list has 64 positions whatever the split type, as many as the largest layout has
    // windows. Here 4 are given and the other 60 are -1.
    ASSERT_EQ(64u, info.CameraIDs.size());
    EXPECT_EQ(Ids({7, -1, 9, 11}), std::vector<int>(info.CameraIDs.begin(), info.CameraIDs.begin() + 4));
    EXPECT_EQ(std::vector<int>(60, -1), std::vector<int>(info.CameraIDs.begin() + 4, info.CameraIDs.end()));
    next->GetCustomViewList(views);
    EXPECT_EQ(1u, views.size());
    next->GetDefaultViewList(views);
    EXPECT_EQ(4u, views.size());
}

TEST_F(ViewTest, AddViewTakesAnEmptyListOrOneEntryPerWindow)
{
    CViewManager::ViewRef view = manager->AddView("", 1, {});
    ASSERT_TRUE(view);
    EXPECT_EQ(std::vector<int>(64, -1), view->GetViewInfo().CameraIDs);
    EXPECT_FALSE(manager->AddView("x", 1, Ids({1, 2, 3})));
    EXPECT_TRUE(manager->AddView("", 1, {})); // names may repeat
}

TEST_F(ViewTest, AddViewFailsWhenTheNextIDWouldPassTheLargestInt)
{
    manager->Load();
    // 2147483647 is the largest 32-bit int, so the next ID cannot be formed. AddView has to refuse
    // instead of wrapping to a negative ID, which leaves the four default views and this row.
    ASSERT_TRUE(EntityDB()->Execute("INSERT INTO ViewInfo (ID, Name, ViewType) VALUES (2147483647, 'Last', 1)"));
    EXPECT_FALSE(manager->AddView("Next", 1, {}));
    EXPECT_EQ(5, dbtest::ScalarInt(EntityDB(), "SELECT COUNT(*) FROM ViewInfo"));
    EXPECT_EQ(0, dbtest::ScalarInt(EntityDB(), "SELECT COUNT(*) FROM ViewInfo WHERE ID < 0"));
}

TEST_F(ViewTest, SetCameraListNeedsOneEntryPerWindowAndSkipsNoChange)
{
    CViewManager::ViewRef view = manager->AddView("v", 1, {});
    ViewRecorder recorder;
    view->AddObserver(&recorder);
    EXPECT_FALSE(view->SetCameraList(Ids({1, 2, 3})));
    EXPECT_TRUE(view->SetCameraList(Ids({1, 2, 3, 4})));
    // The same list again is a success but not a change, so just one notification is expected
    // below.
    EXPECT_TRUE(view->SetCameraList(Ids({1, 2, 3, 4})));
    ASSERT_TRUE(Drain());
    std::vector<IViewObserver::Param> params = recorder.Params();
    ASSERT_EQ(1u, params.size());
    // For a view, kind 2 reports a new camera list and kind 1, further down, a new split type.
    EXPECT_EQ(2, params[0].kind);
    EXPECT_EQ(Ids({1, 2, 3, 4}), params[0].cameraIDs);
    // The four entries take up 7 characters; the substr leaves out the padding for the remaining
    // positions.
    EXPECT_EQ("1,2,3,4", dbtest::Scalar(EntityDB(), "SELECT CameraIDs FROM ViewInfo WHERE ID = 1").substr(0, 7));

    // Fewer windows keep the stored list; the notification shows the windows only.
    recorder.Clear();
    EXPECT_TRUE(view->SetSplitType(0));
    std::vector<int> cameras;
    view->GetCameraList(cameras);
    EXPECT_EQ(Ids({1}), cameras);
    EXPECT_EQ(4, view->GetViewInfo().CameraIDs[3]);
    ASSERT_TRUE(Drain());
    params = recorder.Params();
    ASSERT_EQ(1u, params.size());
    EXPECT_EQ(1, params[0].kind);
    EXPECT_EQ(Ids({1}), params[0].cameraIDs);
    view->RemoveObserverAndWait(&recorder);
}

TEST_F(ViewTest, DefaultViewsCannotBeChangedOrDeleted)
{
    manager->Load();
    // View 2 has split type 1, so the list of four below has the right length and is refused
    // because the view is a default one, not because of its size.
    CViewManager::ViewRef view = manager->GetView(2);
    ASSERT_TRUE(view && view->IsDefaultView());
    EXPECT_FALSE(view->SetName("n"));
    EXPECT_FALSE(view->SetSplitType(3));
    EXPECT_FALSE(view->SetCameraList(Ids({1, 2, 3, 4})));
    EXPECT_FALSE(manager->DeleteView(2));
    EXPECT_TRUE(manager->GetView(2));
}

TEST_F(ViewTest, DeleteInvalidatesAndRefusesChanges)
{
    CViewManager::ViewRef view = manager->AddView("v", 1, Ids({5, 6, 7, 8}));
    EXPECT_FALSE(manager->DeleteView(99));
    // The test still holds a reference, so the object outlives its removal from the manager. From
    // then on it is invalid, reports no cameras and refuses changes, so a late SetName cannot
    // bring the row back.
    EXPECT_TRUE(manager->DeleteView(view->GetID()));
    EXPECT_FALSE(view->IsValid());
    EXPECT_FALSE(view->HasCamera(5));
    EXPECT_FALSE(view->SetName("n"));
    EXPECT_EQ(0, dbtest::ScalarInt(EntityDB(), "SELECT COUNT(*) FROM ViewInfo"));
    view = nullptr;
    ASSERT_TRUE(Drain());
    std::vector<IViewManagerObserver::Param> params = managerRecorder.Params();
    ASSERT_EQ(2u, params.size());
    EXPECT_EQ(1, params[1].kind);
}

TEST_F(ViewTest, RemoveCameraEmptiesTheFirstWindowOfEachView)
{
    CViewManager::ViewRef a = manager->AddView("a", 1, Ids({7, 3, 7, 2}));
    CViewManager::ViewRef b = manager->AddView("b", 1, Ids({1, 2, 3, 4}));
    ViewRecorder ra, rb;
    a->AddObserver(&ra);
    b->AddObserver(&rb);
    EXPECT_TRUE(manager->RemoveCameraFromViews(7));
    std::vector<int> cameras;
    a->GetCameraList(cameras);
    // Camera 7 stood in the first and the third window. One call empties the first and leaves the
    // third, and it notifies once; view b never showed the camera and stays silent.
    EXPECT_EQ(Ids({-1, 3, 7, 2}), cameras);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(1u, ra.Params().size());
    EXPECT_TRUE(rb.Params().empty());
    a->RemoveObserverAndWait(&ra);
    b->RemoveObserverAndWait(&rb);
}

// Each view is its own write: a view whose store refuses keeps the camera
// and its refusal is the answer, while the other views lose it.
TEST_F(ViewTest, RemoveCameraAnswersAViewTheStoreRefused)
{
    CViewManager::ViewRef a = manager->AddView("a", 1, Ids({7, 3, -1, 2}));
    CViewManager::ViewRef b = manager->AddView("b", 1, Ids({1, 7, 3, 4}));
    ASSERT_TRUE(a && b);
    // The condition on OLD.ID makes the store refuse the update of b alone, so the write for a
    // goes through.
    ASSERT_TRUE(EntityDB()->Execute("CREATE TEMP TRIGGER Refuse BEFORE UPDATE ON ViewInfo WHEN OLD.ID = " +
                                    std::to_string(b->GetID()) + " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const WriteAnswer answer = manager->RemoveCameraFromViews(7);
    // Dropped right here because the fixture does not do it: the trigger would stay on the
    // connection and disturb later tests.
    ASSERT_TRUE(EntityDB()->Execute("DROP TRIGGER Refuse"));
    EXPECT_FALSE(answer);
    // A refusal by the store leaves Code at 0; the reason is found in the message under Stored().
    EXPECT_EQ(0, answer.Code());
    EXPECT_NE(std::string::npos, answer.Stored().Failure().message.find("refused"))
        << answer.Stored().Failure().message;
    std::vector<int> cameras;
    a->GetCameraList(cameras);
    EXPECT_EQ(Ids({-1, 3, -1, 2}), cameras);
    b->GetCameraList(cameras);
    EXPECT_EQ(Ids({1, 7, 3, 4}), cameras) << "as its store holds it";
    EXPECT_TRUE(b->HasCamera(7));
}

TEST_F(ViewTest, AdjacentViewsWrapAround)
{
    manager->Load();
    EXPECT_EQ(4, manager->GetAdjacentView(1, -1)->GetID());
    EXPECT_EQ(1, manager->GetAdjacentView(4, 1)->GetID());
    // View 1 is at position 0 of 4. Six steps back end at -6, which is position 2 after adding 8,
    // so view 3: steps longer than one full turn wrap as well.
    EXPECT_EQ(3, manager->GetAdjacentView(1, -6)->GetID());
    EXPECT_EQ(2, manager->GetAdjacentView(2, 0)->GetID());
    // An ID that no view has gives an empty reference, not the nearest view.
    EXPECT_FALSE(manager->GetAdjacentView(9, 1));
}

TEST_F(ViewTest, AShortStoredListStillHasAPositionPerWindow)
{
    // Two entries for the four windows of split type 1. Load has to fill the list up with -1, or
    // the third window would have no position to set below.
    ASSERT_TRUE(EntityDB()->Execute(
        "INSERT INTO ViewInfo (ID, Name, ViewType, SplitType, CameraIDs) VALUES (3, 'old', 1, 1, '5,6')"));
    manager->Load();
    CViewManager::ViewRef view = manager->GetView(3);
    ASSERT_TRUE(view);
    std::vector<int> cameras;
    view->GetCameraList(cameras);
    EXPECT_EQ(Ids({5, 6, -1, -1}), cameras);
    EXPECT_TRUE(view->SetCameraList(Ids({5, 6, 8, -1})));
    EXPECT_TRUE(view->HasCamera(8));
}

TEST_F(ViewTest, DefaultViewsShowTheCamerasOfTheGroups)
{
    entitytest::FakeEncodeGroups fake;
    CGroupManager* groups = fake.groups;
    // Of the 20 channels, 5 become cameras of the first group and 15 of the second; expected keeps
    // their IDs in that order.
    auto& device = fake.encode.AddDevice(1, "dvr", 20, 0);
    CGroupManager::GroupRef first = groups->AddGroup("first", -1);
    CGroupManager::GroupRef second = groups->AddGroup("second", -1);
    ASSERT_TRUE(first && second);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) {
        CGroup::CameraRef camera = (i < 5 ? first : second)->AddCamera(device.channels[i].get(), -1);
        ASSERT_TRUE(camera);
        expected.push_back(camera->GetID());
    }

    manager->Load();
    std::vector<int> cameras;
    manager->GetView(4)->GetCameraList(cameras); // 16 windows
    // View 4 fills its windows in group order: the 5 cameras of the first group, then 11 of the
    // second. The last 4 do not fit and are left out.
    EXPECT_EQ(std::vector<int>(expected.begin(), expected.begin() + 16), cameras);

    // Empties the second group. There is no new Load before the next read, so a default view has
    // to follow the groups as they are now: 5 cameras, then 11 empty windows.
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(second->DeleteCamera(expected[5 + i]));
    manager->GetView(4)->GetCameraList(cameras);
    std::vector<int> five(expected.begin(), expected.begin() + 5);
    five.resize(16, -1);
    EXPECT_EQ(five, cameras);

    first = second = nullptr;
}

} // namespace
