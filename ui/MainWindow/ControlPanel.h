#pragma once

// The control panel: a page of two sections ("Operation and control",
// "Maintenance and management") of large items, one per module page; a click
// opens that page.

#include <QGridLayout>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QVector>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/UserDataInterface.h"
#include "ui/MainWindow/AbstractWidget.h"

// Models the control panel from its data up to its widgets. A manager fills vectors of
// ControlPanelElement, CPanelFrameLayout has CreateItem turn an element into a CPanelItemLabel,
// and the item signals carry the label itself on towards the slots of CPanelFrame. A page is named
// throughout by the pair frameId and pluginPid, the same two strings that ShowPage takes. The
// manager and the operation grid know each other by plain pointers, so whichever ends first has to
// tell the other.
class QFrame;

namespace Orka6300 {

// The first two strings together identify the page, in the order ShowPage and TakeItem expect
// them; the rest is what the item displays.
struct ControlPanelElement
{
    QString frameId;
    QString pluginPid;
    QString title;
    QString description;
    QPixmap icon;
};

struct ControlPanelChangeInfo
{
    // Starts at 0 so that a default-made change never carries an undefined kind.
    int kind = 0;
    QString first;
    QString second;
};

// Observers are not owned through this interface: it has no virtual destructor, so an implementer
// must be deleted through its own type.
class IControlPanelManagerObserver
{
public:
    virtual void OnControlPanelChanged(const ControlPanelChangeInfo& info) = 0;
    // Told when the manager ends, so the observer forgets it.
    virtual void OnControlPanelManagerGone() = 0;
};

class IControlPanelManager
{
public:
    virtual ~IControlPanelManager() = default;
    virtual void ShowPage(const QString& frameId, const QString& pluginPid) = 0;
    virtual QString GetOperationTitle() = 0;
    virtual bool GetOperationElements(QVector<ControlPanelElement>& elements) = 0;
    virtual QString GetMaintenanceTitle() = 0;
    virtual bool GetMaintenanceElements(QVector<ControlPanelElement>& elements) = 0;
    virtual bool GetElements(int category, QVector<ControlPanelElement>& elements) = 0;
    virtual bool AddObserver(IControlPanelManagerObserver* observer) = 0;
    virtual bool RemoveObserver(IControlPanelManagerObserver* observer) = 0;
};

// QObject has to stay the first base class, because Qt's moc requires it under multiple
// inheritance.
class CControlPanelManager : public QObject,
                             public OrkaGUIToolkit::CObjectSingleton<CControlPanelManager>,
                             public IControlPanelManager
{
    Q_OBJECT

public:
    explicit CControlPanelManager(QObject* parent = nullptr);
    // Clears every observer's back-pointer: the panel's grid may outlive the manager.
    ~CControlPanelManager() override;

    void ShowPage(const QString& frameId, const QString& pluginPid) override;
    QString GetOperationTitle() override;
    bool GetOperationElements(QVector<ControlPanelElement>& elements) override;
    QString GetMaintenanceTitle() override;
    bool GetMaintenanceElements(QVector<ControlPanelElement>& elements) override;
    bool GetElements(int category, QVector<ControlPanelElement>& elements) override;
    bool AddObserver(IControlPanelManagerObserver* observer) override;
    bool RemoveObserver(IControlPanelManagerObserver* observer) override;

signals:
    void SignalControlPanelManagerChanged();

public slots:
    void OnControlPanelManagerChanged();

private:
    // Borrowed pointers. The destructor calls back into the observers still listed, so an observer
    // that ends earlier must first take itself out with RemoveObserver.
    QList<IControlPanelManagerObserver*> m_observers;
};

// The control panel as a module; its widget comes from the layout manager.
class CControlPanelFrame : public orka6300::IAbstractWidget
{
public:
    QString GetID() override;
    QString GetTitle() override;
    QString GetDescription() override { return QString(); }
    QPixmap GetControlPanelIcon() override { return QPixmap(); }
    QString GetNavigateTitle() override;
    QPixmap GetNavigateIcon() override;
    QString GetMenuTitle() override;
    QPixmap GetMenuIcon() override;
    QWidget* GetWidget() override;
    void OnCreated() override;
    void OnTabShown() override {}
    void OnTabRemoved() override {}
    void OnUserLogin() override {}
    // Never busy, so closing this page's tab goes through AskBusy in the drag frame without the
    // question whether to stop.
    bool IsBusy() override { return false; }
    void StopBusy() override {}
    QString GetBusyText() override { return QString(); }
    void ReleaseWidget() override;
};

// One clickable item. The user data base lets values be attached to the label under role numbers,
// and QLabel stays first because it is the QObject base.
class CPanelItemLabel : public QLabel, public OrkaGUIToolkit::CUserDataInterface
{
    Q_OBJECT

public:
    explicit CPanelItemLabel(QWidget* parent = nullptr);

    // Only stores the picture and asks for no repaint, so an icon changed on a visible item
    // appears with the next paint event.
    void SetIcon(const QPixmap& icon) { m_icon = icon; }
    void SetTitle(const QString& title);
    void SetDescription(const QString& description);
    void SetHighlighted(bool highlighted);
    bool IsHighlighted() const { return m_highlighted; }
    QString GetTitle() const { return m_title; }

signals:
    // The item passes itself along, so one slot can serve a whole grid and still tell which label
    // was meant.
    void SignalItemClicked(CPanelItemLabel* item);
    void SignalItemEnter(CPanelItemLabel* item);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_icon;
    QString m_title;
    QString m_description;
    bool m_highlighted;
};

class CPanelFrameLayout : public QGridLayout
{
    Q_OBJECT

public:
    CPanelFrameLayout(int category, IControlPanelManager* manager, QWidget* parent);
    // The first item of that page, taken out of the layout; null when none.
    QLayoutItem* TakeItem(const QString& frameId, const QString& pluginPid);

signals:
    void SignalItemClicked(CPanelItemLabel* item);
    void SignalItemEnter(CPanelItemLabel* item);

protected:
    CPanelItemLabel* CreateItem(const ControlPanelElement& element);

    int m_category;
    // Borrowed. In the operation grid it turns null once the manager has ended, so code there must
    // test it before use.
    IControlPanelManager* m_manager;
};

class COperationPanelFrameLayout : public CPanelFrameLayout, public IControlPanelManagerObserver
{
    Q_OBJECT

public:
    COperationPanelFrameLayout(IControlPanelManager* manager, QWidget* parent);
    ~COperationPanelFrameLayout() override;

    void OnControlPanelChanged(const ControlPanelChangeInfo& info) override;
    // Drops the pointer and nothing else: items already built stay in the grid.
    void OnControlPanelManagerGone() override { m_manager = nullptr; }
};

class CPanelFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CPanelFrame(QWidget* parent = nullptr);

    // The frame is constructed without a manager and receives it here later, which lets the
    // default layout object create the panel before any manager is known.
    void SetControlPanelManager(IControlPanelManager* manager);

signals:
    void SignalDescriptionChanged(const QString& text);

private slots:
    void OnItemClicked(CPanelItemLabel* item);
    void OnItemEnter(CPanelItemLabel* item);

private:
    QLabel* m_pOperationLabel;
    QLabel* m_pManagementLabel;
    QFrame* m_pOperationFrame;
    QFrame* m_pManagementFrame;
    // A plain pointer that Qt does not clear: code that deletes an item must also reset this if it
    // points to that item.
    CPanelItemLabel* m_lastEntered;
    IControlPanelManager* m_manager;
};

} // namespace Orka6300
