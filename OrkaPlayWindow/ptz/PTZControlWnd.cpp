/*
 * Turns clicks, held buttons, arrow keys and outside calls into camera commands, and keeps the
 * look of every panel on the same camera equal. Mouse events reach ControlMotion through the event
 * filter, while keys and outside callers go through ExecuteControl and ExecuteCommand. The helper
 * sends the command, and in most paths the stored state changes only once it has been accepted.
 * Auto pan, light and wiper changes then go out through the registry, which calls back into
 * OnCameraStateChanged, also on the panel that made the change. SetCamera must bind a camera
 * first, because most handlers do nothing without one.
 */
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "Base/QtMetaType.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <cstring>

#include "OrkaGUIToolkit/Widgets.h"
#include "OrkaPlayWindow/ptz/PTZCommandHelper.h"
#include "UiDataController/KeyHolds.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "pictures/Button.h"
#include "pictures/PTZ.h"
#include "ui_PTZAddPatrolPath.h"
#include "ui_PTZControlWnd.h"

using namespace OrkaPlayWindow;

namespace {

const char kPtzImages[] = ":/Orka6300/PTZ/Images/Public/Component/PTZ/";
const char kButtonImages[] = ":/Orka6300/Button/Images/Public/Control/Button/";

QIcon PtzIcon(const char* name) { return QIcon(QString::fromLatin1(kPtzImages) + QLatin1String(name)); }

// The look of a function that is on. It has no hover rule, so the button does not change under the
// mouse.
QString ActiveLook()
{
    return QStringLiteral("QPushButton{border-image:url(%1ButtonHover.png);}").arg(QLatin1String(kButtonImages));
}

QString IdleLook()
{
    // The one arg() call fills both %1 markers, since Qt replaces every occurrence of the
    // lowest-numbered marker.
    return QStringLiteral(
               "QPushButton{border-image:url(%1Button.png);}QPushButton:hover{border-image:url(%1ButtonHover.png);}")
        .arg(QLatin1String(kButtonImages));
}

} // namespace

