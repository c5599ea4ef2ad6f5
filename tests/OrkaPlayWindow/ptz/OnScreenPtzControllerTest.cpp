// The on-screen PTZ controller: the mouse on a 300 x 300 and a 400 x 300
// display as sector movements, nested zooms and 3D rectangles, its modes
// with the menu texts and the panel's 3D button, and the rectangle it draws.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>

#include <vector>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "OrkaPlayWindow/ptz/OnScreenPtzController.h"

using Ctl = COnScreenPtzController;

namespace {

// Holds a controller wired to a real menu and records what it emits, in order, in three vectors
// that the tests compare whole. It contains a QWidget, so a QApplication must exist before one is
// built.
struct Fixture
{
    explicit Fixture(const QRect& display)
    {
        menu = new CLiveViewMenuMgr(&window);
        menu->BuildMenu({6, 7});
        controller = new COnScreenPtzController(&window, menu);
        // Display and picture start out equal, so a press anywhere on the display is accepted
        // until a test narrows the picture rectangle.
        controller->SetDisplayRect(display);
        controller->SetPictureRect(display);
        // Connected after the rectangles are set, so anything emitted during that setup is not
        // recorded. The lambdas write through this, so the fixture has to stay where it was built.
        QObject::connect(controller, &Ctl::SignalOnScreenPtzCtrl,
                         [this](CPTZControlWnd::PtzControlType type, bool stop) {
                             moves.push_back({type, stop});
                         });
        QObject::connect(controller, &Ctl::SignalEZoomCtrl, [this](float l, float t, float r, float b) {
            zooms.push_back({l, t, r, b});
        });
        QObject::connect(controller, &Ctl::Signal3DPosition, [this](int a, int b, int c, int d) {
            frames.push_back({a, b, c, d});
        });
    }
    // The move is needed: the release point does not become the second corner, as the clamped 3D
    // case shows, so a press and release alone would give a single point.
    void Drag(QPoint from, QPoint to)
    {
        QCursor cursor;
        controller->OnMousePress(from, cursor);
        controller->OnMouseMove(to, cursor);
        controller->OnMouseRelease(to);
    }
    // The action is dereferenced without a check, so the type has to be one that the menu built in
    // the constructor contains.
    QString MenuText(CLiveViewMenuMgr::LiveViewActionType type) { return menu->GetAction(type)->text(); }

    QWidget window;
    CLiveViewMenuMgr* menu = nullptr;
    COnScreenPtzController* controller = nullptr;
    // Movement type as a plain int, then the stop flag, so that expectations can be written as
    // number pairs.
    std::vector<std::pair<int, bool>> moves;
    // Left, top, right and bottom as fractions of the full picture. Exact comparison works because
    // the expected values, such as 0.25 and 0.75, have exact float forms.
    std::vector<std::vector<float>> zooms;
    std::vector<std::vector<int>> frames;
};

} // namespace

