/*
 * Shows the control panel page: two titled grids of clickable tiles that open other pages.
 * CControlPanelManager turns the registered views of a category into elements, and the grid
 * layouts make a CPanelItemLabel for each element. A click travels from the label through its
 * layout to CPanelFrame, which asks the manager to show the page named by the two identifiers kept
 * in the label. When the supported device types change, the manager tells its observers, and the
 * operation grid updates itself. CPanelFrame first builds empty sections, which
 * SetControlPanelManager then fills.
 */
#include "ui/MainWindow/ControlPanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/PublicClientController.h"
#include "ui/MainWindow/LayoutManager.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/State/MainWindowState.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "pictures/ControlPanel.h"
#include "pictures/Menu.h"
#include "pictures/Navigate.h"

namespace Orka6300 {

namespace {

const char kHoverPicture[] = ":/Orka6300/ControlPanel/Images/ControlPanel/BackgroundHover.png";

// A failed lookup leaves the caller's list as it was, since clearing waits until the views have
// arrived. Category 0 holds the operation pages and 1 the maintenance pages.
bool ToControlPanelElements(int category, QVector<ControlPanelElement>& elements)
{
    QList<ViewElement> views;
    if (!CViewElementManager::Instance()->GetElementsByCategory(category, views))
        return false;
    elements.clear();
    for (const ViewElement& view : views)
        elements.append(
            ControlPanelElement{view.frameId, view.pluginPid, view.title, view.description, view.controlPanelIcon});
    return true;
}

} // namespace

CControlPanelManager::CControlPanelManager(QObject* parent) : QObject(parent)
{
    if (CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance()) {
        // Both connections hang on the same signal, and Qt calls slots in connection order, so the
        // observers are told before the manager's own signal goes out.
        connect(controller, &CPublicClientController::SignalSupportDeviceTypeUpdated, this,
                &CControlPanelManager::OnControlPanelManagerChanged);
        connect(controller, &CPublicClientController::SignalSupportDeviceTypeUpdated, this,
                &CControlPanelManager::SignalControlPanelManagerChanged);
    }
}

CControlPanelManager::~CControlPanelManager()
{
    // The list is emptied before the calls, so an observer that answers with RemoveObserver finds
    // nothing to remove and the copy being walked does not change.
    const QList<IControlPanelManagerObserver*> observers = m_observers;
    m_observers.clear();
    for (IControlPanelManagerObserver* observer : observers)
        observer->OnControlPanelManagerGone();
}

void CControlPanelManager::ShowPage(const QString& frameId, const QString& pluginPid)
{
    CMainWindowManager::Instance()->ShowPage(frameId, pluginPid);
}

QString CControlPanelManager::GetOperationTitle() { return tr("Operation and control"); }

bool CControlPanelManager::GetOperationElements(QVector<ControlPanelElement>& elements)
{
    return ToControlPanelElements(0, elements);
}

QString CControlPanelManager::GetMaintenanceTitle() { return tr("Maintenance and management"); }

bool CControlPanelManager::GetMaintenanceElements(QVector<ControlPanelElement>& elements)
{
    return ToControlPanelElements(1, elements);
}

bool CControlPanelManager::GetElements(int category, QVector<ControlPanelElement>& elements)
{
    if (category == 0)
        return GetOperationElements(elements);
    if (category == 1)
        return GetMaintenanceElements(elements);
    return false;
}

bool CControlPanelManager::AddObserver(IControlPanelManagerObserver* observer)
{
    // A second entry for one observer would notify it twice and outlast a single RemoveObserver,
    // which takes out one entry.
    if (m_observers.contains(observer))
        return false;
    m_observers.append(observer);
    return true;
}

bool CControlPanelManager::RemoveObserver(IControlPanelManagerObserver* observer)
{
    return m_observers.removeOne(observer);
}

void CControlPanelManager::OnControlPanelManagerChanged()
{
    // The walk goes over a copy, since an observer may add or remove entries while it is called.
    // One removed during the round is skipped by the check below, and one added waits for the next
    // change.
    const QList<IControlPanelManagerObserver*> observers = m_observers;
    for (IControlPanelManagerObserver* observer : observers) {
        if (m_observers.contains(observer))
            observer->OnControlPanelChanged(ControlPanelChangeInfo());
    }
}

QString CControlPanelFrame::GetID() { return QString::fromLatin1(kControlPanelId); }

QString CControlPanelFrame::GetTitle() { return QCoreApplication::translate("CControlPanelFrame", "ControlPanel"); }

QString CControlPanelFrame::GetNavigateTitle()
{
    return QCoreApplication::translate("CControlPanelFrame", "ControlPanel");
}

QPixmap CControlPanelFrame::GetNavigateIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/Navigate/Images/Public/Component/Navigate/ControlPanel.png"));
}