CPTZControlWnd::CPTZControlWnd(QWidget* parent)
    : QFrame(parent), m_pUi(new Ui::CPTZControlClass), m_pPatrolPointUi(new Ui::CPTZAddPatrolPath)
{
    Base::RegisterMetaType<CPTZControlWnd::PtzControlType>("CPTZControlWnd::PtzControlType");
    m_pUi->setupUi(this);
    m_pLightTimer = new QTimer(this);
    m_pHeldKeys = new UiDataController::CKeyHolds(this);
    m_pLightTimer->setObjectName(QStringLiteral("m_pLightTimer"));
    m_pWiperTimer = new QTimer(this);
    m_pWiperTimer->setObjectName(QStringLiteral("m_pWiperTimer"));
    InitTables();
    m_pPtzHelper = new CPTZCommandHelper(parent);
    InitToolTips();

    connect(this, &CPTZControlWnd::UpdateBtnsStateSig, this, &CPTZControlWnd::OnUpdateBtnsState);
    connect(this, &CPTZControlWnd::UpdateTableSig, this, &CPTZControlWnd::OnUpdateTable);
    connect(this, &CPTZControlWnd::SetDefaultTableSig, this, &CPTZControlWnd::OnSetTablesDefault);
    // Closing the panel reuses the 3D button's handler: ClosePanel emits this only while 3D mode
    // is on, so the toggle can only switch it off.
    connect(this, &CPTZControlWnd::SignalPTZWndClosed, this, &CPTZControlWnd::OnClickBtn3D);
    connect(m_pUi->m_pTabWidget, &QTabWidget::currentChanged, this, &CPTZControlWnd::OnTabChanged);
    connect(m_pUi->m_pBtnKeyFocus, &QPushButton::clicked, this, &CPTZControlWnd::ClickBtnOneKeyFocus);
    connect(m_pUi->m_pBtnResetPos, &QPushButton::clicked, this, &CPTZControlWnd::ClickBtnResetPosition);
    connect(m_pUi->m_pBtnPresetEdit, &QToolButton::clicked, this, &CPTZControlWnd::OnClickBtnPresetEdit);
    connect(m_pUi->m_pBtnPresetRemove, &QToolButton::clicked, this, &CPTZControlWnd::OnClickBtnPresetRemove);
    connect(m_pUi->m_pBtnPresetRun, &QToolButton::clicked, this, &CPTZControlWnd::OnClickBtnPresetRun);
    connect(m_pUi->m_pBtnPatternStart, &QToolButton::clicked, this, &CPTZControlWnd::OnClickBtnPatternStart);
    connect(m_pUi->m_pBtnPatternEnd, &QToolButton::clicked, this, &CPTZControlWnd::OnClickBtnPatternEnd);
    connect(m_pUi->m_pBtnPatternRun, &QToolButton::clicked, this, &CPTZControlWnd::OnClickBtnPatternRun);
    connect(m_pUi->m_pBtnPatternStop, &QToolButton::clicked, this, &CPTZControlWnd::OnStopRunPattern);
    connect(m_pUi->m_pBtnPatrolRun, &QToolButton::clicked, this, &CPTZControlWnd::OnClickBtnPatrolRun);
    connect(m_pUi->m_pBtnPatrolStop, &QToolButton::clicked, this, &CPTZControlWnd::OnClickBtnPatrolStop);
    connect(m_pUi->m_pTreeViewPatrol, &OrkaGUIToolkit::CTableWidget::SignalClicked, this,
            &CPTZControlWnd::OnPatrolTableClicked);
    connect(m_pUi->m_pTreeViewPatrol, &QAbstractItemView::doubleClicked, this, &CPTZControlWnd::OnDoubleClickedPatrol);
    connect(m_pUi->m_pBtnPatrolEdit, &QToolButton::clicked, this, &CPTZControlWnd::OnClickBtnPatrolEdit);
    connect(m_pUi->m_pComboPatrol, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CPTZControlWnd::OnChangePatrolRoute);
    connect(m_pUi->m_pBtnMiddle, &QPushButton::clicked, this, &CPTZControlWnd::OnAutoTurn);
    connect(m_pUi->m_pBtn3D, &QPushButton::clicked, this, &CPTZControlWnd::OnClickBtn3D);
    connect(m_pUi->m_pBtnLight, &QPushButton::clicked, this, &CPTZControlWnd::OnClickBtnLight);
    connect(m_pUi->m_pBtnWiper, &QPushButton::clicked, this, &CPTZControlWnd::OnClickBtnWiper);
    connect(m_pLightTimer, &QTimer::timeout, this, &CPTZControlWnd::OnUpdateLightIcon);
    connect(m_pWiperTimer, &QTimer::timeout, this, &CPTZControlWnd::OnUpdateWiperIcon);
    connect(m_pUi->m_pTreeViewPreset, &QAbstractItemView::doubleClicked, this, &CPTZControlWnd::OnDoubleClickedPreset);

    // These buttons act for as long as they are held, so they need press and release separately
    // instead of clicked. The list must match the table in ButtonToCommand: a button missing here
    // never reaches the filter, and one missing there gives -1 and sends nothing.
    for (QWidget* button :
         {static_cast<QWidget*>(m_pUi->m_pBtnLeftUp), static_cast<QWidget*>(m_pUi->m_pBtnUp),
          static_cast<QWidget*>(m_pUi->m_pBtnRightUp), static_cast<QWidget*>(m_pUi->m_pBtnLeft),
          static_cast<QWidget*>(m_pUi->m_pBtnRight), static_cast<QWidget*>(m_pUi->m_pBtnLeftDown),
          static_cast<QWidget*>(m_pUi->m_pBtnDown), static_cast<QWidget*>(m_pUi->m_pBtnRightDown),
          static_cast<QWidget*>(m_pUi->m_pBtnFocusDistanceAdd), static_cast<QWidget*>(m_pUi->m_pBtnFocusDistanceSub),
          static_cast<QWidget*>(m_pUi->m_pBtnFocusPointAdd), static_cast<QWidget*>(m_pUi->m_pBtnFocusPointSub),
          static_cast<QWidget*>(m_pUi->m_pBtnApertureAdd), static_cast<QWidget*>(m_pUi->m_pBtnApertureSub)})
        button->installEventFilter(this);
    // A held key's move ends by its stop, with or without the right now.
    connect(m_pHeldKeys, &UiDataController::CKeyHolds::SignalEnded, this,
            [this](int type) { ExecuteControl(PtzControlType(type), true, -1, -1); });
    // The release of a key held while the focus left the panel never comes here.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, m_pHeldKeys, [this](QWidget*, QWidget* now) {
        // Qt passes null when the application itself loses the focus. Moving between the panel's
        // own children keeps the held moves going.
        if (now == nullptr || (now != this && !isAncestorOf(now)))
            m_pHeldKeys->EndAll();
    });
    // Comes last because it reads the helper's state and may start or stop the blink timers, so
    // all of them must exist by now.
    OnUpdateBtnsState();
}

