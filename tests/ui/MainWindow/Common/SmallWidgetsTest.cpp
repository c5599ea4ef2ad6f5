// The small shared widgets driven as an operator would, offscreen: clicks on
// the speed slider and button, typed keys, hover.

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/MainWindow/Common/GuideWidgets.h"
#include "ui/MainWindow/Common/PlayButton.h"
#include "ui/MainWindow/Common/SmallWidgets.h"
#include "ui/MainWindow/State/WidgetRules.h"

namespace {

// Where a click puts the slider on the rank.
QPoint RankPoint(QSlider* slider, int rank)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int span = slider->width() - handle.width();
    const int x =
        QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), rank, span) + handle.width() / 2;
    return QPoint(x, handle.center().y());
}

struct SpeedFixture
{
    SpeedFixture()
    {
        host.resize(300, 200);
        button = new CPlayButton(&host);
        button->setGeometry(120, 150, 60, 24);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    CSliderFrame* Frame() const { return button->GetSpeedFrame(); }
    CPlaySlider* Slider() const { return Frame()->GetSlider(); }

    QWidget host;
    CPlayButton* button = nullptr;
};

// Slider clicks from rank to rank: the button's text and the step reports.
TEST(SmallWidgetsTest, SpeedSliderMovesReportSlowOrFastSteps)
{
    SpeedFixture f;
    QSignalSpy slow(f.button, &CPlayButton::SignalSlow);
    QSignalSpy fast(f.button, &CPlayButton::SignalFast);
    QTest::mouseClick(f.button, Qt::LeftButton);
    ASSERT_TRUE(f.Frame()->isVisible());
    EXPECT_EQ(f.Slider()->value(), 3);

    const struct
    {
        int rank;
        const char* text;
        int slowSteps; // 0: none
        int fastSteps;
    } moves[] = {
        {5, "4x", 0, 2},
        {1, "1/4x", 4, 0},
        {0, "1/8x", 1, 0},
        {6, "8x", 0, 6},
    };
    // The slider's band above its texts shows where the handle is.
    auto band = [&f] {
        const QImage image = f.Slider()->grab().toImage();
        return image.copy(0, 0, image.width(), image.height() - f.Slider()->fontMetrics().height());
    };
    QImage before = band();
    for (const auto& m : moves) {
        SCOPED_TRACE(m.text);
        slow.clear();
        fast.clear();
        QTest::mouseClick(f.Slider(), Qt::LeftButton, {}, RankPoint(f.Slider(), m.rank));
        EXPECT_EQ(f.Slider()->value(), m.rank);
        const QImage after = band();
        EXPECT_NE(after, before);
        before = after;
        EXPECT_EQ(f.button->text(), m.text);
        ASSERT_EQ(slow.count(), m.slowSteps ? 1 : 0);
        ASSERT_EQ(fast.count(), m.fastSteps ? 1 : 0);
        if (m.slowSteps) {
            EXPECT_EQ(slow.at(0).at(0).toInt(), m.slowSteps);
        }
        if (m.fastSteps) {
            EXPECT_EQ(fast.at(0).at(0).toInt(), m.fastSteps);
        }
    }

    // Back to normal: "1x" without a slow or fast report; the next move
    // counts from normal speed.
    slow.clear();
    fast.clear();
    f.button->ResetSpeed();
    EXPECT_EQ(f.button->text(), "1x");
    EXPECT_EQ(f.Slider()->value(), 3);
    EXPECT_EQ(slow.count() + fast.count(), 0);
    QTest::mouseClick(f.Slider(), Qt::LeftButton, {}, RankPoint(f.Slider(), 4));
    ASSERT_EQ(fast.count(), 1);
    EXPECT_EQ(fast.at(0).at(0).toInt(), 1);
    EXPECT_EQ(f.button->text(), "2x");
}

// The pop-up stands centred above the button; a click on the button while it
// is open closes it and does not open it again; leaving it hides it.
TEST(SmallWidgetsTest, SpeedPopupOpensAboveAndClosesOnTheSecondClick)
{
    SpeedFixture f;
    QTest::mouseClick(f.button, Qt::LeftButton);
    ASSERT_TRUE(f.Frame()->isVisible());
    const QPoint buttonTopLeft = f.button->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(f.Frame()->size(), QSize(155, 36));
    // Within the window frame the offscreen platform may add to a pop-up.
    const QPoint wanted(buttonTopLeft.x() + (60 - 155) / 2, buttonTopLeft.y() - 36);
    EXPECT_LE((f.Frame()->geometry().topLeft() - wanted).manhattanLength(), 4)
        << f.Frame()->geometry().x() << "," << f.Frame()->geometry().y();

    // The click reaches the open pop-up first, as on a real screen.
    QWindow* window = f.host.windowHandle();
    const QPoint onButton = f.button->mapTo(&f.host, QPoint(10, 10));
    QTest::mouseClick(window, Qt::LeftButton, {}, onButton);
    QApplication::processEvents();
    EXPECT_FALSE(f.Frame()->isVisible());

    QTest::mouseClick(f.button, Qt::LeftButton);
    ASSERT_TRUE(f.Frame()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.Frame(), &leave);
    EXPECT_FALSE(f.Frame()->isVisible());
    f.button->HideSpeedFrame();
}

// Near the top-left corner of the screen the pop-up is moved onto it.
TEST(SmallWidgetsTest, SpeedPopupStaysOnTheScreen)
{
    QWidget host;
    host.setWindowFlags(Qt::FramelessWindowHint);
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    host.setGeometry(screen.left(), screen.top(), 100, 40);
    auto* button = new CPlayButton(&host);
    button->setGeometry(0, 0, 40, 24);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::mouseClick(button, Qt::LeftButton);
    const QRect frame = button->GetSpeedFrame()->frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
    button->HideSpeedFrame();
}

TEST(SmallWidgetsTest, EmailEditRefusesTheSemicolon)
{
    CEmailEdit edit;
    edit.show();
    QTest::keyClicks(&edit, "a;b");
    QTest::keyClick(&edit, Qt::Key_Semicolon, Qt::ShiftModifier, 0);
    EXPECT_EQ(edit.text(), "ab");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "a");
}

