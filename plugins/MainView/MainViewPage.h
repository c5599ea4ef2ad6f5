#pragma once

// The main view: the group tree beside a split of stream play windows, with
// the PTZ panel under the tree; a splitter widens the tree's column (kept for
// the next run). A camera dragged from the tree onto a window
// is shown there live (the sub stream once the split has more than four
// windows), a group starts its cameras' cycle there, and windows dragged onto
// each other swap places. What the windows show is a MainView::MainViewState
// changed by the plain rules; this page only shows it and dispatches.

#include <map>
#include <memory>
#include <vector>

#include "OrkaPlayWindow/LiveViewPlugin.h"
#include "UiDataController/PublicClientController.h"
#include "plugins/MainView/State/MainViewRules.h"
#include "ui/MainWindow/BaseFrame.h"

class QComboBox;
class QDropEvent;
class QGridLayout;
class QSplitter;
class CEncodeGroupMgrModel;
class CGroupTreeView;
class CPlayWindowsPtzMgr;
class CPTZCommandHelper;
class CPTZControlWnd;
class CStreamPlayWindow;

namespace MainView {

// Cameras by id through the data controller.
class CCameraSource : public CLiveViewControllerPlugin
{
public:
    orka6300::ICamera* GetCamera(int cameraID) override;
};

// The page performs the keys of the PC keyboard map on its selected window.
class CMainViewPage : public Orka6300::CBaseFrame, public UiDataController::IKeyFunctionPerformer
{
    Q_OBJECT

public:
    explicit CMainViewPage(QWidget* parent = nullptr);
    ~CMainViewPage() override;

    QString GetID() override;
    QString GetTitle() override;
    QString GetDescription() override;
    QPixmap GetControlPanelIcon() override;
    QString GetNavigateTitle() override;
    QPixmap GetNavigateIcon() override;
    QString GetMenuTitle() override;
    QPixmap GetMenuIcon() override;
    QWidget* GetWidget() override { return this; }
    void OnCreated() override {}
    void OnTabShown() override {}
    void OnTabRemoved() override {}
    void OnUserLogin() override {}
    bool IsBusy() override { return false; }
    void StopBusy() override {}
    QString GetBusyText() override { return QString(); }
    void ReleaseWidget() override {}

    // As the chooser does; a type with no windows changes nothing.
    void SetSplitType(int splitType);
    // Every window stops.
    void StopAll();
    // The camera in that window of the split, as a drop from the tree puts it.
    void PreviewCamera(int window, int cameraID);
    // The group's cameras in turn in that window, as a dropped group.
    void CycleGroup(int window, int groupID);

    const MainViewState& State() const { return m_state; }
    // The window at that place of the split; null beyond the windows made.
    CStreamPlayWindow* GetWindow(int index) const;
    CGroupTreeView* GetTree() const { return m_pTree; }
    QComboBox* GetSplitChooser() const { return m_pSplitChooser; }
    CPTZControlWnd* GetPtzPanel() const { return m_pPtzPanel; }
    CPlayWindowsPtzMgr* GetPtzMgr() const { return m_pPtzMgr; }
    QWidget* GetGrid() const { return m_pGrid; }
    // The tree and the PTZ panel (widget 0) beside the windows.
    QSplitter* GetSplitter() const { return m_pSplitter; }

    // A press acts on the selected window while the page's window is the
    // active one; a held function's release stops the camera its press
    // started, wherever the selection and the focus are by then.
    bool PerformKeyFunction(int function, bool pressed) override;

private slots:
    void OnSplitChosen(int index);
    void OnWindowSelected();
    void OnWindowDrop(QDropEvent* event);
    void OnExchangePlayWindow(int fromIndex, int toIndex);
    void OnPreviewClosed();

private:
    CStreamPlayWindow* MakeWindow(int index);
    int IndexOf(QObject* window) const;
    // Starts what the state says the window shows; a refused start empties it.
    void Show(int index);
    void LayOut();
    // Stops the motion a key's press started, on the camera it started it on.
    void StopKeyMotion(int function);

    MainViewState m_state;
    CCameraSource m_cameras;
    CEncodeGroupMgrModel* m_pModel = nullptr;
    QSplitter* m_pSplitter = nullptr;
    CGroupTreeView* m_pTree = nullptr;
    CPTZControlWnd* m_pPtzPanel = nullptr;
    CPlayWindowsPtzMgr* m_pPtzMgr = nullptr;
    QComboBox* m_pSplitChooser = nullptr;
    QWidget* m_pGrid = nullptr;
    QGridLayout* m_pGridLayout = nullptr;
    // By place in the split: the window at place i has window index i.
    std::vector<CStreamPlayWindow*> m_windows;
    // The motions the held keys started: by function, the camera's ID.
    std::map<int, int> m_keyMotions;
    // Stops a key's motion on a camera the panel no longer controls.
    std::unique_ptr<CPTZCommandHelper> m_pKeyMotionStopper;
};

} // namespace MainView
