// The device management pages' rules without widgets: the resource buttons,
// the device-type tree, the add-device-type boxes and the group import's
// bookkeeping.

#include <gtest/gtest.h>

#include "ui/DeviceManagement/State/ResourceMgrState.h"

using namespace DeviceManagement;

namespace {

// These short names let the tables below write a plug-in list as {C, E, D}. The order inside such
// a list counts, because the tree lays out its device blocks in that order.
const ManagerPluginKind E = ManagerPluginKind::Encode;
const ManagerPluginKind D = ManagerPluginKind::Decode;
const ManagerPluginKind C = ManagerPluginKind::Cascading;

// Sets the switches by position, so Support(false, false, true, true) reads as decode and cascade
// off, storage and stream media on. There is no switch for encoding, whose block depends on its
// plug-in alone.
DeviceTypeSupport Support(bool decode, bool cascade, bool storage, bool streamMedia)
{
    DeviceTypeSupport s;
    s.decode = decode;
    s.cascade = cascade;
    s.storage = storage;
    s.streamMedia = streamMedia;
    return s;
}

// Each row is a selection: the number of selected rows, their kind (-1 with nothing selected) and
// whether the user has the right. Import follows the right alone, removal needs the right and a
// selection, and modify and config need exactly one row. Config ignores the right, so three
// cameras with the right give only import and remove.
TEST(ResourceButtonsTest, FollowSelectionKindAndRight)
{
    const struct
    {
        int selected;
        int kind;
        bool right;
        bool import, modify, remove, config;
    } cases[] = {
        {0, -1, true, true, false, false, false},
        {0, -1, false, false, false, false, false},
        {1, CameraResource, true, true, true, true, true},
        // A camera's dialog opens without the right; its rename is refused later.
        {1, CameraResource, false, false, true, false, true},
        {1, AlarmInputResource, true, true, true, true, true},
        {1, AlarmInputResource, false, false, false, false, true},
        {1, DecodeOutputResource, false, false, true, false, true},
        {3, CameraResource, true, true, false, true, false},
        {3, AlarmInputResource, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " rows of kind " << c.kind << " right " << c.right);
        const ResourceButtons b = ComputeResourceButtons(c.selected, c.kind, c.right);
        EXPECT_EQ(b.import, c.import);
        EXPECT_EQ(b.modify, c.modify);
        EXPECT_EQ(b.remove, c.remove);
        EXPECT_EQ(b.config, c.config);
        // Group editing has no column of its own, because it equals the right in each row whatever
        // is selected.
        EXPECT_EQ(b.groupEditing, c.right);
    }
}

TEST(ResourceButtonsTest, RowAfterDeleteAndInitialTab)
{
    // The row above the deleted one is taken, so 5 gives 4. Row 0 has none above it and gives 1
    // instead of -1.
    EXPECT_EQ(RowAfterDelete(0), 1);
    EXPECT_EQ(RowAfterDelete(1), 0);
    EXPECT_EQ(RowAfterDelete(5), 4);
    // The first tab is chosen only when the three numbers are zero; a single nonzero one, in
    // whichever place, gives tab 1.
    EXPECT_EQ(InitialResourceTab(0, 0, 0), 0);
    EXPECT_EQ(InitialResourceTab(3, 0, 0), 1);
    EXPECT_EQ(InitialResourceTab(0, 1, 0), 1);
    EXPECT_EQ(InitialResourceTab(0, 0, 2), 1);
    // The second argument does not settle the kind by itself: 1 appears with both results. A first
    // argument of -1 is accepted and gives kind 0.
    EXPECT_EQ(ResourceKindOfChild(-1, 1), 0);
    EXPECT_EQ(ResourceKindOfChild(0, 1), 0);
    EXPECT_EQ(ResourceKindOfChild(1, 0), 1);
    EXPECT_EQ(ResourceKindOfChild(2, 1), 1);
}

// A known plug-in id wins over the manager number: DecodeDevicePlugin stays a decoder even with
// manager 0. With the id Other the number decides, 1 for decoding and 3 for cascading, while 2 and
// -1 give no known kind.
TEST(ManagerPluginTest, KindByIdThenByManager)
{
    EXPECT_EQ(ClassifyManagerPlugin("EncodeDevicePlugin", -1), E);
    EXPECT_EQ(ClassifyManagerPlugin("DecodeDevicePlugin", 0), D);
    EXPECT_EQ(ClassifyManagerPlugin("CascadingServerPlugin", -1), C);
    // The demo plug-in names itself after its manager.
    EXPECT_EQ(ClassifyManagerPlugin("EncodeDeviceManager", 0), E);
    EXPECT_EQ(ClassifyManagerPlugin("Other", 1), D);
    EXPECT_EQ(ClassifyManagerPlugin("Other", 3), C);
    EXPECT_EQ(ClassifyManagerPlugin("Other", 2), ManagerPluginKind::Other);
    EXPECT_EQ(ClassifyManagerPlugin("Other", -1), ManagerPluginKind::Other);
    // Import categories are numbered apart from the managers: cascading is manager 3 but category
    // 5. A kind without a category gives -1, which callers must not use as a category.
    EXPECT_EQ(ImportCategoryOf(E), 0);
    EXPECT_EQ(ImportCategoryOf(D), 1);
    EXPECT_EQ(ImportCategoryOf(C), 5);
    EXPECT_EQ(ImportCategoryOf(ManagerPluginKind::Other), -1);
}

// Device blocks come first, in plug-in order, then storage and stream media. The add row stays as
// long as something can still be enabled: with {E, D}, storage and stream media on and decode off,
// decode is left, so the row shows.
TEST(DeviceTypeTreeTest, BuildRule)
{
    const struct
    {
        const char* name;
        QVector<ManagerPluginKind> plugins;
        DeviceTypeSupport support;
        QVector<int> blocks;
        bool addRow;
    } cases[] = {
        {"encode only, nothing enabled", {E}, Support(false, false, false, false), {EncodeDeviceType}, true},
        {"every server type on, no other plug-in",
         {E},
         Support(false, false, true, true),
         {EncodeDeviceType, NvrServerType, StreamMediaServerType},
         false},
        // A decode type without its plug-in neither shows nor keeps the add row.
        {"decode enabled without its plug-in",
         {E},
         Support(true, false, true, true),
         {EncodeDeviceType, NvrServerType, StreamMediaServerType},
         false},
        {"decode plug-in still off",
         {E, D},
         Support(false, false, true, true),
         {EncodeDeviceType, NvrServerType, StreamMediaServerType},
         true},
        {"all on, plug-in order",
         {C, E, D},
         Support(true, true, true, true),
         {CascadingServerType, EncodeDeviceType, DecodeDeviceType, NvrServerType, StreamMediaServerType},
         false},
        {"no plug-in", {}, Support(false, false, false, true), {StreamMediaServerType}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty tree, so no earlier block order influences the result.
        const DeviceTypeTree tree = BuildDeviceTypeTree(DeviceTypeTree(), c.plugins, c.support);
        EXPECT_EQ(tree.blocks, c.blocks);
        EXPECT_EQ(tree.addRow, c.addRow);
    }
}

// Each build is given the tree of the one before, which is what keeps present rows in place. Built
// from an empty tree, the last step would put decode right after encode and storage before stream
// media.
TEST(DeviceTypeTreeTest, LaterTypesGoAfterThePresentRowsAndTheAddRowStaysLast)
{
    const QVector<ManagerPluginKind> plugins = {E, D};
    DeviceTypeTree tree = BuildDeviceTypeTree(DeviceTypeTree(), plugins, Support(false, false, false, true));
    EXPECT_EQ(tree.blocks, (QVector<int>{EncodeDeviceType, StreamMediaServerType}));
    EXPECT_TRUE(tree.addRow);

    tree = BuildDeviceTypeTree(tree, plugins, Support(false, false, true, true));
    EXPECT_EQ(tree.blocks, (QVector<int>{EncodeDeviceType, StreamMediaServerType, NvrServerType}));
    // Storage and stream media are on by now, but the decode plug-in is loaded and its type is
    // still off, so the add row has something to offer.
    EXPECT_TRUE(tree.addRow);

    tree = BuildDeviceTypeTree(tree, plugins, Support(true, false, true, true));
    EXPECT_EQ(tree.blocks, (QVector<int>{EncodeDeviceType, StreamMediaServerType, NvrServerType, DecodeDeviceType}));
    EXPECT_FALSE(tree.addRow);
}

// The hidden state travels inside the tree, so callers have to pass on the returned tree; a
// rebuild from an empty one would show the row again.
TEST(DeviceTypeTreeTest, TheGuideHidesTheAddRowAndGivesItBack)
{
    const QVector<ManagerPluginKind> plugins = {E};
    const DeviceTypeSupport support = Support(false, false, false, true);
    DeviceTypeTree tree = BuildDeviceTypeTree(DeviceTypeTree(), plugins, support);
    // Without a visible row at the start, the hidden checks below would prove nothing.
    ASSERT_TRUE(tree.addRow);
    tree = SetAddDeviceTypeVisible(tree, false, plugins, support);
    EXPECT_FALSE(tree.addRow);
    // A rebuild while hidden keeps it hidden.
    EXPECT_FALSE(BuildDeviceTypeTree(tree, plugins, support).addRow);
    tree = SetAddDeviceTypeVisible(tree, true, plugins, support);
    EXPECT_TRUE(tree.addRow);
    // Nothing left to enable: giving it back shows no row.
    EXPECT_FALSE(SetAddDeviceTypeVisible(tree, true, plugins, Support(false, false, true, true)).addRow);
}

// The decoder and cascading boxes show only with their plug-ins. A type that is already on is
// ticked and locked, and the list of types to enable takes only boxes that are visible, unlocked
// and ticked.
TEST(AddDeviceTypeBoxesTest, EnabledTypesAreFixedAndOnlyFreeTickedBoxesCount)
{
    AddDeviceTypeBoxes boxes = InitialAddDeviceTypeBoxes({E, C}, Support(false, true, true, false));
    EXPECT_FALSE(boxes.decoder.visible);
    EXPECT_TRUE(boxes.cascading.visible);
    EXPECT_TRUE(boxes.cascading.checked);
    EXPECT_FALSE(boxes.cascading.enabled);
    EXPECT_TRUE(boxes.storage.checked);
    EXPECT_FALSE(boxes.storage.enabled);
    EXPECT_FALSE(boxes.streamMedia.checked);
    EXPECT_TRUE(boxes.streamMedia.enabled);
    // Cascading and storage are ticked here, but locked, so they are not enabled a second time.
    EXPECT_TRUE(CategoriesToEnable(boxes).isEmpty());

    boxes.streamMedia.checked = true;
    boxes.decoder.checked = true; // hidden: no decode plug-in
    EXPECT_EQ(CategoriesToEnable(boxes), (QVector<int>{3}));

    AddDeviceTypeBoxes all = InitialAddDeviceTypeBoxes({D, C}, Support(false, false, false, false));
    all.decoder.checked = all.cascading.checked = all.storage.checked = all.streamMedia.checked = true;
    // The result is not sorted by number; stream media's 3 comes last, after 2.
    EXPECT_EQ(CategoriesToEnable(all), (QVector<int>{1, 4, 2, 3}));
}

// A run holds pairs of plug-in id and device id. Only pending devices can be marked as asked, and
// only asked ones are waited for, so the third device, which is never asked, does not hold the run
// open.
TEST(GroupImportRunTest, CountsOnlyItsOwnDevicesAndWaitsForEveryAskedOne)
{
    GroupImportRun run;
    run.Start({{"EncodeDevicePlugin", 1}, {"EncodeDevicePlugin", 2}, {"Unknown", 3}});
    run.MarkAsked("EncodeDevicePlugin", 1);
    run.MarkAsked("EncodeDevicePlugin", 2);
    run.MarkAsked("EncodeDevicePlugin", 9); // not pending
    EXPECT_FALSE(run.AllAnswered());

    // Another page's device changes nothing.
    run.OnSucceeded("EncodeDevicePlugin", 7, 4);
    EXPECT_FALSE(run.Imported());
    // A success with a count of 0 answers device 1 without importing anything, and device 2 is
    // still open.
    run.OnSucceeded("EncodeDevicePlugin", 1, 0);
    EXPECT_FALSE(run.Imported());
    EXPECT_FALSE(run.AllAnswered());
    // Decode outputs and alarm inputs count like channels.
    run.OnFailed("EncodeDevicePlugin", 2, QStringLiteral("device offline"), {QStringLiteral("Out 1")}, 2);
    EXPECT_TRUE(run.AllAnswered());
    // A failed device can still have imported a part: its count of 2 makes the run imported, while
    // the error and the failed names are kept beside it.
    EXPECT_TRUE(run.Imported());
    EXPECT_EQ(run.Error(), QStringLiteral("device offline"));
    EXPECT_EQ(run.FailedNames(), QStringList{QStringLiteral("Out 1")});

    // A new run forgets the last one.
    run.Start({{"EncodeDevicePlugin", 5}});
    EXPECT_FALSE(run.Imported());
    EXPECT_TRUE(run.FailedNames().isEmpty());
    // With nothing asked the answer is true, so AllAnswered cannot tell a run that has just
    // started from a finished one.
    EXPECT_TRUE(run.AllAnswered()); // nothing asked yet
}

} // namespace
