// Which alarm outputs a device lists, their labels, the state mapping with
// its unknown state, and the device filter.

#include <vector>

#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/State/AlarmOutputs.h"

using namespace Orka6300;

TEST(AlarmOutputsTest, OwnOutputsAndIpTableEntriesExist)
{
    std::vector<unsigned char> table(kIpAlarmOutTableSize, 0);
    table[4 + 0 * 20] = 1;     // entry 0: output 32
    table[4 + 5 * 20] = 3;     // entry 5: output 37
    table[4 + 63 * 20] = 2;    // entry 63: output 95
    table[4 + 1 * 20 + 1] = 9; // entry 1 names an output but no IP device
    const struct
    {
        int index;
        int own;
        bool present;
    } cases[] = {
        {0, 4, true},    {3, 4, true},  {4, 4, false}, {0, 0, false},  {31, 40, true}, {32, 40, true},
        {33, 40, false}, {37, 0, true}, {95, 0, true}, {96, 0, false}, {-1, 4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAlarmOutputPresent(c.index, c.own, table.data()), c.present) << c.index << " of " << c.own;
    EXPECT_FALSE(IsAlarmOutputPresent(32, 0, nullptr));
    EXPECT_EQ(AlarmOutputLabel(0), "A->1");
    EXPECT_EQ(AlarmOutputLabel(32 + 5), "A->38"); // IP entry k is 33 + k
}

// States 0 and 1 become rows (off flags 1 and 0); any other byte marks only
// that output unknown, and the outputs after it are still read and listed. A
// click on an unknown output switches it off.
TEST(AlarmOutputsTest, ABadStateByteMarksOnlyThatOutputUnknown)
{
    const std::vector<DeviceAlarmOutputs> devices = {{7, "10.0.0.7", {0, 1, 32}}, {8, "10.0.0.8", {0, 2}}};
    std::vector<std::pair<std::size_t, int>> asked;
    auto states = [&asked](unsigned char bad) {
        return [&asked, bad](std::size_t device, int index) -> unsigned char {
            asked.emplace_back(device, index);
            if (device == 1 && index == 0)
                return bad;
            return index == 1 ? 1 : 0;
        };
    };
    std::vector<AlarmOutRowInfo> rows = ListAlarmOutRows(devices, states(1));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].name, "A->1");
    EXPECT_EQ(rows[1].offFlag, 0);
    EXPECT_EQ(rows[2].name, "A->33");
    EXPECT_EQ(rows[2].offFlag, 1);
    EXPECT_EQ(rows[3].address, "10.0.0.8");
    EXPECT_EQ(rows[3].deviceID, 8);
    EXPECT_EQ(rows[3].offFlag, 0);
    EXPECT_EQ(rows[4].index, 2);

    for (unsigned char bad : {2, 255}) {
        asked.clear();
        rows = ListAlarmOutRows(devices, states(bad));
        ASSERT_EQ(rows.size(), 5u) << int(bad);
        EXPECT_EQ(asked.size(), 5u);
        EXPECT_EQ(rows[3].offFlag, -1);
        EXPECT_EQ(rows[3].deviceID, 8);
        EXPECT_EQ(rows[4].offFlag, 1); // the next output of the same device
        EXPECT_EQ(rows[4].address, "10.0.0.8");
    }
    EXPECT_TRUE(SwitchesOn(1));
    EXPECT_FALSE(SwitchesOn(0));
    EXPECT_FALSE(SwitchesOn(-1));
}

// The device filter keeps exactly one device's rows: device 1 does not also
// keep device 10 or 21.
TEST(AlarmOutputsTest, TheFilterKeepsExactlyOneDevice)
{
    QStandardItemModel model;
    for (int id : {1, 10, 21, 1}) {
        auto* item = new QStandardItem;
        item->setData(id, 482);
        model.appendRow(item);
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterRole(482);
    proxy.setFilterRegExp(DeviceFilterPattern(1));
    EXPECT_EQ(proxy.rowCount(), 2);
    proxy.setFilterRegExp(DeviceFilterPattern(10));
    EXPECT_EQ(proxy.rowCount(), 1);
    proxy.setFilterRegExp(DeviceFilterPattern(-1));
    EXPECT_EQ(proxy.rowCount(), 4);
}
