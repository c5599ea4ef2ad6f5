#pragma once

// The tab frames: a title bar, a tab bar and a page stack showing the current
// tab's page. The main frame sits in the main window; auxiliary frames are
// frameless windows of their own, made by dragging a tab out of a bar.

#include <QFrame>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "ui/MainWindow/State/MainWindowState.h"

class QStackedWidget;

namespace OrkaGUIToolkit {
class CTabScene;
}

namespace orka6300 {
class IAbstractWidget;
}

namespace Orka6300 {

class CMainWindowTitle;
class CAuxiliaryWindowTitle;

class CBaseDragFrame : public QFrame
{
    Q_OBJECT

public:
    // sizeReceiver: the title bar, which passes SignalShowSize to its resolution menu.
    CBaseDragFrame(QObject* sizeReceiver, QWidget* parent, Qt::WindowFlags flags);
    ~CBaseDragFrame() override;

    int GetFrameId() const { return m_frameId; }
    OrkaGUIToolkit::CTabScene* GetTabScene() const { return m_pTabScene; }
    QStackedWidget* GetPageStack() const { return m_pStackedWidget; }

    void OpenPage(const QString& frameId, const QString& pluginPid);
    // The first-use guide borrows a page's widget: the frame shows its picture meanwhile.
    void CaptureFillPage(const QString& frameId, const QString& pluginPid);
    void RefreshCurrentTab();
    // Each page in a tab asks its leave question (a busy one whether to stop);
    // false when the operator keeps one.
    bool AskLeavePages();

signals:
    void SignalShowSize(int width, int height);

public slots:
    void OnTabClosed(int index);
    void OnTabChanged(int index);
    void OnTabMoved(int from, int to);
    void OnDragEnterTabBar(int index);
    void OnDragLeaveTabBar();
    void OnDragOutTabBar();

protected:
    virtual bool CanCloseTab(int index) = 0;
    virtual void CloseTab(int index) = 0;
    virtual void UpdateDragEnable() = 0;

    bool event(QEvent* event) override;
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The page of a tab and its module; false when either is missing.
    bool PageOfTab(int index, PageId& page) const;
    orka6300::IAbstractWidget* ModuleOfTab(int index, PageId* page = nullptr) const;
    // Steps shared by both kinds: the busy question, then removal.
    bool AskBusy(orka6300::IAbstractWidget* module);
    void RemoveTab(int index, bool detachWidget);
    void CloseAllTabs();
    void LayoutParts(QWidget* title, bool mainFrame);

    int m_frameId;
    OrkaGUIToolkit::CTabScene* m_pTabScene;
    QFrame* m_pTopFrame;
    QStackedWidget* m_pStackedWidget;

private slots:
    void OnDragFinished();

private:
    bool m_closeAfterDrag;
};

class CMainDragFrame : public CBaseDragFrame
{
    Q_OBJECT

public:
    explicit CMainDragFrame(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    CMainWindowTitle* GetTitle() const { return m_pTitle; }

protected:
    bool CanCloseTab(int index) override;
    void CloseTab(int index) override;
    void UpdateDragEnable() override;

private:
    CMainDragFrame(CMainWindowTitle* title, QWidget* parent, Qt::WindowFlags flags);

    CMainWindowTitle* m_pTitle;
};

class CAuxiliaryDragFrame : public CBaseDragFrame, public OrkaGUIToolkit::CWidgetSizeFactory
{
    Q_OBJECT

public:
    explicit CAuxiliaryDragFrame(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    CAuxiliaryWindowTitle* GetTitle() const { return m_pTitle; }

protected:
    bool CanCloseTab(int index) override;
    void CloseTab(int index) override;
    void UpdateDragEnable() override {}
    void resizeEvent(QResizeEvent* event) override;

private:
    CAuxiliaryDragFrame(CAuxiliaryWindowTitle* title, QWidget* parent, Qt::WindowFlags flags);

    CAuxiliaryWindowTitle* m_pTitle;
};

} // namespace Orka6300