// Replays each mouse script on a fresh controller and compares all three records, so a signal from
// the wrong mode fails the case as well as a wrong value. The stop is expected as type 10 whatever
// moved last: the sector edge case ends in 13 and still stops with 10.
TEST(OnScreenPtzControllerTest, GeometryOfTheThreeModes)
{
    using Move = std::pair<int, bool>;
    struct Case
    {
        const char* what;
        QRect display;
        int mode;
        std::vector<std::pair<const char*, QPoint>> mouse; // "press", "move", "release"
        std::vector<Move> moves;
        std::vector<std::vector<float>> zooms;
        std::vector<std::vector<int>> frames;
    };
    const QRect d300(0, 0, 300, 300);
    // Width and height differ, so mixed-up axes show: 100 / 400 and 75 / 300 both give 0.25, while
    // 100 / 300 would not.
    const QRect d400(0, 0, 400, 300);
    // A second zoom is relative to the view already shown: half of a view from 0.25 to 0.75 ends
    // at 0.25 + 0.5 * 0.5 = 0.5. The 3D values fit a 0 to 255 scale with the fraction cut off: 100
    // / 400 * 255 = 63.75 gives 63, and 300 / 400 * 255 = 191.25 gives 191.
    const std::vector<Case> cases = {
        {"up-left then up, released there",
         d300,
         Ctl::OnScreenModePtz,
         {{"press", {50, 50}}, {"move", {150, 50}}, {"release", {150, 50}}},
         {{17, false}, {10, false}, {10, true}},
         {},
         {}},
        {"the sector edges",
         d300,
         Ctl::OnScreenModePtz,
         {{"press", {100, 50}}, {"move", {99, 50}}, {"move", {201, 250}}, {"release", {201, 250}}},
         {{10, false}, {17, false}, {13, false}, {10, true}},
         {},
         {}},
        {"centre: auto pan and no stop",
         d300,
         Ctl::OnScreenModePtz,
         {{"press", {150, 150}}, {"release", {150, 150}}},
         {{9, false}},
         {},
         {}},
        {"a move without a press sends nothing", d300, Ctl::OnScreenModePtz, {{"move", {10, 10}}}, {}, {}, {}},
        {"zoom twice, nested",
         d400,
         Ctl::OnScreenModeEZoom,
         {{"press", {100, 75}},
          {"move", {300, 225}},
          {"release", {300, 225}},
          {"press", {0, 0}},
          {"move", {200, 150}},
          {"release", {200, 150}}},
         {},
         {{0.25f, 0.25f, 0.75f, 0.75f}, {0.25f, 0.25f, 0.5f, 0.5f}},
         {}},
        {"a drag up or left shows the whole picture",
         d400,
         Ctl::OnScreenModeEZoom,
         {{"press", {300, 225}}, {"move", {100, 75}}, {"release", {100, 75}}},
         {},
         {{1, 1, 0, 0}},
         {}},
        {"3D rectangle",
         d400,
         Ctl::OnScreenMode3D,
         {{"press", {100, 75}}, {"move", {300, 225}}, {"release", {300, 225}}},
         {},
         {},
         {{63, 63, 191, 191}}},
        {"3D click",
         d400,
         Ctl::OnScreenMode3D,
         {{"press", {200, 150}}, {"release", {200, 150}}},
         {},
         {},
         {{127, 127, 127, 127}}},
        {"3D from outside the display: clamped to its corner",
         d400,
         Ctl::OnScreenMode3D,
         {{"press", {-40, -40}}, {"release", {200, 150}}},
         {},
         {},
         {{0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        Fixture f(c.display);
        f.controller->SetMode(c.mode, true);
        // Drops whatever the mode switch itself sent, leaving only the effects of the mouse. The
        // 3D frames are not cleared, so a switch that sent one would fail the case.
        f.moves.clear();
        f.zooms.clear();
        for (const auto& step : c.mouse) {
            QCursor cursor;
            const std::string kind = step.first;
            // Any word other than press or move is played as a release, so a misspelt step would
            // not be reported.
            if (kind == "press")
                f.controller->OnMousePress(step.second, cursor);
            else if (kind == "move")
                f.controller->OnMouseMove(step.second, cursor);
            else
                f.controller->OnMouseRelease(step.second);
        }
        EXPECT_EQ(f.moves, c.moves) << c.what;
        EXPECT_EQ(f.zooms, c.zooms) << c.what;
        EXPECT_EQ(f.frames, c.frames) << c.what;
    }

    // A press outside the picture rectangle is refused, and its release then
    // does nothing: no whole picture, no rectangle (0, 0, 0, 0).
    Fixture f(d400);
    // The point (10, 10) is still on the display but now outside the picture. In the clamped 3D
    // case the corner (0, 0) lay inside the picture, so that press counted.
    f.controller->SetPictureRect(QRect(50, 50, 300, 200));
    QCursor cursor;
    for (int mode : {Ctl::OnScreenMode3D, Ctl::OnScreenModeEZoom}) {
        f.controller->SetMode(mode, true);
        f.zooms.clear();
        EXPECT_FALSE(f.controller->OnMousePress(QPoint(10, 10), cursor));
        EXPECT_TRUE(f.controller->OnMouseRelease(QPoint(200, 200)));
        EXPECT_TRUE(f.zooms.empty());
        EXPECT_TRUE(f.frames.empty());
    }
    // A tiny drag on a zoomed picture keeps at least 4 x 4.
    f.Drag({100, 75}, {300, 225});
    // The first drag halves the view to 200 x 150, so these 2 pixels cover only about 1 unit of
    // the display and the minimum size takes over.
    f.Drag({100, 100}, {102, 102});
    EXPECT_EQ(f.controller->GetZoomRect().size(), QSize(4, 4));
}

// Walks one controller through a chain of modes, so each step depends on the mode left by the one
// before. Menu texts, signals and the panel's state are checked after the switches.
TEST(OnScreenPtzControllerTest, ModesExcludeEachOtherAndUndoWhatTheyShowed)
{
    Fixture f(QRect(0, 0, 400, 300));
    CPTZControlWnd panel;
    f.controller->SetPTZControlWnd(&panel);
    // Has to exist before the first mode change, because the count further down covers all of
    // them.
    QSignalSpy restored(f.controller, &Ctl::SignalRestoreMouseCursor);
    EXPECT_EQ(f.MenuText(CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ), "Open Window PTZ Control");

    f.controller->SetMode(Ctl::OnScreenModePtz, true);
    EXPECT_EQ(f.MenuText(CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ), "Close Window PTZ Control");
    f.controller->SetMode(Ctl::OnScreenModePtz, true); // again: nothing
    EXPECT_TRUE(f.moves.empty());
    f.controller->SetMode(Ctl::OnScreenModeEZoom, true);
    // The whole record is compared, so this also proves that entering PTZ sent nothing. The stop
    // comes although no button was ever pressed.
    EXPECT_EQ(f.moves, (std::vector<std::pair<int, bool>>{{10, true}})); // leaving PTZ stops
    EXPECT_EQ(f.MenuText(CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ), "Open Window PTZ Control");
    EXPECT_EQ(f.MenuText(CLiveViewMenuMgr::LIVEVIEW_ACTION_ZOOM), "Close Zoom");
    // Leaves a zoomed picture behind, so that switching the mode off has something to undo.
    f.Drag({100, 75}, {300, 225});
    f.controller->SetMode(Ctl::OnScreenModeEZoom, false);
    EXPECT_EQ(f.zooms.back(), (std::vector<float>{1, 1, 0, 0}));
    EXPECT_EQ(f.controller->GetZoomRect(), QRect(0, 0, 400, 300));
    EXPECT_EQ(f.controller->GetMode(), Ctl::OnScreenModeNone);
    // Matches the two modes left so far: PTZ when zoom replaced it, then zoom itself.
    EXPECT_EQ(restored.count(), 2);

    // The panel's 3D button and the controller's 3D mode follow each other.
    f.controller->On3DPositionChange(true);
    EXPECT_EQ(f.controller->GetMode(), Ctl::OnScreenMode3D);
    EXPECT_TRUE(panel.Is3DMode());
    // The other direction of the link: the mode change comes from the controller and the panel's
    // button has to follow.
    f.controller->SetMode(Ctl::OnScreenModePtz, true);
    EXPECT_FALSE(panel.Is3DMode());
    // The signal is emitted by hand, so the controller must react to it alone, without the panel
    // really closing.
    emit panel.SignalPTZWndClosed(); // closing the panel ends PTZ and 3D, not zoom
    EXPECT_EQ(f.controller->GetMode(), Ctl::OnScreenModeNone);
    f.controller->SetMode(Ctl::OnScreenModeEZoom, true);
    emit panel.SignalPTZWndClosed();
    EXPECT_EQ(f.controller->GetMode(), Ctl::OnScreenModeEZoom);
    // Switching 3D off must end only the 3D mode; another active mode stays.
    f.controller->On3DPositionChange(false);
    EXPECT_EQ(f.controller->GetMode(), Ctl::OnScreenModeEZoom);
    // The panel was declared after the fixture and is therefore destroyed first, so the controller
    // has to let go of it while it still exists.
    f.controller->SetPTZControlWnd(nullptr);
}

// Draws into an image in memory and reads single pixels back, so no window has to be shown.
TEST(OnScreenPtzControllerTest, TheDraggedRectangleIsDrawnWithItsTwoPens)
{
    Fixture f(QRect(0, 0, 100, 100));
    f.controller->SetMode(Ctl::OnScreenMode3D, true);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    QCursor cursor;
    f.controller->OnMousePress(QPoint(10, 10), cursor);
    {
        QPainter painter(&image);
        f.controller->DrawSelection(&painter); // the corners are one point: nothing
    }
    EXPECT_EQ(image.pixel(10, 10), QColor(Qt::black).rgb());
    f.controller->OnMouseMove(QPoint(60, 50), cursor);
    {
        QPainter painter(&image);
        f.controller->DrawSelection(&painter);
    }
    // The first corner (10, 10) owns the lines x = 10 and y = 10, the second (60, 50) owns x = 60
    // and y = 50. The samples lie mid-line, away from the corners where the two colours meet.
    EXPECT_EQ(image.pixel(10, 30), QColor(172, 168, 168).rgb()); // first corner's lines
    EXPECT_EQ(image.pixel(30, 10), QColor(172, 168, 168).rgb());
    EXPECT_EQ(image.pixel(60, 30), QColor(169, 172, 172).rgb()); // second corner's lines
    EXPECT_EQ(image.pixel(30, 50), QColor(169, 172, 172).rgb());
    // A point inside the rectangle stays black: only the outline is drawn, with no fill.
    EXPECT_EQ(image.pixel(30, 30), QColor(Qt::black).rgb());
    f.controller->OnMouseRelease(QPoint(60, 50));
    EXPECT_FALSE(f.controller->IsDrawing());
}