CPTZControlWnd::~CPTZControlWnd()
{
    disconnect(m_focusWatch);
    // Each hold that ends here sends a stop through ExecuteControl, which uses the helper and
    // reads the speed slider. It therefore has to run before the helper and the form are deleted.
    m_pHeldKeys->EndAll();
    // A panel destroyed while bound leaves no entry behind.
    GetPTZControlWndRegistry()->Unregister(this);
    m_pLightTimer->stop();
    m_pWiperTimer->stop();
    // The helper and the two forms are deleted by hand. The timers and the key holds are children
    // of this widget, so Qt deletes them after this body has run.
    delete m_pPtzHelper;
    delete m_pPatrolPointUi;
    delete m_pUi;
}

// Binding

bool CPTZControlWnd::SetCamera(orka6300::ICamera* camera)
{
    // A move the keys started stops on its own camera.
    if (camera != m_pPtzHelper->GetCamera())
        m_pHeldKeys->EndAll();
    // An invalid camera, null included, always runs the full unbinding below, even when nothing
    // was bound. A valid camera that is already bound returns early and keeps its tab and tables.
    // Binding a valid camera does not enable the content by itself; that takes a call to
    // SetControlEnabled.
    const bool valid = CPTZCommandHelper::IsValidCamera(camera);
    if (!valid)
        SetControlEnabled(false);
    else if (camera == m_pPtzHelper->GetCamera())
        return true;
    // If this changes the tab, OnTabChanged runs at once, while the helper still holds the
    // previous camera.
    m_pUi->m_pTabWidget->setCurrentIndex(0);
    m_pPtzHelper->SetCamera(camera);
    CPTZControlWndRegistry* registry = GetPTZControlWndRegistry();
    // The registry keeps the camera's id from the moment of registration, so the old entry has to
    // go before the panel is entered for the new camera. An unbound panel stays out and gets no
    // notifications.
    registry->Unregister(this);
    if (valid) {
        registry->Register(this);
        emit UpdateTableSig();
    } else {
        emit SetDefaultTableSig();
    }
    // Emitted after the helper has its new camera, since the slot redraws the buttons from that
    // camera's state.
    emit UpdateBtnsStateSig();
    return true;
}

orka6300::ICamera* CPTZControlWnd::GetCamera() const { return m_pPtzHelper->GetCamera(); }

bool CPTZControlWnd::IsBound() const { return m_pPtzHelper->HasCamera(); }

void CPTZControlWnd::SetControlEnabled(bool enabled)
{
    // Disabled content always shows the first tab, and enabling it again does not bring the
    // earlier tab back.
    if (!enabled)
        m_pUi->m_pTabWidget->setCurrentIndex(0);
    m_pUi->m_pContentFrame->setEnabled(enabled);
}

bool CPTZControlWnd::IsControlEnabled() const { return m_pUi->m_pContentFrame->isEnabled(); }

// Changes only the flag and the button's look. It emits nothing, so a caller can set the mode
// without getting SignalOpen3DPos back.
void CPTZControlWnd::Set3DMode(bool on)
{
    m_b3DPosition = on;
    Update3DLook();
}

void CPTZControlWnd::Show3DButton(bool show) { m_pUi->m_pBtn3D->setVisible(show); }