// Hover lights the frame and shows the hand; a click is reported.
TEST(SmallWidgetsTest, PicLabelLightsUpOnHoverAndReportsClicks)
{
    CPicLabel label;
    label.resize(150, 106);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    auto frameColour = [&label] { return label.grab().toImage().pixelColor(0, 50); };
    EXPECT_EQ(frameColour(), QColor(210, 210, 210));

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&label, &enter);
    EXPECT_TRUE(label.IsHovered());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(frameColour(), QColor(254, 254, 254));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(frameColour(), QColor(210, 210, 210));
    label.SetSelected(true);
    EXPECT_EQ(frameColour(), QColor(254, 254, 254));

    QSignalSpy clicked(&label, &CPicLabel::SignalMouseClicked);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicked.count(), 1);
}

// The drawing label's areas: both texts share the contents 3 : 4 with a gap,
// a single text takes the whole area (and is centred in it).
TEST(SmallWidgetsTest, DrawLabelAreas)
{
    const QRect contents(0, 0, 404, 164); // inner area 400 x 160
    const struct
    {
        bool title, description;
        QRect titleArea, descriptionArea;
    } cases[] = {
        {true, true, QRect(2, 2, 400, 60), QRect(2, 81, 400, 80)},
        {true, false, QRect(2, 2, 400, 160), QRect()},
        {false, true, QRect(), QRect(2, 2, 400, 160)},
        {false, false, QRect(), QRect()},
    };
    for (const auto& c : cases) {
        const MainWindowCommon::DrawLabelAreas areas =
            MainWindowCommon::GetDrawLabelAreas(contents, c.title, c.description);
        EXPECT_EQ(areas.title, c.titleArea) << c.title << c.description;
        EXPECT_EQ(areas.description, c.descriptionArea) << c.title << c.description;
    }
    EXPECT_EQ(MainWindowCommon::SpeedText(-1), QString());
    EXPECT_EQ(MainWindowCommon::SpeedText(7), QString());
}

// A description alone is drawn around the middle; the title colour comes
// through the property system.
TEST(SmallWidgetsTest, DrawLabelCentresASingleText)
{
    CDrawLabel label;
    label.resize(400, 200);
    label.setStyleSheet("CDrawLabel { qproperty-m_qColor: rgb(200, 0, 0); }");
    label.SetDescription("Support web access");
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    EXPECT_EQ(label.property("m_qColor").value<QColor>(), QColor(200, 0, 0));
    const QImage image = label.grab().toImage();
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(143, 143, 143)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0);
    EXPECT_NEAR((top + bottom) / 2, 100, 6);
}

// The frame paints its picture over its whole size; an empty path or an
// unreadable file paints nothing but the frame.
TEST(SmallWidgetsTest, GuideFramePaintsItsPictureScaled)
{
    QTemporaryDir dir;
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(QColor(0, 128, 255));
    const QString path = dir.filePath("picture.png");
    ASSERT_TRUE(small.save(path));

    CGuideFrame frame;
    frame.resize(120, 80);
    frame.setStyleSheet("CGuideFrame { background: rgb(10, 20, 30); }");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QColor background(10, 20, 30);
    EXPECT_EQ(frame.grab().toImage().pixelColor(60, 40), background);
    frame.SetImage(dir.filePath("missing.png"));
    EXPECT_EQ(frame.grab().toImage().pixelColor(60, 40), background);
    frame.SetImage(path);
    const QImage drawn = frame.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(1, 1), QColor(0, 128, 255));
    EXPECT_EQ(drawn.pixelColor(118, 78), QColor(0, 128, 255));
}

// The floating label's window is cut to its text: an empty label shows nothing.
TEST(SmallWidgetsTest, TransparentLabelMasksItsWindowToTheText)
{
    CTransparentLabel label;
    EXPECT_TRUE(label.windowFlags() & Qt::FramelessWindowHint);
    label.setText("Camera 01");
    label.resize(200, 30);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    const QRegion mask = label.mask();
    EXPECT_FALSE(mask.isEmpty());
    EXPECT_TRUE(mask.boundingRect().left() >= 35);
    EXPECT_FALSE(mask.contains(QPoint(199, 29)));

    CTransparentLabel empty;
    empty.resize(200, 30);
    empty.show();
    EXPECT_TRUE(empty.mask().isEmpty());
}

TEST(SmallWidgetsTest, DrawButtonShowsItsTextAndFrame)
{
    CDrawButton button;
    button.resize(100, 90);
    button.SetText("Search");
    QPixmap icon(16, 16);
    icon.fill(QColor(0, 200, 0));
    button.SetPixmap(icon);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(50, 24 + 8), QColor(0, 200, 0));
    bool dark = false;
    for (int y = 64; y < 84 && !dark; ++y)
        for (int x = 20; x < 80 && !dark; ++x)
            dark = image.pixelColor(x, y).lightness() < 60;
    EXPECT_TRUE(dark) << "text drawn below the icon";
}

} // namespace
