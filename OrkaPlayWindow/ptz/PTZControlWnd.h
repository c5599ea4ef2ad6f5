#pragma once

// The PTZ panel: the direction pad around the auto-pan button, zoom, focus
// and iris, the speed slider, the function buttons (one-touch focus, 3D
// positioning, light, wiper, lens initialisation) and the preset, pattern
// and patrol tabs of the camera it is bound to. Everything goes through its
// command helper; the camera's PTZ state is the camera's own, and the panels
// of one camera stay in step through the registry of open panels.

#include <QFrame>
#include <QMap>
#include "Base/QtMetaType.h"
#include <QModelIndex>
#include <QPoint>
#include <QString>

#include <vector>

#include "OrkaPlayWindow/State/PtzRules.h"

class QTimer;
class CPTZCommandHelper;

namespace Ui {
class CPTZControlClass;
class CPTZAddPatrolPath;
} // namespace Ui

namespace UiDataController {
class CKeyHolds;
}

namespace orka6300 {
class ICamera;
}

class CPTZControlWnd : public QFrame
{
    Q_OBJECT

public:
    enum PtzControlType
    {
        PtzNone = OrkaPlayWindow::Ptz::ControlNone,
        PtzFocusNear = OrkaPlayWindow::Ptz::ControlFocusNear,
        PtzFocusFar = OrkaPlayWindow::Ptz::ControlFocusFar,
        PtzZoomIn = OrkaPlayWindow::Ptz::ControlZoomIn,
        PtzZoomOut = OrkaPlayWindow::Ptz::ControlZoomOut,
        PtzIrisOpen = OrkaPlayWindow::Ptz::ControlIrisOpen,
        PtzIrisClose = OrkaPlayWindow::Ptz::ControlIrisClose,
        PtzLight = OrkaPlayWindow::Ptz::ControlLight,
        PtzWiper = OrkaPlayWindow::Ptz::ControlWiper,
        PtzAutoPan = OrkaPlayWindow::Ptz::ControlAutoPan,
        PtzUp = OrkaPlayWindow::Ptz::ControlUp,
        PtzUpRight = OrkaPlayWindow::Ptz::ControlUpRight,
        PtzRight = OrkaPlayWindow::Ptz::ControlRight,
        PtzDownRight = OrkaPlayWindow::Ptz::ControlDownRight,
        PtzDown = OrkaPlayWindow::Ptz::ControlDown,
        PtzDownLeft = OrkaPlayWindow::Ptz::ControlDownLeft,
        PtzLeft = OrkaPlayWindow::Ptz::ControlLeft,
        PtzUpLeft = OrkaPlayWindow::Ptz::ControlUpLeft,
        PtzCallPreset = OrkaPlayWindow::Ptz::ControlCallPreset,
        PtzRunPatrol = OrkaPlayWindow::Ptz::ControlRunPatrol,
        PtzRunPattern = OrkaPlayWindow::Ptz::ControlRunPattern,
    };

    // Kinds of camera state change passed to every panel of the camera.
    enum CameraStateKind
    {
        StateAutoPan = 1,
        StateLight = 3,
        StateWiper = 4,
        StatePresetName = 5,
    };

    explicit CPTZControlWnd(QWidget* parent = nullptr);
    ~CPTZControlWnd() override;