QString CControlPanelFrame::GetMenuTitle() { return QCoreApplication::translate("CControlPanelFrame", "ControlPanel"); }

QPixmap CControlPanelFrame::GetMenuIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/Menu/Images/System/Menu/ControlPanel.png"));
}

// The widget and its life cycle calls are passed on to the control panel object that
// CLayoutManager returns. It is asked for anew each time, so no pointer is kept here.
QWidget* CControlPanelFrame::GetWidget() { return CLayoutManager::Instance()->GetControlPanelAPI()->GetWidget(); }

void CControlPanelFrame::OnCreated() { CLayoutManager::Instance()->GetControlPanelAPI()->OnCreated(); }

void CControlPanelFrame::ReleaseWidget() { CLayoutManager::Instance()->GetControlPanelAPI()->ReleaseWidget(); }

CPanelItemLabel::CPanelItemLabel(QWidget* parent) : QLabel(parent), m_highlighted(false)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    // The hover rule also makes Qt repaint the label when the pointer enters or leaves, which
    // paintEvent relies on to show the mouse-over state.
    setStyleSheet(QStringLiteral("QLabel::hover{background-image: url(%1);}").arg(QLatin1String(kHoverPicture)));
}

// The label paints its texts itself; its accessible name and description
// say what it shows, to a reader of the screen and to a check of the window.
void CPanelItemLabel::SetTitle(const QString& title)
{
    m_title = title;
    setAccessibleName(title);
}

void CPanelItemLabel::SetDescription(const QString& description)
{
    m_description = description;
    setToolTip(description);
    setAccessibleDescription(description);
}

void CPanelItemLabel::SetHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void CPanelItemLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    emit SignalItemClicked(this);
}

void CPanelItemLabel::enterEvent(QEvent* event)
{
    QLabel::enterEvent(event);
    emit SignalItemEnter(this);
}

void CPanelItemLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    QColor titleColor(114, 147, 164);
    QColor descriptionColor(140, 140, 140);
    // A highlight set by a click keeps the hover look after the pointer has left.
    if (m_highlighted || (option.state & QStyle::State_MouseOver)) {
        titleColor = Qt::white;
        descriptionColor = Qt::white;
        painter.drawPixmap(rect(), QPixmap(QLatin1String(kHoverPicture)));
    }

    QRect textArea = contentsRect().adjusted(2, 2, -2, -2);
    // The title decides the direction for both texts; an empty title gives left to right.
    const int direction = m_title.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    const int base = direction | Qt::TextWordWrap | Qt::AlignLeft;
    if (!m_icon.isNull()) {
        QRect iconArea = textArea;
        // Six spare pixels separate icon and text. With a text area starting at 2 and an icon 48
        // wide, the icon area covers 2 to 55 and the text starts at 56, as QRect::right() is the
        // last pixel inside.
        iconArea.setWidth(m_icon.width() + 6);
        style()->drawItemPixmap(&painter, iconArea, Qt::AlignVCenter | Qt::AlignLeft, m_icon);
        textArea.setLeft(iconArea.right() + 1);
    }

    QRect titleArea;
    QRect descriptionArea;
    int titleFlags = base;
    int descriptionFlags = base;
    if (!m_title.isEmpty() && !m_description.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        // Measured after the icon has taken its share, because the remaining width decides how
        // many lines the description wraps to.
        const int needed =
            fontMetrics().boundingRect(0, 0, textArea.width(), textArea.height(), base, m_description).height();
        const PanelTextAreas areas = GetPanelTextAreas(textArea, QFontMetrics(bold).height(), needed);
        titleArea = areas.title;
        descriptionArea = areas.description;
        titleFlags |= Qt::AlignBottom;
        descriptionFlags |= Qt::AlignTop;
    } else if (!m_title.isEmpty()) {
        titleArea = textArea;
        titleFlags |= Qt::AlignVCenter;
    } else {
        descriptionArea = textArea;
        descriptionFlags |= Qt::AlignVCenter;
    }

    if (!m_title.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        QPalette palette;
        // drawItemText takes its colour from the palette role it is given, not from the painter's
        // pen, so the colour has to travel in a palette.
        palette.setColor(QPalette::WindowText, titleColor);
        // Without wrapping the title stays on one line, matching the single bold line height
        // handed to GetPanelTextAreas.
        style()->drawItemText(&painter, titleArea, titleFlags & ~Qt::TextWordWrap, palette, true, m_title,
                              QPalette::WindowText);
    }
    if (!m_description.isEmpty()) {
        painter.setFont(font());
        QPalette palette;
        palette.setColor(QPalette::WindowText, descriptionColor);
        style()->drawItemText(&painter, descriptionArea, descriptionFlags, palette, true, m_description,
                              QPalette::WindowText);
    }
}

