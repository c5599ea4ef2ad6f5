// The custom templates kept per schedule slot: one a slot, copies both ways.

#include <gtest/gtest.h>

#include "ui/MainWindow/Common/Schedule/State/CustomTemplateMap.h"

using OrkaGUIToolkit::ScheduleData;

namespace {

ScheduleTemplateData Week(int type)
{
    ScheduleTemplateData week;
    for (int d = 0; d < 7; ++d)
        week[d] = {ScheduleData(QTime(8, 0), QTime(18, 0), type)};
    return week;
}

TEST(CustomTemplates, OnePerSlot)
{
    CustomTemplateMap map;
    EXPECT_TRUE(map.GetTemplate(0).isEmpty()); // never set: no days

    map.SetTemplate(0, Week(1));
    map.SetTemplate(6, Week(2)); // the storage server schedule has a slot of its own
    // The alarm input page and the device exception page share slot 4.
    map.SetTemplate(4, Week(7));
    ScheduleTemplateData exception = Week(7);
    exception[7] = {ScheduleData(QTime(0, 0), QTime(23, 59, 59), 7)};
    map.SetTemplate(4, exception);

    EXPECT_EQ(Week(1), map.GetTemplate(0));
    EXPECT_EQ(Week(2), map.GetTemplate(6));
    EXPECT_EQ(exception, map.GetTemplate(4));

    // Copies both ways: what a caller changes afterwards is not kept.
    ScheduleTemplateData copy = map.GetTemplate(0);
    copy[0].clear();
    EXPECT_EQ(Week(1), map.GetTemplate(0));
    map.SetTemplate(0, ScheduleTemplateData());
    EXPECT_TRUE(map.GetTemplate(0).isEmpty());
}

} // namespace
