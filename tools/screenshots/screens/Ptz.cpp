// PTZ: the panel bound to a demo camera on each of its tabs, in its own
// dialog, the preset name and patrol point dialogs as the panel opens them,
// and the live picture before and after a pad button was held.
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "screens/LiveWindow.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <functional>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "OrkaPlayWindow/ptz/PTZControlDialog.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "VexNetSDK/VexMedia.h"

using OrkaScreens::CControllerSession;
using OrkaScreens::CLiveWindow;
using OrkaScreens::DemoCamera;

namespace {

// Looks the channel up in the public controller by the demo installation's camera ID. The callers
// here construct a CControllerSession first, and the returned pointer is used only while that
// session is in scope.
orka6300::ICamera* Camera(int channelNo)
{
    return CPublicClientController::Instance()->GetICameraByID(DemoCamera(channelNo));
}

QLabel* Shot(const QPixmap& pixmap)
{
    // The label has no parent, so ownership passes to whoever receives it from the screen.
    auto* label = new QLabel;
    label->setPixmap(pixmap);
    // A pixmap's size counts device pixels while a widget's counts logical ones. At a ratio of 2,
    // a 400 x 200 pixmap gets a 200 x 100 label and is shown unscaled.
    label->setFixedSize(pixmap.size() / pixmap.devicePixelRatio());
    return label;
}

// The first camera's presets 1 to 3 named through the panel and patrol 1 of
// three points on the device.
void Prepare(CPTZControlWnd* panel)
{
    // The camera is read back from the panel, so SetCamera must have run with a real camera before
    // this.
    orka6300::ICamera* camera = panel->GetCamera();
    auto* presets = panel->findChild<OrkaGUIToolkit::CTableWidget*>("m_pTreeViewPreset");
    const char* names[] = {"Entrance", "Gate", "Car park"};
    for (int i = 0; i < 3; ++i) {
        // OnSavePresetData is given no row number, so the row has to be made current before each
        // call.
        presets->setCurrentCell(i, 0);
        panel->OnSavePresetData(QString::fromLatin1(names[i]), QPoint());
    }
    // Puts the selection back on the second row, "Gate"; the loop would otherwise leave it on the
    // third.
    presets->setCurrentCell(1, 0);
    const int login = camera->GetLoginID();
    const int channel = camera->GetChannelNo();
    // Each row is one patrol point, sent as three calls of one value each. For i = 1, point 2 of
    // patrol 1 gets 2 through command 30, 5 through 31 and 30 through 32. Point numbers start at
    // 1, hence i + 1.
    const int points[][3] = {{1, 10, 20}, {2, 5, 30}, {3, 15, 10}};
    for (int i = 0; i < 3; ++i) {
        VEX_PtzPatrol(login, channel, 30, 1, i + 1, points[i][0]);
        VEX_PtzPatrol(login, channel, 31, 1, i + 1, points[i][1]);
        VEX_PtzPatrol(login, channel, 32, 1, i + 1, points[i][2]);
    }
}

// Must be declared after the session in a screen. Locals are destroyed in reverse order, so the
// panel then lets go of its camera while the session still exists.
struct CDemoPanel
{
    CDemoPanel()
    {
        panel.setGeometry(200, 160, 202, 413);
        panel.show();
        panel.SetCamera(Camera(1));
        panel.SetControlEnabled(true);
        // Comes after SetCamera because Prepare takes the camera from the panel.
        Prepare(&panel);
        OrkaGUIToolkit::qWait(200);
    }
    void SetTab(int index)
    {
        // The tab widget is found by class and object name, so this string has to match the name
        // the panel gives it.
        panel.findChild<QTabWidget*>("m_pTabWidget")->setCurrentIndex(index);
        OrkaGUIToolkit::qWait(200);
    }
    // The body runs before the panel member is destroyed, so the panel is still whole when its
    // camera is taken away.
    ~CDemoPanel() { panel.SetCamera(nullptr); }

    CPTZControlWnd panel;
};

// The picture of the first modal dialog that opens while `open` runs, then closed.
QPixmap ModalShot(const std::function<void()>& open, const std::function<void(QDialog*)>& fill)
{
    // A modal dialog keeps `open` from returning, so the work is done by a timer that fires inside
    // the dialog's own event loop. The locals captured by reference stay alive because this
    // function is still waiting in `open`. If no dialog appears, the returned pixmap is null.
    QPixmap pixmap;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Not up yet: the timer keeps running and looks again 20 ms later.
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // Stopped before the wait below, during which another tick could enter this handler a
        // second time for the same dialog.
        timer.stop();
        fill(dialog);
        OrkaGUIToolkit::qWait(300);
        pixmap = dialog->grab();
        // Ends the dialog's modal loop, which lets `open` return.
        dialog->reject();
    });
    timer.start();
    open();
    return pixmap;
}

} // namespace

ORKA_SCREEN("ptz-panel-preset")
{
    CControllerSession session(nullptr);
    CDemoPanel demo;
    demo.SetTab(0);
    return Shot(demo.panel.grab());
}