// The grid installs itself on parent, which therefore must not have a layout yet. The elements are
// read here; with no manager the grid starts empty.
CPanelFrameLayout::CPanelFrameLayout(int category, IControlPanelManager* manager, QWidget* parent)
    : QGridLayout(parent), m_category(category), m_manager(manager)
{
    setContentsMargins(12, 30, 0, 30);
    setHorizontalSpacing(54);
    setVerticalSpacing(30);
    QVector<ControlPanelElement> elements;
    if (m_manager != nullptr)
        m_manager->GetElements(m_category, elements);
    for (int i = 0; i < elements.size(); ++i) {
        const GridCell cell = GetControlPanelCell(i);
        addWidget(CreateItem(elements.at(i)), cell.row, cell.column, 1, 1);
    }
}

CPanelItemLabel* CPanelFrameLayout::CreateItem(const ControlPanelElement& element)
{
    // The label belongs to the widget that carries the layout, so taking it out of the grid later
    // does not delete it.
    auto* item = new CPanelItemLabel(parentWidget());
    item->setFixedSize(288, 86);
    item->SetIcon(element.icon);
    item->SetTitle(element.title);
    item->SetDescription(element.description);
    item->SetData(element.frameId, FrameIDRole);
    item->SetData(element.pluginPid, PluginPIDRole);
    connect(item, &CPanelItemLabel::SignalItemClicked, this, &CPanelFrameLayout::SignalItemClicked);
    connect(item, &CPanelItemLabel::SignalItemEnter, this, &CPanelFrameLayout::SignalItemEnter);
    return item;
}

// Removes the first label with both identifiers from the grid and hands its layout item to the
// caller, who has to put it back or delete it. Null means that no label matched.
QLayoutItem* CPanelFrameLayout::TakeItem(const QString& frameId, const QString& pluginPid)
{
    for (int i = 0; i < count(); ++i) {
        auto* item = qobject_cast<CPanelItemLabel*>(itemAt(i)->widget());
        if (item != nullptr && item->GetData(FrameIDRole).toString() == frameId &&
            item->GetData(PluginPIDRole).toString() == pluginPid)
            return takeAt(i);
    }
    return nullptr;
}

COperationPanelFrameLayout::COperationPanelFrameLayout(IControlPanelManager* manager, QWidget* parent)
    : CPanelFrameLayout(0, manager, parent)
{
    if (m_manager != nullptr)
        m_manager->AddObserver(this);
}

COperationPanelFrameLayout::~COperationPanelFrameLayout()
{
    // Leaving the list here keeps the manager from calling a layout that no longer exists.
    if (m_manager != nullptr)
        m_manager->RemoveObserver(this);
    m_manager = nullptr;
}