    bool SetCamera(orka6300::ICamera* camera);
    orka6300::ICamera* GetCamera() const;
    void SetControlEnabled(bool enabled);
    bool IsControlEnabled() const;
    void Set3DMode(bool on);
    bool Is3DMode() const { return m_b3DPosition; }
    void Show3DButton(bool show);
    bool ExecuteControl(PtzControlType type, bool stop, int param, int speed);
    bool Position3D(int xTop, int yTop, int xBottom, int yBottom);
    bool ClosePanel();
    void StepSpeed(bool up);
    void OnCameraStateChanged(int kind, int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

signals:
    bool UpdateBtnsStateSig();
    bool UpdateTableSig();
    bool SetDefaultTableSig();
    void SignalPTZWndClosed();
    void SignalOpen3DPos(bool on);
    void ClosePresetDlg();

public slots:
    void OnUpdateBtnsState();
    void OnUpdateTable();
    void OnSetTablesDefault();
    void OnTabChanged(int index);
    void ClickBtnOneKeyFocus();
    void ClickBtnResetPosition();
    void OnClickBtnPresetEdit();
    void OnClickBtnPresetRemove();
    void OnClickBtnPresetRun();
    void OnClickBtnPatternStart();
    void OnClickBtnPatternEnd();
    void OnClickBtnPatternRun();
    void OnStopRunPattern();
    void OnClickBtnPatrolRun();
    void OnClickBtnPatrolStop();
    void OnPatrolTableClicked(const QModelIndex& index);
    void OnDoubleClickedPatrol(const QModelIndex& index);
    void OnClickBtnPatrolEdit();
    void OnChangePatrolRoute(int index);
    void OnAutoTurn();
    void OnClickBtn3D();
    void OnClickBtnLight();
    void OnClickBtnWiper();
    void OnUpdateLightIcon();
    void OnUpdateWiperIcon();
    void OnDoubleClickedPreset(const QModelIndex& index);
    void OnSavePresetData(const QString& name, const QPoint& pos);

private:
    bool IsBound() const;
    int Speed() const;
    int ButtonToCommand(QObject* object) const;
    bool ControlMotion(int code, bool stop, int speed);
    bool ExecuteCommand(int code, bool stop, int number, int speed);
    bool ToggleAutoPan();
    bool ToggleLight();
    bool ToggleWiper();
    bool RunPattern();
    void StopRunningActions(bool autoPan, bool pattern);
    void NotifyPanels(int kind, int value);
    void UpdateAutoPanLook();
    void Update3DLook();
    void UpdateLightButton();
    void UpdateWiperButton();

    void InitTables();
    void InitPresetTable();
    void InitPatrolTable();
    void InitToolTips();
    void RefreshPresetTable();
    bool CallPreset(int preset);
    enum class PresetOutcome
    {
        Done,
        NameRefused, // nothing changed
        DeviceRefused,
    };
    PresetOutcome StoreNameAndSend(int preset, const QString& name, int code, const QString& refusal);
    void UpdatePatternButtons();
    int CurrentPatrol() const;
    bool RefreshPatrolTable();
    void AddPatrolRow();
    void FillPatrolRow(int row, int point, int preset, const QString& name, int dwell, int speed);
    std::vector<OrkaPlayWindow::Ptz::PatrolPoint> TablePatrolPoints() const;
    OrkaPlayWindow::Ptz::PatrolSend PatrolSender(int patrol) const;
    bool RunPatrolCommands(int patrol, const std::vector<OrkaPlayWindow::Ptz::PatrolCommand>& commands);
    bool RunPatrolPointDialog(const QString& title, const QModelIndex& modify, QString& name, int& preset, int& dwell,
                              int& speed);
    void AddPatrolPoint(const QModelIndex& index);
    void RemovePatrolPoint(const QModelIndex& index);
    void ModifyPatrolPoint(const QModelIndex& index);
    void EditPatrolPoint(const QModelIndex& index);
    void ReadPatrolPointInput(QString& name, int& preset, int& dwell, int& speed) const;
    bool WritePatrolPoint(int patrol, int point, int preset, int dwell, int speed);
    QString DefaultPresetName(int preset) const;

    Ui::CPTZControlClass* m_pUi = nullptr;
    Ui::CPTZAddPatrolPath* m_pPatrolPointUi = nullptr;
    QTimer* m_pLightTimer = nullptr;
    // The arrow keys held on the panel, each with the move it started.
    UiDataController::CKeyHolds* m_pHeldKeys = nullptr;
    // Cut first in the destructor: QWidget's own destructor still moves the focus.
    QMetaObject::Connection m_focusWatch;
    QTimer* m_pWiperTimer = nullptr;
    CPTZCommandHelper* m_pPtzHelper = nullptr;
    bool m_b3DPosition = false;
};

ORKA_DECLARE_METATYPE(CPTZControlWnd::PtzControlType)

// The open panels that are bound, with the id of each one's camera, so that
// a change made in one panel reaches every panel of the same camera. GUI
// thread only.
class CPTZControlWndRegistry
{
public:
    CPTZControlWndRegistry() = default;
    CPTZControlWndRegistry(const CPTZControlWndRegistry&) = delete;
    CPTZControlWndRegistry& operator=(const CPTZControlWndRegistry&) = delete;

    bool Register(CPTZControlWnd* panel);
    bool Unregister(CPTZControlWnd* panel);
    void NotifyCameraPanels(CPTZControlWnd* panel, int kind, int value);
    // The camera id a panel is registered with; -1 when it is not.
    int RegisteredCamera(CPTZControlWnd* panel) const;
    int Count() const { return m_panels.size(); }

private:
    QMap<CPTZControlWnd*, int> m_panels;
};

CPTZControlWndRegistry* GetPTZControlWndRegistry();
