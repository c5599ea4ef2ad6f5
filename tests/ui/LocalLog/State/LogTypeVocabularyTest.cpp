// The log type vocabulary: its seven lists, the selection of the minor types
// of the kinds named, and a golden check that every text the log search can
// write into a type column falls into exactly one category of its mode.

#include <functional>
#include <map>

#include <QStringList>
#include <gtest/gtest.h>

#include "ui/LocalLog/Search/ClientLogTexts.h"
#include "ui/LocalLog/Search/RemoteLogTrans.h"
#include "ui/LocalLog/State/LogTypeVocabulary.h"

using namespace LocalLogState;

namespace {

LogTypeVocabulary Filled()
{
    LogTypeVocabulary vocabulary;
    vocabulary.Fill();
    return vocabulary;
}

TEST(LogTypeVocabularyTest, SevenListsOfTheirSizes)
{
    const LogTypeVocabulary v = Filled();
    EXPECT_EQ(v.clientAlarm.size(), 25);
    EXPECT_EQ(v.clientOperation.size(), 98);
    EXPECT_EQ(v.clientSystem.size(), 4);
    EXPECT_EQ(v.deviceAlarm.size(), 10);
    EXPECT_EQ(v.deviceException.size(), 25);
    EXPECT_EQ(v.deviceOperation.size(), 150);
    EXPECT_EQ(v.deviceInformation.size(), 13);
    // Typos are kept: the names are translation keys.
    EXPECT_TRUE(v.deviceOperation.contains("Trun Off"));
    EXPECT_TRUE(v.deviceException.contains("Pannel Abnormal"));
}

// Every text a code table gives lies in exactly one list of its mode, the
// list of its own category; and every name of the mode is a code's text.
void ExpectGolden(const std::vector<std::pair<QStringList, std::function<QString(int)>>>& categories)
{
    QStringList given;
    for (size_t own = 0; own < categories.size(); ++own) {
        for (int code = 0; code < 0x10000; ++code) {
            const QString text = categories[own].second(code);
            if (text.isEmpty())
                continue;
            given << text;
            for (size_t other = 0; other < categories.size(); ++other)
                EXPECT_EQ(categories[other].first.contains(text), other == own)
                    << text.toStdString() << " (code " << code << ") in list " << other;
        }
    }
    for (const auto& category : categories) {
        for (const QString& name : category.first)
            EXPECT_TRUE(given.contains(name)) << name.toStdString() << " is no row text";
    }
}

TEST(LogTypeVocabularyTest, EveryRowTextFallsIntoExactlyOneCategoryOfItsMode)
{
    const LogTypeVocabulary v = Filled();
    ExpectGolden({{v.clientAlarm, GetAlarmLogTypeText},
                  {v.clientOperation, GetOperationLogTypeText},
                  {v.clientSystem, GetSystemLogTypeText}});
    const Orka6300::CRemoteLogTrans trans;
    ExpectGolden({{v.deviceAlarm, [&](int c) { return trans.GetMinorTypeText(1, c); }},
                  {v.deviceException, [&](int c) { return trans.GetMinorTypeText(2, c); }},
                  {v.deviceOperation, [&](int c) { return trans.GetMinorTypeText(3, c); }},
                  {v.deviceInformation, [&](int c) { return trans.GetMinorTypeText(4, c); }}});
}

TEST(LogTypeVocabularyTest, GetMinorTypesSelectsTheAvailableNamesOfTheKindsNamed)
{
    const LogTypeVocabulary v = Filled();
    // In available order within a category, categories in their fixed order.
    const QStringList available = {"User Login",
                                   "Unknown row text",
                                   "Add device",
                                   "Sensor Alarm",
                                   "Input/recording resolution mismatch",
                                   "HDD Full",
                                   "Lock",
                                   "sensor alarm",
                                   "Alarm Input"};
    struct Case
    {
        const char* what;
        int mode;
        QString types;
        QStringList expected;
    } cases[] = {
        {"mode 0", 0, "All", {}},
        {"unknown mode", 3, "All", {}},
        {"All, client",
         1,
         "All",
         {"Sensor Alarm", "Input/recording resolution mismatch", "Add device", "User Login", "Lock"}},
        {"All, device", 2, "All", {"Alarm Input", "Input/recording resolution mismatch", "HDD Full"}},
        {"two kinds",
         1,
         "AlarmLog;SystemLog",
         {"Sensor Alarm", "Input/recording resolution mismatch", "User Login", "Lock"}},
        {"a kind twice", 1, "SystemLog;SystemLog", {"User Login", "Lock", "User Login", "Lock"}},
        {"only separators", 1, ";;", {}},
        {"empty", 2, "", {}},
        {"a name of two lists, device", 2, "Exception", {"Input/recording resolution mismatch", "HDD Full"}},
        {"a name of two lists, client", 1, "OperationLog", {"Add device"}},
    };
    for (const Case& c : cases) {
        MinorTypeSelection selection;
        EXPECT_EQ(GetMinorTypes(selection, v, available, c.mode, c.types), c.expected) << c.what;
        EXPECT_EQ(selection.mode, c.mode) << c.what;
    }
    // Repeats of the available list are kept; the category list's order plays no part.
    EXPECT_EQ(ClientMinorTypes(v, {"Lock", "User Login", "Lock"}, "SystemLog"),
              (QStringList{"Lock", "User Login", "Lock"}));
}

} // namespace