int CPTZControlWnd::Speed() const { return m_pUi->m_pSliderSpeed->value(); }

void CPTZControlWnd::StepSpeed(bool up)
{
    QSlider* slider = m_pUi->m_pSliderSpeed;
    // Clamped at both ends: on a slider that ends at 7, a step up from 7 gives 8 and is cut back
    // to 7.
    slider->setValue(qBound(slider->minimum(), slider->value() + (up ? 1 : -1), slider->maximum()));
}

// Motion and the function buttons

int CPTZControlWnd::ButtonToCommand(QObject* object) const
{
    // A null object, one that is not a widget and a disabled button all give -1, which the event
    // filter treats as nothing to send.
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || !widget->isEnabled())
        return -1;
    const Ui::CPTZControlClass& ui = *m_pUi;
    const std::pair<QWidget*, int> table[] = {
        {ui.m_pBtnLeftUp, Ptz::CodeUpLeft},
        {ui.m_pBtnUp, Ptz::CodeUp},
        {ui.m_pBtnRightUp, Ptz::CodeUpRight},
        {ui.m_pBtnLeft, Ptz::CodeLeft},
        {ui.m_pBtnRight, Ptz::CodeRight},
        {ui.m_pBtnLeftDown, Ptz::CodeDownLeft},
        {ui.m_pBtnDown, Ptz::CodeDown},
        {ui.m_pBtnRightDown, Ptz::CodeDownRight},
        {ui.m_pBtnFocusDistanceAdd, Ptz::CodeZoomIn},
        {ui.m_pBtnFocusDistanceSub, Ptz::CodeZoomOut},
        {ui.m_pBtnFocusPointAdd, Ptz::CodeFocusNear},
        {ui.m_pBtnFocusPointSub, Ptz::CodeFocusFar},
        {ui.m_pBtnApertureAdd, Ptz::CodeIrisOpen},
        {ui.m_pBtnApertureSub, Ptz::CodeIrisClose},
    };
    for (const auto& entry : table)
        if (entry.first == widget)
            return entry.second;
    return -1;
}

bool CPTZControlWnd::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    // The type is tested before the cast, because only mouse events may be read as QMouseEvent.
    // Other mouse buttons and an unbound panel send nothing.
    if ((press || event->type() == QEvent::MouseButtonRelease) && IsBound() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const int code = ButtonToCommand(watched);
        if (code > 0)
            ControlMotion(code, !press, Speed());
    }
    // The event is passed on even when it has moved the camera, so the button still draws itself
    // pressed and released.
    return QFrame::eventFilter(watched, event);
}

// Starts or stops one movement and returns false for any code that is not a motion. The helper's
// second argument is 0 to start and 1 to stop, the same convention the toggles use.
bool CPTZControlWnd::ControlMotion(int code, bool stop, int speed)
{
    if (!Ptz::IsMotionCode(code))
        return false;
    if (stop)
        return m_pPtzHelper->Control(code, 1, speed);
    // A negative speed means the slider's value. This is tested only on the start path; a stop
    // passes its speed through as given.
    if (speed < 0)
        speed = Speed();
    if (!m_pPtzHelper->Control(code, 0, speed))
        return false;
    // Runs only after the device has accepted the move. A refused move leaves auto pan and a
    // running pattern marked as they were.
    StopRunningActions(true, true);
    return true;
}

bool CPTZControlWnd::ExecuteControl(PtzControlType type, bool stop, int param, int speed)
{
    if (type == PtzNone)
        return false;
    const int code = Ptz::CommandCode(type);
    if (code < 0)
        return false;
    // Types numbered up to PtzUpLeft lose the caller's param and get -1. The test depends on the
    // numeric order of the control values, so renumbering them changes which types pass param on.
    if (type <= PtzUpLeft)
        return ExecuteCommand(code, stop, -1, speed);
    return ExecuteCommand(code, stop, param, speed);
}

