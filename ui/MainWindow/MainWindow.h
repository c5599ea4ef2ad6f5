#pragma once

// The program's top-level window: frameless with rounded top corners, the
// main tab frame with the main title, and a 35-pixel strip at the bottom for
// the alarm and event panel while it is not in a tab. It rebuilds the frames
// and tabs of the restore file; on close it checks the right, asks, and
// writes the restore file.

#include <QPointer>
#include <QWidget>

#include "OrkaGUIToolkit/BaseDialog.h"

class QDialog;
class QFrame;
class QGridLayout;
class QTimer;

namespace Orka6300 {

class CMainDragFrame;

class CMainWindow : public QWidget, public OrkaGUIToolkit::CWidgetSizeFactory
{
    Q_OBJECT

public:
    explicit CMainWindow(QWidget* parent = nullptr);
    ~CMainWindow() override;

    // No group holds a camera, an alarm input or a decode output yet; false
    // while the groups cannot be read.
    static bool IsInstallationEmpty();

    // Closing began: the guide's timer stops and no guide opens any more (the
    // shut-down runs nested event loops, in which the timer would still fire).
    void BeginClosing();
    // The operator chose Exit (and confirmed it): the stop may ask him.
    bool IsExitChosen() const { return m_exitChosen; }

    CMainDragFrame* GetMainFrame() const { return m_pMainFrame; }
    QWidget* GetAlarmPanel() const { return m_pAlarmWidget.data(); }
    QFrame* GetAlarmArea() const { return m_pAlarmArea; }
    // The options dialog the e-mail settings request opened and keeps; null before.
    QDialog* GetEmailConfigDialog() const { return m_pEmailConfigDlg; }

public slots:
    void OnShowEmailConfig();

private slots:
    void OnRaiseAlarm(bool raised);
    void OnHideAlarmErea();
    void OnCloseAlarmFromTab();
    void OnOpenGuide();
    void OnCloseWindowImmediately();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RestoreLayout();
    void DefaultLayout();

    // The alarm panel is its module's: the shut-down deletes it while this
    // window still takes events (the stream server's stop waits in the loop).
    QPointer<QWidget> m_pAlarmWidget;
    QFrame* m_pAlarmArea;
    QGridLayout* m_pLayout;
    CMainDragFrame* m_pMainFrame;
    QTimer* m_pGuideTimer;
    bool m_closing = false;
    QPointer<QDialog> m_pEmailConfigDlg;
    bool m_exitChosen = false;
};

} // namespace Orka6300