ORKA_SCREEN("ptz-panel-pattern")
{
    CControllerSession session(nullptr);
    CDemoPanel demo;
    demo.SetTab(1);
    // Recording: only "Stop Recording Pattern" is enabled; the light blinks.
    demo.panel.findChild<QAbstractButton*>("m_pBtnPatternStart")->click();
    demo.panel.findChild<QAbstractButton*>("m_pBtnLight")->click();
    OrkaGUIToolkit::qWait(200);
    // Taken before the two clicks below, which end the recording and switch the light back.
    QPixmap pixmap = demo.panel.grab();
    demo.panel.findChild<QAbstractButton*>("m_pBtnPatternEnd")->click();
    demo.panel.findChild<QAbstractButton*>("m_pBtnLight")->click();
    return Shot(pixmap);
}

ORKA_SCREEN("ptz-panel-patrol")
{
    CControllerSession session(nullptr);
    CDemoPanel demo;
    demo.SetTab(2);
    return Shot(demo.panel.grab());
}

ORKA_SCREEN("ptz-dialog")
{
    CControllerSession session(nullptr);
    CPTZControlDialog dialog;
    dialog.move(200, 160);
    dialog.show();
    dialog.GetPTZControlWnd()->SetCamera(Camera(2));
    dialog.GetPTZControlWnd()->SetControlEnabled(true);
    OrkaGUIToolkit::qWait(300);
    QPixmap pixmap = dialog.grab();
    // Done by hand here, as CDemoPanel's destructor does it for the other screens: the dialog and
    // the session are destroyed only after the camera is released.
    dialog.GetPTZControlWnd()->SetCamera(nullptr);
    return Shot(pixmap);
}

ORKA_SCREEN("ptz-preset-name")
{
    CControllerSession session(nullptr);
    CDemoPanel demo;
    const QPixmap pixmap = ModalShot(
        [&] { demo.panel.findChild<QAbstractButton*>("m_pBtnPresetEdit")->click(); },
        [](QDialog* dialog) { dialog->findChild<QLineEdit*>("m_pEditName")->setText(QStringLiteral("North gate")); });
    return Shot(pixmap);
}

ORKA_SCREEN("ptz-patrol-point")
{
    CControllerSession session(nullptr);
    CDemoPanel demo;
    demo.SetTab(2);
    auto* table = demo.panel.findChild<OrkaGUIToolkit::CTableWidget*>("m_pTreeViewPatrol");
    const QPixmap pixmap = ModalShot(
        [&] {
            // The rectangle is in viewport coordinates, so the events go to the viewport and not
            // to the table. The cell is the last row's first: with four rows, row 3.
            const QRect cell = table->visualRect(table->model()->index(table->rowCount() - 1, 0));
            QMouseEvent press(QEvent::MouseButtonPress, cell.center(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, cell.center(), Qt::LeftButton, Qt::LeftButton,
                                Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &press);
            // sendEvent delivers at once, so a dialog opened by the click runs inside this call,
            // as ModalShot needs.
            QApplication::sendEvent(table->viewport(), &release);
        },
        [](QDialog* dialog) {
            // Index 1 is the second entry. The spin boxes clamp what they are given, so 8 and 25
            // show as such only if within their ranges.
            dialog->findChild<QComboBox*>("m_pComboPreset")->setCurrentIndex(1);
            dialog->findChild<QSpinBox*>("m_pEditTime")->setValue(8);
            dialog->findChild<QSpinBox*>("m_pEditSpeed")->setValue(25);
        });
    return Shot(pixmap);
}

// The live picture, then the same after the pad's right button was held for
// two seconds, with the panel beside them.
ORKA_SCREEN("ptz-live-move")
{
    CControllerSession session(nullptr);
    CLiveWindow live(1);
    CDemoPanel demo;
    const QPixmap before = live.window.grab();
    QWidget* right = demo.panel.findChild<QWidget*>("m_pBtnRight");
    const QPoint centre = right->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(right, &press);
    // The button stays pressed while events go on being handled, so the picture can move.
    OrkaGUIToolkit::qWait(2000);
    // For a release, Qt passes the button that went up and the buttons still down, hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(right, &release);
    OrkaGUIToolkit::qWait(400);
    const QPixmap after = live.window.grab();
    const QPixmap panel = demo.panel.grab();
    // The 16 is two gaps of 8. Widths of 640, 640 and 202 make a sheet of 1498, with the pictures
    // at 0, 648 and 1296.
    const QSize size(before.width() + after.width() + panel.width() + 16, std::max(before.height(), panel.height()));
    QPixmap sheet(size);
    sheet.fill(QColor(40, 44, 52));
    QPainter painter(&sheet);
    painter.drawPixmap(0, 0, before);
    painter.drawPixmap(before.width() + 8, 0, after);
    painter.drawPixmap(before.width() + after.width() + 16, 0, panel);
    // Painting has to be finished before the sheet is copied into the label.
    painter.end();
    return Shot(sheet);
}
