// The import dialog on an installation whose groups hold 1024 cameras, the
// most there may be: a further import lists every channel under the total limit.

#include "ImportFixture.h"

namespace {

struct FullInstallation
{
    // SetUp waits up to 15 seconds for at least this many cameras, so it must not exceed what
    // Shape() yields: 16 groups of 64 make 1024.
    static constexpr unsigned kCameras = 1024;
    static Installation::Shape Shape()
    {
        Installation::Shape shape;
        shape.recorders = 16;
        shape.channelsPerRecorder = 64;
        shape.groups = 16;
        shape.camerasPerGroup = 64;
        return shape;
    }
};
using ImportLimitTest = ImportFixture<FullInstallation>;

TEST_F(ImportLimitTest, NoCameraMoreThanTheMostListsEveryChannel)
{
    Open(0);
    ShowListView();
    // The new group is empty, so neither the limit of 64 per group nor a channel already in it can
    // cause the refusal.
    AddGroup("Over");
    const QModelIndex recorder = DeviceRow(0);
    Page()->GetDeviceTree()->expand(recorder);
    Click(Page()->GetDeviceTree(), DeviceModel()->index(0, 0, recorder));
    // Ctrl keeps the first channel selected, so the failed list must name two.
    Click(Page()->GetDeviceTree(), DeviceModel()->index(1, 0, recorder), Qt::ControlModifier);
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    const QString device = recorder.data().toString();
    EXPECT_EQ(Notice(), "Import failed! Already has maximum cameras. Failed list:\n" + device + " " +
                            DeviceModel()->index(0, 0, recorder).data().toString() + "\n" + device + " " +
                            DeviceModel()->index(1, 0, recorder).data().toString() + "\n");
    // Neither channel went in, and the total shows no other camera gave way.
    EXPECT_EQ(Cameras("Over"), 0);
    EXPECT_EQ(GetGroupManager()->GetCameraCount(), 1024u);
}

} // namespace
