/*
 * Checks the decisions behind a guide of four pages: what each page shows, where a move leads, how
 * the progress marks are drawn, which pictures and font a language gets, and what completing the
 * guide opens and starts. GetGuideView gives a page's marks as states by slot, and
 * GetGuideMarkStyle turns a slot and its state into a style text. One test joins the two, so that
 * a page cannot set a state that has no picture. The functions take plain values and return plain
 * results, so no widgets are created.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/MainWindow/State/GuideState.h"

using namespace Orka6300;

namespace {

// A null text means that the label keeps what it shows. It is replaced by a marker here because a
// std::string must not be built from a null pointer.
std::string Text(const char* text) { return text == nullptr ? std::string("(unchanged)") : std::string(text); }

// The marks as letters: o open, c current, d done.
std::string Marks(const GuideView& view)
{
    // A page without marks gets a text of its own, so that it cannot be mistaken for one whose
    // marks are all open.
    if (!view.hasMarks)
        return "-----";
    std::string out;
    for (GuideMark mark : view.marks)
        out += mark == GuideMark::Open ? 'o' : mark == GuideMark::Current ? 'c' : 'd';
    return out;
}

} // namespace

// Each row gives the whole state of one page. Page 0 stands apart: it shows only the link, has no
// marks and is no step page. Pages 1 and 2 need the device page and open its tab 0 or 1, while
// page 3 uses the record schedule instead and has no next button.
TEST(GuideStateTest, EachPageSetsItsButtonsAndMarks)
{
    struct Row
    {
        int page;
        bool steps;
        bool needsDevicePage;
        // -1 when the page selects no tab.
        int tab;
        bool recordSchedule;
        const char* buttons; // back, home, next, link: 1 shown
        const char* status;
        // One letter for each slot, in slot order. On page 2 "ddcoo" means two marks done, the
        // third current and two still open.
        const char* marks;
    };
    const Row rows[] = {
        {0, false, false, -1, false, "0001", "Close", "-----"},
        {1, true, true, 0, false, "0110", "Complete", "coooo"},
        {2, true, true, 1, false, "1110", "Complete", "ddcoo"},
        {3, true, false, -1, true, "1100", "Complete", "ddddc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        const GuideView view = GetGuideView(row.page);
        EXPECT_TRUE(view.known);
        EXPECT_EQ(view.stepPages, row.steps);
        EXPECT_EQ(view.needsDevicePage, row.needsDevicePage);
        EXPECT_EQ(view.moduleTab, row.tab);
        EXPECT_EQ(view.recordSchedule, row.recordSchedule);
        const std::string buttons = {view.backVisible ? '1' : '0', view.homeVisible ? '1' : '0',
                                     view.nextVisible ? '1' : '0', view.linkVisible ? '1' : '0'};
        EXPECT_EQ(buttons, row.buttons);
        EXPECT_EQ(Text(view.statusText), row.status);
        EXPECT_EQ(Marks(view), row.marks);
    }
    EXPECT_EQ(Text(GetGuideView(2).backText), "Previous");
    EXPECT_EQ(Text(GetGuideView(2).nextText), "Next");
    EXPECT_EQ(Text(GetGuideView(1).homeText), "HomePage");
    // Page 3 hides its next button, so the text of the button is left alone.
    EXPECT_EQ(Text(GetGuideView(3).nextText), "(unchanged)");
    // A number outside 0 to 3 is reported as unknown.
    for (int page : {-1, 4, 99})
        EXPECT_FALSE(GetGuideView(page).known) << page;
}

// Next stops at page 3 and Back at page 0, so a repeated click cannot leave the range. Home and
// Link have fixed targets, 0 and 1, whatever the current page is.
TEST(GuideStateTest, MovesStayWithinThePages)
{
    struct Row
    {
        int current;
        GuideMove move;
        int target;
    };
    const Row rows[] = {
        {1, GuideMove::Next, 2}, {2, GuideMove::Next, 3}, {3, GuideMove::Next, 3},
        {3, GuideMove::Back, 2}, {1, GuideMove::Back, 0}, {0, GuideMove::Back, 0},
        {3, GuideMove::Home, 0}, {0, GuideMove::Link, 1}, {2, GuideMove::Link, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GetGuideTarget(row.current, row.move), row.target) << row.current << " " << int(row.move);
}

TEST(GuideStateTest, MarkStylesNameTheirPictures)
{
    // A style is put together from three parts: this opening of the url, the picture's name and
    // one of the two endings below, which close the url again.
    const QString folder = QStringLiteral("background-image:url(:/Orka6300/Guide/Images/Guide/");
    const QString step = QStringLiteral(".png);min-width:25px;max-width:25px;max-height:26px;min-height:26px;");
    // A line between two steps gets a height limit but no width, whereas a step is held at 25 by
    // 26 pixels.
    const QString line = QStringLiteral(".png);max-height:26px;");
    struct Row
    {
        int slot;
        GuideMark mark;
        const char* picture; // null: the mark never takes that state
    };
    const Row rows[] = {
        {GuideMarkStep1, GuideMark::Current, "StepCurrentLeft"},
        {GuideMarkStep1, GuideMark::Done, "StepCompleteLeft"},
        {GuideMarkStep1, GuideMark::Open, nullptr},
        {GuideMarkStep2, GuideMark::Open, "StepBgMiddle"},
        {GuideMarkStep2, GuideMark::Current, "StepCurrentMiddle"},
        {GuideMarkStep2, GuideMark::Done, "StepCompleteMiddle"},
        {GuideMarkStep3, GuideMark::Open, "StepBgRight"},
        {GuideMarkStep3, GuideMark::Current, "StepCurrentRight"},
        {GuideMarkStep3, GuideMark::Done, nullptr},
        {GuideMarkLine12, GuideMark::Open, "StepBgLine"},
        {GuideMarkLine23, GuideMark::Done, "StepBgLineComplete"},
        {GuideMarkLine23, GuideMark::Current, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        const QString style = GetGuideMarkStyle(row.slot, row.mark);
        // A state the slot does not take gives an empty style, not a default picture.
        if (row.picture == nullptr) {
            EXPECT_TRUE(style.isEmpty()) << style.toStdString();
            continue;
        }
        const bool isLine = row.slot == GuideMarkLine12 || row.slot == GuideMarkLine23;
        EXPECT_EQ(style, folder + QLatin1String(row.picture) + (isLine ? line : step));
    }
    // Every state a page sets has a picture.
    for (int page = 1; page <= 3; ++page) {
        // The loop starts at 1 because page 0 has no marks.
        const GuideView view = GetGuideView(page);
        for (int slot = 0; slot < GuideMarkCount; ++slot)
            EXPECT_FALSE(GetGuideMarkStyle(slot, view.marks[slot]).isEmpty()) << page << " " << slot;
    }
}

// The setting is compared as a whole text: "1" alone selects the Chinese pictures and font. "11",
// "01x" and the word "Chinese" all get the other set, and so does an empty setting.
TEST(GuideStateTest, PicturesAndFontFollowTheLanguage)
{
    const QString folder = QStringLiteral(":/Orka6300/Guide/Images/Guide/");
    const GuideLook chinese = GetGuideLook(QStringLiteral("1"));
    EXPECT_EQ(chinese.pictures, (QStringList{folder + "GuideCA.png", folder + "GuideCB.png", folder + "GuideCC.png"}));
    EXPECT_EQ(chinese.font, QStringLiteral("幼圆"));
    for (const char* language : {"0", "2", "11", "", "Chinese", "01x"}) {
        const GuideLook look = GetGuideLook(QString::fromLatin1(language));
        EXPECT_EQ(look.pictures, (QStringList{folder + "GuideEA.png", folder + "GuideEB.png", folder + "GuideEC.png"}))
            << language;
        EXPECT_EQ(look.font, QStringLiteral("Arial")) << language;
    }
}

// Only the exact lower-case text hides the entry. Any other value shows it, including one that is
// not set.
TEST(GuideStateTest, WebAccessHidesOnlyForFalse)
{
    EXPECT_FALSE(GuideShowsWebAccess(QStringLiteral("false")));
    for (const char* value : {"true", "", "False", "0"})
        EXPECT_TRUE(GuideShowsWebAccess(QString::fromLatin1(value))) << value;
    EXPECT_TRUE(GuideShowsWebAccess(QString()));
}

TEST(GuideStateTest, CompletionOpensAPageAndStartsTheWorkOnBothPaths)
{
    // Without the main view plug-in the control panel opens, and the work starts all the same.
    GuideCompletion done = GetGuideCompletion(false, QString());
    EXPECT_TRUE(done.showPage);
    // The control panel is named without a plug-in ID, while the default page below is paired with
    // the main view plug-in.
    EXPECT_EQ(done.page, (PageId{QStringLiteral("ControlPanel"), QString()}));
    EXPECT_TRUE(done.startWork);

    done = GetGuideCompletion(true, QStringLiteral("Preview"));
    EXPECT_TRUE(done.showPage);
    EXPECT_EQ(done.page, (PageId{QStringLiteral("Preview"), QStringLiteral("MainViewPlugin")}));
    EXPECT_TRUE(done.startWork);

    // A loaded plug-in without a default page: nothing opens and nothing starts.
    done = GetGuideCompletion(true, QString());
    // A null string is what says that there is no default page. The empty literal further down is
    // not null and counts as a page, so the two must be told apart with isNull; a comparison with
    // "" would treat them alike.
    EXPECT_FALSE(done.showPage);
    EXPECT_FALSE(done.startWork);
    // An empty ID still names a page.
    EXPECT_TRUE(GetGuideCompletion(true, QStringLiteral("")).showPage);
}
