/*
 * Declares the panel as a small state machine around one shared table view: m_tabPage separates
 * docked from page, m_expanded folded from unfolded, and m_alarmListShown alarms from events. The
 * private slots are wired up in the constructor and change this state; the public signals tell the
 * main window about changes of height or place. Each list runs from its model through a sort proxy
 * to the view, so rows seen by the view are proxy rows.
 */
#pragma once

// The docked "AlarmEvent" module: a bar at the bottom of the main window
// that unfolds into the alarm list or the client event list, or opens as a
// tab page. It reacts to each alarm's client linkage (preview, e-mail) and
// keeps the operator's notations with the alarm log.

#include <QItemSelection>
#include <QRegExp>

#include "ui/MainWindow/AlarmPanel.h"
#include "ui/MainWindow/BaseFrame.h"
#include "ui/MainWindow/Title/AlarmEvent/State/AlarmPanelState.h"

class QSortFilterProxyModel;
class QTimer;
class CAlarmModel;
class CAlarmReactor;
class CEventModel;
class CAlarmPreview;

namespace OrkaGUIToolkit {
class CMenu;
}
namespace Ui {
// Declared ahead so that only the source file needs the generated form header; m_ui can therefore
// be no more than a pointer here.
class CAlarmEventClass;
}

// The TV wall signal uses this name in its signature, and the constructor registers it with Qt
// under the same name.
typedef int ID;

namespace Orka6300 {

class CAlarmEvent : public CBaseFrame, public IAlarmPanel
{
    Q_OBJECT

public:
    // Height in pixels of the unfolded docked panel; folded, it takes the maximum height of its
    // top bar.
    static constexpr int kExpandedHeight = 215;
    static constexpr int kAutoHideMs = 1000;
    // Time between two picture changes, so the icon needs twice as long for a full cycle.
    static constexpr int kBlinkMs = 500;

    explicit CAlarmEvent(QWidget* parent = nullptr);
    ~CAlarmEvent() override;

    // IAbstractWidget
    QString GetID() override;
    QString GetTitle() override;
    QString GetDescription() override;
    QPixmap GetControlPanelIcon() override;
    QString GetNavigateTitle() override;
    QPixmap GetNavigateIcon() override;
    QString GetMenuTitle() override;
    QPixmap GetMenuIcon() override;
    QWidget* GetWidget() override;
    void OnCreated() override;
    void OnTabShown() override;
    void OnTabRemoved() override;
    void OnUserLogin() override;
    bool IsBusy() override;
    void StopBusy() override;
    QString GetBusyText() override;
    void ReleaseWidget() override;

    // False on a tab page as well, although the list is visible there; ask IsTabPage to tell the
    // two cases apart.
    bool IsExpanded() const override { return m_expanded; }

    // For tests and the screenshots.
    CAlarmModel* GetAlarmModel() const { return m_alarmModel; }
    CAlarmReactor* GetAlarmReactor() const { return m_alarmReactor; }
    CEventModel* GetEventModel() const { return m_eventModel; }
    QSortFilterProxyModel* GetAlarmProxy() const { return m_alarmProxy; }
    bool IsAlarmListShown() const { return m_alarmListShown; }
    bool IsTabPage() const { return m_tabPage == 1; }
    bool IsAutoHide() const { return m_autoHide; }
    int GetActiveAlarms() const { return m_active.Count(); }
    // Defined in the source file because QTimer is only declared ahead here.
    bool IsBlinking() const;
    bool IsTvWallColumnShown() const { return m_tvWallColumn; }
    QString GetFilterPattern() const { return m_filter.pattern(); }
    // Returns null when no preview is visible, including when a closed one is still waiting for
    // deletion.
    CAlarmPreview* GetPreview() const;

signals:
    // Sent with true on unfolding and false on folding, and also with false when a tab page
    // returns to the dock.
    void SignalRaise(bool raised);
    void SignalShowMaxSize();
    void SignalShowAlarmVideoOnTvWall(ID cameraID, int alarmType);
    void SignalCloseAlarmFromTab();

public slots:
    void OnCloseTab();
    // Public along with OnCloseTab, so the change between dock and page can also be driven from
    // outside the class.
    void OnMaxsizeState();

private slots:
    void OnLock();
    void OnAutoHide();
    void OnShowHideContent();
    void OnMaxsizeBtnClicked();
    void OnVoiceBtnClicked();
    void OnAutoPreviewBtnClicked();
    void OnAutoPreview();
    void OnAutoEmail(const QString& subject, const QString& body);
    void OnEventbtnClicked();
    void OnAlarmbtnClicked();
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnClickAction(const QModelIndex& index);
    void OnStateChanged(int state);
    void RightMouseResponse(const QPoint& pos);
    void OnClear();
    void OnAlarmRowInserted(const QModelIndex& parent, int first, int last);
    void OnAlarmRowRemoved(const QModelIndex& parent, int first, int last);
    void OnEventRowInserted(const QModelIndex& parent, int first, int last);
    void OnEditingFinished(const QModelIndex& index);
    void OnSortTable(int section);
    void AlarmOnTimer();
    void OnSupportDeviceTypeUpdated();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void InitView();
    void ShowList(bool alarms);
    void Expand();
    void Collapse();
    void ClosePreview();
    // Takes the alarm's number from NumberRole, not a row.
    void OpenPreview(unsigned number);
    void StopBlink();
    int NewestRow(int first, int last) const;
    int TimeColumnWidth() const;
    static void SetBorderImage(QWidget* button, const QString& picture);

    // Owned and deleted in the destructor; the other pointers below are Qt children of the panel.
    Ui::CAlarmEventClass* m_ui;
    bool m_expanded = false;
    bool m_alarmListShown = true;
    // 1 while the panel is a tab page, 0 while it is docked.
    int m_tabPage = 0;
    CAlarmModel* m_alarmModel = nullptr;
    CAlarmReactor* m_alarmReactor = nullptr;
    CEventModel* m_eventModel = nullptr;
    QSortFilterProxyModel* m_alarmProxy = nullptr;
    QSortFilterProxyModel* m_eventProxy = nullptr;
    QRegExp m_filter;
    QString m_alarmText;
    QString m_eventText;
    // While true, leaving the docked panel folds it after kAutoHideMs and entering unfolds it.
    // Becoming a page or returning from one resets it to false.
    bool m_autoHide = false;
    QTimer* m_autoHideTimer = nullptr;
    QTimer* m_blinkTimer = nullptr;
    // Decides from each start or stop row whether the icon should blink.
    AlarmPanel::CActiveAlarms m_active;
    bool m_blinkPhase = false;
    OrkaGUIToolkit::CMenu* m_menu = nullptr;
    // Notations kept by alarm ID for a stop row that may arrive later.
    AlarmPanel::CPendingNotations m_pending;
    // The latest decision on the TV wall column, kept so that it can be read while the event list
    // occupies the view.
    bool m_tvWallColumn = false;
};

} // namespace Orka6300