bool CPTZControlWnd::ExecuteCommand(int code, bool stop, int number, int speed)
{
    // Zero and negative speeds both become the slider's value here, so the -1 from the key
    // handlers means the current speed.
    if (Ptz::IsMotionCode(code))
        return ControlMotion(code, stop, speed > 0 ? speed : Speed());
    // None of these cases looks at stop: every call for auto pan, light or wiper flips the present
    // state, whichever way the caller set it. The number is used only by the preset and patrol
    // cases.
    switch (code) {
    case Ptz::CodeAutoPan:
        return ToggleAutoPan();
    case Ptz::CodeLight:
        return ToggleLight();
    case Ptz::CodeWiper:
        return ToggleWiper();
    case Ptz::CodeGotoPreset:
        return CallPreset(number);
    case Ptz::CodePatrolRun:
        // Cleared before the patrol is sent, so the auto pan and pattern marks go even if the
        // device then refuses the patrol.
        StopRunningActions(true, true);
        return m_pPtzHelper->Cruise(Ptz::CodePatrolRun, number, 0, 0);
    case Ptz::CodePatternRun:
        return RunPattern();
    default:
        return false;
    }
}

bool CPTZControlWnd::ToggleAutoPan()
{
    // The stored state decides the direction: 1 is sent to end a running auto pan, 0 to begin one.
    // A refusal returns before the state or any panel changes.
    if (m_pPtzHelper->IsAutoPan()) {
        if (!m_pPtzHelper->Control(Ptz::CodeAutoPan, 1, Speed()))
            return false;
        m_pPtzHelper->SetAutoPan(false, Speed());
        NotifyPanels(StateAutoPan, -1);
        return true;
    }
    if (!m_pPtzHelper->Control(Ptz::CodeAutoPan, 0, Speed()))
        return false;
    m_pPtzHelper->SetAutoPan(true, Speed());
    NotifyPanels(StateAutoPan, -1);
    // Only the pattern is cleared. Passing true for auto pan would at once undo the state set two
    // steps above.
    StopRunningActions(false, true);
    return true;
}

bool CPTZControlWnd::ToggleLight()
{
    // With the light off, on is false, so 0 is sent, the state becomes true and the panels start
    // blinking. The next call sends 1 and reverses that.
    const bool on = m_pPtzHelper->IsLightOn();
    if (!m_pPtzHelper->Control(Ptz::CodeLight, on ? 1 : 0, Speed()))
        return false;
    m_pPtzHelper->SetLightOn(!on);
    NotifyPanels(StateLight, -1);
    return true;
}

bool CPTZControlWnd::ToggleWiper()
{
    const bool on = m_pPtzHelper->IsWiperOn();
    if (!m_pPtzHelper->Control(Ptz::CodeWiper, on ? 1 : 0, Speed()))
        return false;
    m_pPtzHelper->SetWiperOn(!on);
    NotifyPanels(StateWiper, -1);
    return true;
}

// Corrects the stored state and the buttons only; it sends nothing to the device. Callers choose
// which of the two their own command has replaced.
void CPTZControlWnd::StopRunningActions(bool autoPan, bool pattern)
{
    if (!IsBound())
        return;
    if (autoPan && m_pPtzHelper->IsAutoPan()) {
        // The new command has already ended the device's auto pan.
        m_pPtzHelper->SetAutoPan(false, Speed());
        NotifyPanels(StateAutoPan, -1);
    }
    if (pattern && m_pPtzHelper->IsPatternRunning()) {
        m_pPtzHelper->SetPatternRunning(false);
        UpdatePatternButtons();
    }
}

void CPTZControlWnd::NotifyPanels(int kind, int value)
{
    GetPTZControlWndRegistry()->NotifyCameraPanels(this, kind, value);
}

void CPTZControlWnd::ClickBtnOneKeyFocus()
{
    if (IsBound())
        m_pPtzHelper->FocusOnePush();
}

void CPTZControlWnd::ClickBtnResetPosition()
{
    if (IsBound())
        m_pPtzHelper->ResetLens();
}

void CPTZControlWnd::OnAutoTurn()
{
    if (IsBound())
        ToggleAutoPan();
}

void CPTZControlWnd::OnClickBtnLight()
{
    if (IsBound())
        ToggleLight();
}

void CPTZControlWnd::OnClickBtnWiper()
{
    if (IsBound())
        ToggleWiper();
}