// Labels already in the grid move to the cell of their new position instead of being made again.
// Going from A, B to A, C, B puts A back in cell 0, creates C in cell 1 and moves B from cell 1 to
// cell 2. If the manager delivers no elements, the loop does not run and the grid stays as it is.
void COperationPanelFrameLayout::OnControlPanelChanged(const ControlPanelChangeInfo&)
{
    if (m_manager == nullptr)
        return;
    QVector<ControlPanelElement> elements;
    m_manager->GetOperationElements(elements);
    for (int i = 0; i < elements.size(); ++i) {
        const GridCell cell = GetControlPanelCell(i);
        const ControlPanelElement& element = elements.at(i);
        if (QLayoutItem* existing = TakeItem(element.frameId, element.pluginPid))
            addItem(existing, cell.row, cell.column, 1, 1);
        else
            addWidget(CreateItem(element), cell.row, cell.column, 1, 1);
    }
}

CPanelFrame::CPanelFrame(QWidget* parent)
    : QFrame(parent), m_pOperationLabel(nullptr), m_pManagementLabel(nullptr), m_pOperationFrame(nullptr),
      m_pManagementFrame(nullptr), m_lastEntered(nullptr), m_manager(nullptr)
{
    setObjectName(QStringLiteral("CPanelFrameClass"));
    resize(857, 413);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("border:transparent;"));

    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout"));
    outer->setHorizontalSpacing(0);
    outer->setContentsMargins(16, 26, 16, 26);
    auto* scroll = new OrkaGUIToolkit::CScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The contents follow the size of the viewport, so the expanding spacers below can hold the
    // frames at the left and the sections at the top.
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* column = new QVBoxLayout(contents);
    column->setSpacing(0);

    // The last two parameters are references to member pointers, so each call fills the members
    // that SetControlPanelManager uses later. The frame stays without a layout until then.
    auto makeSection = [&](const char* labelName, const char* frameName, QLabel*& label, QFrame*& frame) {
        label = new QLabel(contents);
        label->setObjectName(QLatin1String(labelName));
        label->setMinimumSize(1242, 34);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setIndent(16);
        column->addWidget(label);
        auto* row = new QHBoxLayout;
        frame = new QFrame(contents);
        frame->setObjectName(QLatin1String(frameName));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        row->addWidget(frame);
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        column->addLayout(row);
    };
    makeSection("m_pOperationLabel", "pOperationFrame", m_pOperationLabel, m_pOperationFrame);
    makeSection("m_pManagementLabel", "pManagementFrame", m_pManagementLabel, m_pManagementFrame);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scroll->setWidget(contents);
    outer->addWidget(scroll, 0, 0);
}

void CPanelFrame::SetControlPanelManager(IControlPanelManager* manager)
{
    // A second pass for the same manager would put new layouts on frames that already carry one,
    // which Qt refuses.
    if (manager == m_manager)
        return;
    m_manager = manager;
    m_pOperationLabel->setText(manager->GetOperationTitle());
    m_pManagementLabel->setText(manager->GetMaintenanceTitle());
    auto* operation = new COperationPanelFrameLayout(manager, m_pOperationFrame);
    connect(operation, &CPanelFrameLayout::SignalItemClicked, this, &CPanelFrame::OnItemClicked);
    connect(operation, &CPanelFrameLayout::SignalItemEnter, this, &CPanelFrame::OnItemEnter);
    // A plain CPanelFrameLayout does not register as an observer, so this grid keeps the elements
    // it reads now.
    auto* management = new CPanelFrameLayout(1, manager, m_pManagementFrame);
    connect(management, &CPanelFrameLayout::SignalItemClicked, this, &CPanelFrame::OnItemClicked);
    connect(management, &CPanelFrameLayout::SignalItemEnter, this, &CPanelFrame::OnItemEnter);
}

void CPanelFrame::OnItemClicked(CPanelItemLabel* item)
{
    item->SetHighlighted(true);
    // Both identifiers are copied before ShowPage, so nothing is read from the label once the page
    // change has begun.
    const QString frameId = item->GetData(FrameIDRole).toString();
    const QString pluginPid = item->GetData(PluginPIDRole).toString();
    if (m_manager != nullptr)
        m_manager->ShowPage(frameId, pluginPid);
}

void CPanelFrame::OnItemEnter(CPanelItemLabel* item)
{
    // The label entered before this one loses its highlight: after a click on A, entering B clears
    // A and remembers B.
    if (m_lastEntered != nullptr)
        m_lastEntered->SetHighlighted(false);
    m_lastEntered = item;
}

} // namespace Orka6300