void CPTZControlWnd::OnClickBtn3D()
{
    // This guard is why ClosePanel must emit its signal while the camera is still bound.
    if (!IsBound())
        return;
    // The flag is flipped first, so the signal carries the new mode.
    Set3DMode(!m_b3DPosition);
    emit SignalOpen3DPos(m_b3DPosition);
}

bool CPTZControlWnd::Position3D(int xTop, int yTop, int xBottom, int yBottom)
{
    StopRunningActions(true, true);
    VEX_POINT_FRAME frame;
    // Zeroes the whole structure, so fields not set below do not carry stack garbage to the
    // helper.
    std::memset(&frame, 0, sizeof(frame));
    frame.xTop = xTop;
    frame.yTop = yTop;
    frame.xBottom = xBottom;
    frame.yBottom = yBottom;
    return m_pPtzHelper->SelZoomIn(&frame);
}

bool CPTZControlWnd::ClosePanel()
{
    // 3D mode has to end before SetCamera(nullptr): once the panel is unbound, OnClickBtn3D
    // returns early and SignalOpen3DPos(false) would never be sent.
    if (m_b3DPosition)
        emit SignalPTZWndClosed();
    SetCamera(nullptr);
    return true;
}

// Keys: the arrows move the camera while the panel's content is enabled. A
// key held down repeats its press (and, on X11, a release before each): it
// acts once, and the move stops at its real release, when the focus leaves
// the panel, or before the panel takes another camera.

namespace {

// Any key other than the four arrows gives PtzNone, which sends the event on to the base class.
CPTZControlWnd::PtzControlType KeyControl(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return CPTZControlWnd::PtzLeft;
    case Qt::Key_Up:
        return CPTZControlWnd::PtzUp;
    case Qt::Key_Right:
        return CPTZControlWnd::PtzRight;
    case Qt::Key_Down:
        return CPTZControlWnd::PtzDown;
    default:
        return CPTZControlWnd::PtzNone;
    }
}

} // namespace

void CPTZControlWnd::keyPressEvent(QKeyEvent* event)
{
    if (m_pHeldKeys->Press(*event))
        return;
    const PtzControlType type = KeyControl(event->key());
    // The key is recorded as held only after the move has started. A refused move therefore leaves
    // no hold that would later send a stop, and the event goes on to QFrame.
    if (type != PtzNone && IsControlEnabled() && ExecuteControl(type, false, -1, -1)) {
        // The control type is stored with the key and comes back as an int in SignalEnded, where
        // it selects the movement to stop.
        m_pHeldKeys->Hold(*event, type);
        return;
    }
    QFrame::keyPressEvent(event);
}

void CPTZControlWnd::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_pHeldKeys->Release(*event))
        QFrame::keyReleaseEvent(event);
}

// Looks

void CPTZControlWnd::OnUpdateBtnsState()
{
    UpdateAutoPanLook();
    Update3DLook();
    UpdateLightButton();
    UpdateWiperButton();
    UpdatePatternButtons();
}

void CPTZControlWnd::UpdateAutoPanLook()
{
    m_pUi->m_pBtnMiddle->setStyleSheet(m_pPtzHelper->IsAutoPan() ? ActiveLook() : IdleLook());
}

void CPTZControlWnd::Update3DLook() { m_pUi->m_pBtn3D->setStyleSheet(m_b3DPosition ? ActiveLook() : IdleLook()); }

namespace {

// A toggle button that blinks while its function is on: the icon of "on",
// and its timer running.
void ShowToggle(QPushButton* button, QTimer* timer, bool on, const char* onIcon, const char* offIcon)
{
    // Puts the blink back to its first phase, so the next step after "on" shows the off icon.
    button->setCheckable(false);
    button->setIcon(PtzIcon(on ? onIcon : offIcon));
    if (!on)
        timer->stop();
    else if (!timer->isActive())
        timer->start(500);
}

// One blink step; the checkable property is the phase.
void BlinkToggle(QPushButton* button, const char* onIcon, const char* offIcon)
{
    // Starting from ShowToggle's false, the first step sets checkable and shows the off icon; the
    // second clears it and shows the on icon. A full blink thus takes two steps, or one second.
    const bool showOn = button->isCheckable();
    button->setCheckable(!showOn);
    button->setIcon(PtzIcon(showOn ? onIcon : offIcon));
}

} // namespace

void CPTZControlWnd::UpdateLightButton()
{
    ShowToggle(m_pUi->m_pBtnLight, m_pLightTimer, m_pPtzHelper->IsLightOn(), "LightOn.png", "LightOff.png");
}

void CPTZControlWnd::UpdateWiperButton()
{
    ShowToggle(m_pUi->m_pBtnWiper, m_pWiperTimer, m_pPtzHelper->IsWiperOn(), "WiperRight.png", "WiperLeft.png");
}

void CPTZControlWnd::OnUpdateLightIcon() { BlinkToggle(m_pUi->m_pBtnLight, "LightOn.png", "LightOff.png"); }

void CPTZControlWnd::OnUpdateWiperIcon() { BlinkToggle(m_pUi->m_pBtnWiper, "WiperRight.png", "WiperLeft.png"); }

// Redraws only the part that the kind names, reading the new state from the helper. The value
// matters only for preset names, and the toggles pass -1.
void CPTZControlWnd::OnCameraStateChanged(int kind, int value)
{
    switch (kind) {
    case StateAutoPan:
        UpdateAutoPanLook();
        break;
    case StateLight:
        UpdateLightButton();
        break;
    case StateWiper:
        UpdateWiperButton();
        break;
    case StatePresetName: {
        // Presets count from 1 and table rows from 0, so preset 5 is written to row 4. Numbers
        // outside 1 to kPresetCount are dropped before they can address a wrong row.
        if (!IsBound() || value < 1 || value > Ptz::kPresetCount)
            break;
        const QString name = m_pPtzHelper->GetPresetName(value);
        // An empty stored name shows as the default name, so a cleared preset does not leave a
        // blank cell.
        m_pUi->m_pTreeViewPreset->SetText(value - 1, 1, name.isEmpty() ? DefaultPresetName(value) : name);
        if (m_pUi->m_pTabWidget->currentWidget() == m_pUi->m_pTabCruise)
            RefreshPatrolTable();
        break;
    }
    default:
        break;
    }
}

// The open panels

bool CPTZControlWndRegistry::Register(CPTZControlWnd* panel)
{
    // An id of -1 is refused because RegisteredCamera returns that value for a panel that is not
    // registered.
    if (panel == nullptr || panel->GetCamera() == nullptr || panel->GetCamera()->GetID() == -1)
        return false;
    // The map holds one entry per panel, so registering again replaces the old id. Several panels
    // may share one id.
    m_panels.insert(panel, panel->GetCamera()->GetID());
    return true;
}

bool CPTZControlWndRegistry::Unregister(CPTZControlWnd* panel)
{
    if (panel == nullptr)
        return false;
    // Removing a panel that is not in the map does nothing, so SetCamera and the destructor can
    // call this without checking. True means only that the pointer was not null.
    m_panels.remove(panel);
    return true;
}

void CPTZControlWndRegistry::NotifyCameraPanels(CPTZControlWnd* panel, int kind, int value)
{
    if (panel == nullptr || panel->GetCamera() == nullptr)
        return;
    const int camera = panel->GetCamera()->GetID();
    // The matching panels are collected first and called afterwards, so a handler that registers
    // or unregisters a panel cannot invalidate the iterator. The sender is among them if it is
    // registered, and that is how its own buttons get redrawn.
    QList<CPTZControlWnd*> panels;
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it)
        if (it.value() == camera)
            panels << it.key();
    for (CPTZControlWnd* each : panels)
        each->OnCameraStateChanged(kind, value);
}

int CPTZControlWndRegistry::RegisteredCamera(CPTZControlWnd* panel) const { return m_panels.value(panel, -1); }

CPTZControlWndRegistry* GetPTZControlWndRegistry()
{
    // Created on the first call and shared by all panels until the program ends. Callers must not
    // delete the returned pointer.
    static CPTZControlWndRegistry registry;
    return &registry;
}
