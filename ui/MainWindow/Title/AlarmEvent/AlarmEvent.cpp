/*
 * Runs a foldable panel in which one table view is switched between two sort proxies, one over the
 * alarm model and one over the event model. Rows inserted into a proxy update the information
 * label, and alarm rows also drive the blinking icon. Clicks and finished edits go the other way,
 * from a view index to the source model, the preview, the mail or the local log. Construction
 * follows a fixed order: form, models, timers and connections, then the check boxes that set the
 * filter. While m_tabPage is 1 the panel fills a tab page and the hover and auto-hide code does
 * nothing.
 */
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"
#include "Base/Log.h"
#include "Base/QtMetaType.h"

#include <vector>

#include <QCursor>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTimer>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/EmailManager.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Alarm/AlarmCenter.h"
#include "logical/Config/Permission.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "pictures/Alarm.h"
#include "pictures/Navigate.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/State/MainWindowState.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmPreview.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmReactor.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/EventModel.h"
#include "ui_AlarmEvent.h"

namespace Orka6300 {

namespace {

QString IconStyle(const QString& picture) { return QStringLiteral("image: url(%1);").arg(picture); }

} // namespace

CAlarmEvent::CAlarmEvent(QWidget* parent) : CBaseFrame(parent), m_ui(new Ui::CAlarmEventClass)
{
    m_ui->setupUi(this);
    // InitView creates the models, proxies and reactor that serve as senders in the connections
    // below, so it has to run before them.
    InitView();
    // Both timers are still null at this point, so Collapse must not touch them.
    Collapse();

    // OnAlarmRowInserted and StopBlink use this timer without a null check, so it has to exist
    // before the first row can arrive.
    m_blinkTimer = new QTimer(this);
    connect(m_blinkTimer, &QTimer::timeout, this, &CAlarmEvent::AlarmOnTimer);

    connect(m_ui->m_pBtnAlarm, &QToolButton::clicked, this, &CAlarmEvent::OnAlarmbtnClicked);
    connect(m_ui->m_pBtnEvents, &QToolButton::clicked, this, &CAlarmEvent::OnEventbtnClicked);
    connect(m_ui->m_pClearAlarmBtn, &QToolButton::clicked, this, &CAlarmEvent::OnClear);
    connect(m_ui->m_pVoiceBtn, &QToolButton::clicked, this, &CAlarmEvent::OnVoiceBtnClicked);
    connect(m_ui->m_pAlarmAutoPreviewBtn, &QToolButton::clicked, this, &CAlarmEvent::OnAutoPreviewBtnClicked);
    connect(m_ui->m_pLockBtn, &QPushButton::clicked, this, &CAlarmEvent::OnLock);
    connect(m_ui->m_pBtnShowHideContent, &QPushButton::clicked, this, &CAlarmEvent::OnShowHideContent);
    connect(m_ui->m_pBtnMaxsize, &QPushButton::clicked, this, &CAlarmEvent::OnMaxsizeBtnClicked);

    m_autoHideTimer = new QTimer(this);
    connect(m_autoHideTimer, &QTimer::timeout, this, &CAlarmEvent::OnAutoHide);

    // The casts give the initializer list one element type. All four boxes share a slot that
    // ignores its argument and reads every box again.
    for (QCheckBox* box : {static_cast<QCheckBox*>(m_ui->pMotionChBox), static_cast<QCheckBox*>(m_ui->pVideoChBox),
                           static_cast<QCheckBox*>(m_ui->pInputChBox), static_cast<QCheckBox*>(m_ui->pDeviceChBox)})
        connect(box, &QCheckBox::stateChanged, this, &CAlarmEvent::OnStateChanged);
    connect(m_ui->m_pAlarmView, &OrkaGUIToolkit::CTableView::SignalEditingFinished, this,
            &CAlarmEvent::OnEditingFinished);
    connect(m_ui->m_pAlarmView, &OrkaGUIToolkit::CTableView::SignalClicked, this,
            [this](const QModelIndex& index, OrkaGUIToolkit::CItemDataRole) { OnClickAction(index); });
    connect(m_ui->m_pAlarmView->horizontalHeader(), &QHeaderView::sectionClicked, this, &CAlarmEvent::OnSortTable);
    connect(m_ui->m_pAlarmView, &QWidget::customContextMenuRequested, this, &CAlarmEvent::RightMouseResponse);
    connect(m_alarmReactor, &CAlarmReactor::SignalAutoPreview, this, &CAlarmEvent::OnAutoPreview);
    connect(m_alarmReactor, &CAlarmReactor::SignalAutoEmail, this, &CAlarmEvent::OnAutoEmail);
    // Removal is watched on the source model, since the proxy also reports rows as removed when
    // the filter merely hides them. Insertion is watched on the proxy, so an alarm the filter
    // rejects neither changes the label nor starts the blinking.
    connect(m_alarmModel, &QAbstractItemModel::rowsRemoved, this, &CAlarmEvent::OnAlarmRowRemoved);
    connect(m_alarmProxy, &QAbstractItemModel::rowsInserted, this, &CAlarmEvent::OnAlarmRowInserted);
    connect(m_eventProxy, &QAbstractItemModel::rowsInserted, this, &CAlarmEvent::OnEventRowInserted);

    // ID is only a typedef of int, but the TV wall signal spells its argument that way, and Qt
    // needs the name registered wherever it looks up an argument type by name.
    Base::RegisterMetaType<ID>("ID");
    CPublicClientController* controller = CPublicClientController::Instance();
    if (controller != nullptr)
        connect(this, &CAlarmEvent::SignalShowAlarmVideoOnTvWall, controller,
                &CPublicClientController::SignalShowAlarmVideoOnTvWall);

    // Each change runs OnStateChanged: the filter is in place before the first alarm.
    m_ui->pMotionChBox->setChecked(true);
    m_ui->pVideoChBox->setChecked(true);
    m_ui->pInputChBox->setChecked(true);
    m_ui->pDeviceChBox->setChecked(true);
    // setChecked emits nothing for a box that is already checked in the form, so this direct call
    // makes sure the filter is set in that case too.
    OnStateChanged(Qt::Checked);
    m_ui->m_pBtnEvents->setObjectName(QStringLiteral("m_pBtnEventsUnSel"));
    // The signal connected below reports later changes only; the column's first state comes from
    // this call.
    OnSupportDeviceTypeUpdated();
    if (controller != nullptr)
        connect(controller, &CPublicClientController::SignalSupportDeviceTypeUpdated, this,
                &CAlarmEvent::OnSupportDeviceTypeUpdated);
}

CAlarmEvent::~CAlarmEvent()
{
    // An open preview ends its live view while the panel and its model exist.
    qDeleteAll(findChildren<CAlarmPreview*>(QString(), Qt::FindDirectChildrenOnly));
    // This frees only the form's holder of pointers. The widgets themselves are children of the
    // panel and go with it.
    delete m_ui;
}

// Builds the chain from model through proxy to view for both lists, then shows the alarms. The
// reactor takes the alarm model, so the model is created first.
void CAlarmEvent::InitView()
{
    OrkaGUIToolkit::CTableView* view = m_ui->m_pAlarmView;
    view->setSortingEnabled(true);
    view->setAutoScroll(false);
    // Without this policy the view never emits customContextMenuRequested, and RightMouseResponse
    // would not run.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // OnSelectionChanged asks for selectedRows, which returns only rows selected in full;
    // selecting by rows guarantees that.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    // A cell too narrow is cut at its end (whole in the tool tip), not after its first word.
    view->setWordWrap(false);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);

    m_alarmModel = new CAlarmModel(this);
    m_alarmReactor = new CAlarmReactor(m_alarmModel, this);
    m_alarmProxy = new QSortFilterProxyModel(this);
    m_alarmProxy->setSourceModel(m_alarmModel);
    // The check boxes filter on FlagRole of the content column, not on the text shown there, so
    // translated contents do not affect the filter.
    m_alarmProxy->setFilterKeyColumn(CAlarmModel::ContentColumn);
    m_alarmProxy->setFilterRole(CAlarmModel::FlagRole);
    m_alarmProxy->setSortRole(CAlarmModel::SortRole);
    // With dynamic sorting, a new alarm is filtered and put in its sorted place as it arrives,
    // without another sort call.
    m_alarmProxy->setDynamicSortFilter(true);
    view->setModel(m_alarmProxy);
    // A proxy keeps the source order until it is first sorted. Column 0 goes with SortRole, the
    // same pairing OnSortTable restores later.
    view->sortByColumn(0, view->horizontalHeader()->sortIndicatorOrder());

    UiDataController::CInformationMgr* information = UiDataController::CInformationMgr::Instance();
    m_eventModel = new CEventModel(this, information);
    m_eventProxy = new QSortFilterProxyModel(this);
    m_eventProxy->setSourceModel(m_eventModel);
    m_eventProxy->setDynamicSortFilter(true);

    ShowList(true);
}

// 140 pixels, or what a whole time needs in a wider font.
int CAlarmEvent::TimeColumnWidth() const
{
    // The sample has 19 characters: at about 6 pixels each it needs 114 + 16 = 130, so 140 is
    // used; at 8 pixels it needs 152 + 16 = 168, which wins.
    return qMax(140, m_ui->m_pAlarmView->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
}

// Puts one of the two proxies into the shared view and marks its button as selected. Column widths
// are set anew on each call, so widths dragged by the user are lost; the button slots therefore
// call this only when the list really changes.
void CAlarmEvent::ShowList(bool alarms)
{
    OrkaGUIToolkit::CTableView* view = m_ui->m_pAlarmView;
    // A newly set model brings its own selection model. Dropping the connections to the old one
    // first, and connecting to the current one at the end, keeps exactly one connection to
    // OnSelectionChanged, even if the model stays the same.
    if (view->selectionModel() != nullptr)
        disconnect(view->selectionModel(), nullptr, this, nullptr);
    if (alarms) {
        m_ui->m_pBtnAlarm->setObjectName(QStringLiteral("m_pBtnAlarm"));
        m_ui->m_pBtnEvents->setObjectName(QStringLiteral("m_pBtnEventsUnSel"));
        view->setModel(m_alarmProxy);
        // Room for the usual sources ("Encode Device:Recorder-8CH") and contents
        // ("HDD unFormatted Alarm Start") within the main window's default width.
        const int widths[] = {30, TimeColumnWidth(), 200, 140, 205, 60, 60, 60};
        // A column is at least as wide as its header's text (a translation may be
        // longer), the sorted one with its sort mark beside.
        QHeaderView* header = view->horizontalHeader();
        const QFontMetrics metrics = header->fontMetrics();
        const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        for (int column = 0; column < 8; ++column) {
            const QString text = view->model()->headerData(column, Qt::Horizontal).toString();
            const int sortMark = header->sortIndicatorSection() == column ? mark : 0;
            // For example, a header text of 70 pixels over a column of 60 gives 70 + 12 = 82, and
            // the sorted column gets the width of the sort mark on top.
            view->setColumnWidth(column, qMax(widths[column], metrics.horizontalAdvance(text) + 12 + sortMark));
        }
        view->horizontalHeader()->setStretchLastSection(true);
        // The view and its header are shared with the event list, so the TV wall column's hidden
        // state is applied again for the alarms.
        OnSupportDeviceTypeUpdated();
    } else {
        m_ui->m_pBtnAlarm->setObjectName(QStringLiteral("m_pBtnAlarmUnSel"));
        m_ui->m_pBtnEvents->setObjectName(QStringLiteral("m_pBtnEvents"));
        view->setModel(m_eventProxy);
        view->setColumnWidth(0, TimeColumnWidth());
        view->horizontalHeader()->setStretchLastSection(true);
    }
    // A style sheet matches object names when a widget is polished. Without polishing again, the
    // buttons would keep the look of their former names.
    for (QWidget* button : {static_cast<QWidget*>(m_ui->m_pBtnAlarm), static_cast<QWidget*>(m_ui->m_pBtnEvents)}) {
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CAlarmEvent::OnSelectionChanged);
}

// Module identity

QString CAlarmEvent::GetID() { return QString::fromLatin1(kAlarmEventId); }

QString CAlarmEvent::GetTitle() { return tr("Alarm Event"); }

QString CAlarmEvent::GetDescription() { return QString(); }

QPixmap CAlarmEvent::GetControlPanelIcon() { return QPixmap(); }

QString CAlarmEvent::GetNavigateTitle() { return tr("Alarm Event"); }

QPixmap CAlarmEvent::GetNavigateIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/Navigate/Images/Public/Component/Navigate/AlarmEvent.png"));
}

QString CAlarmEvent::GetMenuTitle() { return tr("Alarm Event"); }

QPixmap CAlarmEvent::GetMenuIcon() { return QPixmap(); }

// The panel is its own page widget, so the docked bar and the tab page are the same object, and
// its lists and state carry over between the two.
QWidget* CAlarmEvent::GetWidget() { return this; }

void CAlarmEvent::OnCreated() {}

// A second call after OnMaxsizeBtnClicked does no harm to the state: OnMaxsizeState sets fixed
// values and toggles nothing, though its signal goes out again.
void CAlarmEvent::OnTabShown() { OnMaxsizeState(); }

void CAlarmEvent::OnTabRemoved() { OnCloseTab(); }

void CAlarmEvent::OnUserLogin() {}

// The panel never reports itself busy, which is why StopBusy does nothing and GetBusyText is
// empty.
bool CAlarmEvent::IsBusy() { return false; }

void CAlarmEvent::StopBusy() {}

QString CAlarmEvent::GetBusyText() { return QString(); }

void CAlarmEvent::ReleaseWidget() {}

// Docked look

void CAlarmEvent::SetBorderImage(QWidget* button, const QString& picture)
{
    button->setStyleSheet(QStringLiteral("QPushButton{border: none;margin:0;border-image:url(%1); }").arg(picture));
}

// The state, height and widgets are set before SignalRaise goes out, so a receiver that asks
// IsExpanded or the height gets the new values.
void CAlarmEvent::Expand()
{
    m_expanded = true;
    setFixedHeight(kExpandedHeight);
    m_ui->m_pAlarmView->show();
    m_ui->pFrameDown->show();
    SetBorderImage(m_ui->m_pBtnShowHideContent, QStringLiteral(":/Orka6300/Alarm/Images/Alarm/Hide.png"));
    m_ui->m_pBtnShowHideContent->setToolTip(tr("Hide"));
    emit SignalRaise(true);
}

void CAlarmEvent::Collapse()
{
    m_expanded = false;
    m_ui->m_pAlarmView->hide();
    m_ui->pFrameDown->hide();
    // Folded, the panel is its top bar again: the unfolded height would
    // leave the bar's buttons below the window's bottom edge.
    setFixedHeight(m_ui->pFrameUp->maximumHeight());
    SetBorderImage(m_ui->m_pBtnShowHideContent, QStringLiteral(":/Orka6300/Alarm/Images/Alarm/Show.png"));
    m_ui->m_pBtnShowHideContent->setToolTip(tr("Show"));
    emit SignalRaise(false);
}

void CAlarmEvent::OnShowHideContent()
{
    show();
    m_ui->m_pBtnMaxsize->show();
    m_ui->m_pBtnShowHideContent->show();
    if (m_expanded)
        Collapse();
    else
        Expand();
}

// Switches between pinned and auto-hide. The picture and tool tip are chosen from the state before
// the flip and name what the next click will do: once auto-hide is on, the tip reads "Lock".
void CAlarmEvent::OnLock()
{
    // A tab page has no folding, so auto-hide is forced off there and the button's look stays as
    // it is.
    if (m_tabPage == 1) {
        m_autoHide = false;
        return;
    }
    if (m_autoHide) {
        SetBorderImage(m_ui->m_pLockBtn, QStringLiteral(":/Orka6300/Alarm/Images/Alarm/Ding.png"));
        m_ui->m_pLockBtn->setToolTip(tr("Auto Hide"));
    } else {
        SetBorderImage(m_ui->m_pLockBtn, QStringLiteral(":/Orka6300/Alarm/Images/Alarm/DingRelease.png"));
        m_ui->m_pLockBtn->setToolTip(tr("Lock"));
    }
    m_autoHide = !m_autoHide;
}

// With auto-hide on, the pointer entering the panel unfolds it and cancels a pending fold. Leaving
// and coming back after 700 ms, for instance, stops the 1000 ms timer before it fires.
void CAlarmEvent::enterEvent(QEvent* event)
{
    if (m_tabPage != 1 && m_autoHide) {
        if (m_autoHideTimer->isActive())
            m_autoHideTimer->stop();
        if (!m_expanded)
            Expand();
    }
    CBaseFrame::enterEvent(event);
}

void CAlarmEvent::leaveEvent(QEvent* event)
{
    // Starting a running timer restarts it, so the full delay counts from the latest leave.
    if (m_tabPage != 1 && m_autoHide && m_expanded)
        m_autoHideTimer->start(kAutoHideMs);
    CBaseFrame::leaveEvent(event);
}

// The timer repeats by default; stopping it here makes it fire once for each leave.
void CAlarmEvent::OnAutoHide()
{
    if (m_tabPage == 1)
        return;
    m_autoHideTimer->stop();
    Collapse();
}

// Tab page

void CAlarmEvent::OnMaxsizeBtnClicked()
{
    OnMaxsizeState();
    CMainWindowManager::Instance()->ShowPage(GetID(), QString());
}

// Turns the docked panel into a full page: the docking buttons go, the list stays visible and
// auto-hide ends. OnCloseTab is its counterpart.
void CAlarmEvent::OnMaxsizeState()
{
    // m_expanded describes the docked panel only, so it is false here although the list is
    // showing.
    m_expanded = false;
    m_ui->m_pLockBtn->hide();
    m_ui->m_pBtnShowHideContent->hide();
    m_ui->m_pBtnMaxsize->hide();
    m_ui->m_pAlarmView->show();
    m_ui->pFrameDown->show();
    // Lift the docked fixed height; resizing to the largest height would ask a
    // free-standing panel for a backing store of many gigabytes.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    m_autoHide = false;
    // A fold still pending from a leave event would otherwise keep the repeating timer running on
    // the page, as OnAutoHide returns there without stopping it.
    m_autoHideTimer->stop();
    m_tabPage = 1;
    emit SignalShowMaxSize();
}

// Returns the panel to the dock, always folded and pinned, whatever it was before it became a
// page. Collapse brings back the fixed height that OnMaxsizeState lifted.
void CAlarmEvent::OnCloseTab()
{
    m_expanded = true;
    m_ui->m_pLockBtn->show();
    m_ui->m_pBtnMaxsize->show();
    m_ui->m_pBtnShowHideContent->show();
    // SignalRaise(false) is sent from here while IsTabPage still returns true;
    // SignalCloseAlarmFromTab follows once all of the state is docked again.
    Collapse();
    SetBorderImage(m_ui->m_pLockBtn, QStringLiteral(":/Orka6300/Alarm/Images/Alarm/Ding.png"));
    m_ui->m_pLockBtn->setToolTip(tr("Auto Hide"));
    m_autoHide = false;
    m_tabPage = 0;
    emit SignalCloseAlarmFromTab();
}

// Lists

void CAlarmEvent::OnAlarmbtnClicked()
{
    // Clicking the button of the list already shown leaves the view alone, with its column widths,
    // selection and scroll position, and only unfolds a docked panel.
    if (!m_alarmListShown) {
        m_alarmListShown = true;
        ShowList(true);
    }
    if (m_tabPage != 1)
        Expand();
}

void CAlarmEvent::OnEventbtnClicked()
{
    if (m_alarmListShown) {
        m_alarmListShown = false;
        ShowList(false);
    }
    if (m_tabPage != 1)
        Expand();
}

// One insertion may cover several rows, and which of them is the newest depends on how the view is
// sorted, so the sort column and direction are passed along with the range.
int CAlarmEvent::NewestRow(int first, int last) const
{
    const QHeaderView* header = m_ui->m_pAlarmView->horizontalHeader();
    return AlarmPanel::NewestRow(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder,
                                 first, last);
}

bool CAlarmEvent::IsBlinking() const { return m_blinkTimer->isActive(); }

// The icon is reset only if it was blinking, since a tick may have left the "off" picture showing.
// Clearing the phase makes the next blinking start with a visible change.
void CAlarmEvent::StopBlink()
{
    if (m_blinkTimer->isActive()) {
        m_blinkTimer->stop();
        m_ui->m_pLabelAlarmIcon->setStyleSheet(IconStyle(QStringLiteral(":/Orka6300/Alarm/Images/Alarm/AlarmOn.png")));
    }
    m_blinkPhase = false;
}

// Handles an alarm row that passed the filter. Of a range inserted at once, only the row chosen by
// NewestRow is used for the notation, the label and the blinking.
void CAlarmEvent::OnAlarmRowInserted(const QModelIndex& parent, int first, int last)
{
    const int row = NewestRow(first, last);
    const QModelIndex preview = m_alarmProxy->index(row, CAlarmModel::PreviewColumn, parent);
    if (!preview.isValid())
        return;
    const bool start = preview.data(CAlarmModel::StartRole).toBool();
    // A stop alarm takes over a notation kept in m_pending under its alarm ID. It is written to
    // the source model, hence the mapping from the proxy row.
    if (!start) {
        const QString notation = m_pending.TakeForStop(preview.data(CAlarmModel::AlarmIDRole).toUInt());
        if (!notation.isEmpty())
            m_alarmModel->setData(m_alarmProxy->mapToSource(m_alarmProxy->index(row, CAlarmModel::NotationColumn)),
                                  notation);
    }
    m_alarmText = m_alarmProxy->index(row, CAlarmModel::ContentColumn).data().toString();
    m_ui->m_pInformationLabel->setText(m_alarmText);
    if (m_active.RowShown(start)) {
        // Restarting a running timer would reset its interval: with alarms arriving every 300 ms,
        // a 500 ms timer would never fire and the icon would stand still.
        if (!m_blinkTimer->isActive())
            m_blinkTimer->start(kBlinkMs);
    } else {
        StopBlink();
    }
}

void CAlarmEvent::OnAlarmRowRemoved(const QModelIndex&, int, int)
{
    // Removing some of the rows changes nothing here; only an empty source model resets the active
    // alarms and ends the blinking.
    if (m_alarmModel->rowCount() == 0) {
        m_active.Clear();
        StopBlink();
    }
}

// Events share the information label with the alarms, so the label shows whichever came last,
// regardless of the list in view.
void CAlarmEvent::OnEventRowInserted(const QModelIndex& parent, int first, int last)
{
    const int row = NewestRow(first, last);
    m_eventText = m_eventProxy->index(row, 1, parent).data().toString();
    m_ui->m_pInformationLabel->setText(m_eventText);
}

// Each tick swaps the picture, so a full cycle lasts two ticks, or 1000 ms. The first tick after
// StopBlink shows the "off" picture.
void CAlarmEvent::AlarmOnTimer()
{
    m_blinkPhase = !m_blinkPhase;
    m_ui->m_pLabelAlarmIcon->setStyleSheet(
        IconStyle(m_blinkPhase ? QStringLiteral(":/Orka6300/Alarm/Images/Alarm/AlarmOff.png")
                               : QStringLiteral(":/Orka6300/Alarm/Images/Alarm/AlarmOn.png")));
    m_ui->m_pLabelAlarmIcon->repaint();
}

void CAlarmEvent::OnStateChanged(int)
{
    m_filter = QRegExp(AlarmPanel::FilterPattern(m_ui->pMotionChBox->isChecked(), m_ui->pVideoChBox->isChecked(),
                                                 m_ui->pInputChBox->isChecked(), m_ui->pDeviceChBox->isChecked()));
    m_alarmProxy->setFilterRegExp(m_filter);
}

void CAlarmEvent::OnSortTable(int section)
{
    if (!m_alarmListShown)
        return;
    // Column 0 sorts by SortRole, the others by their displayed text. A changed role makes the
    // proxy sort again, so the outcome does not depend on whether the view has already handled the
    // click.
    m_alarmProxy->setSortRole(section == 0 ? int(CAlarmModel::SortRole) : int(Qt::DisplayRole));
}

// Sets black text on every selected row. The colour is written to the source model cell by cell,
// so it belongs to the row and stays with it when the sorting changes or the selection moves on.
void CAlarmEvent::OnSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    QSortFilterProxyModel* proxy = m_alarmListShown ? m_alarmProxy : m_eventProxy;
    QAbstractItemModel* source = proxy->sourceModel();
    const QModelIndexList rows = m_ui->m_pAlarmView->selectionModel()->selectedRows(0);
    for (const QModelIndex& index : rows) {
        const QModelIndex sourceIndex = proxy->mapToSource(index);
        for (int column = 0; column < source->columnCount(); ++column)
            source->setData(source->index(sourceIndex.row(), column), QColor(0, 0, 0, 255), Qt::ForegroundRole);
    }
}

// Cell actions

void CAlarmEvent::OnClickAction(const QModelIndex& index)
{
    // The view also shows events, whose columns have other meanings, so the alarm column numbers
    // below apply only while the alarm list is shown.
    if (!m_alarmListShown || !index.isValid())
        return;
    const int row = index.row();
    auto text = [&](int column) { return m_alarmProxy->index(row, column).data().toString(); };
    const QModelIndex preview = m_alarmProxy->index(row, CAlarmModel::PreviewColumn);
    switch (index.column()) {
    case CAlarmModel::PreviewColumn:
        // The alarm is passed by its number rather than by its row, because rows move with
        // sorting, filtering and new alarms.
        OpenPreview(preview.data(CAlarmModel::NumberRole).toUInt());
        break;
    case CAlarmModel::EmailColumn: {
        CPublicClientController* controller = CPublicClientController::Instance();
        // A click by the user is answered with a message if the right is missing; OnAutoEmail
        // makes the same check silently, as nobody asked for that mail.
        if (controller == nullptr || !controller->CheckOtherOperRight(orka6300::Permission::SendEmail, this,
                                                                      UiDataController::NoPrivilegeShowMessage))
            return;
        if (controller->CheckEmailConfigEmpty()) {
            if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(tr("Information"), tr("Do you want to configure email?"),
                                                              this) != 1)
                return;
            controller->ShowEMailConfigWindow();
        }
        const QString body = tr("Alarm Time") + QStringLiteral(": ") + text(CAlarmModel::TimeColumn) +
                             QLatin1Char('\n') + tr("Alarm Source") + QStringLiteral(": ") +
                             text(CAlarmModel::SourceColumn) + QLatin1Char('\n') + tr("Alarm Detail") +
                             QStringLiteral(": ") + text(CAlarmModel::DetailColumn);
        UiDataController::CEmailManager::Instance()->CreateEmail(text(CAlarmModel::ContentColumn), body, QStringList(),
                                                                 0, 1);
        break;
    }
    case CAlarmModel::TvWallColumn:
        // The constructor links this to the controller's signal of the same name; without a
        // controller it reaches only other receivers.
        emit SignalShowAlarmVideoOnTvWall(preview.data(CAlarmModel::LinkCameraRole).toInt(),
                                          preview.data(CAlarmModel::AlarmTypeRole).toInt());
        break;
    default:
        break;
    }
}

CAlarmPreview* CAlarmEvent::GetPreview() const
{
    // A closed preview waits hidden for its deletion: it counts no more.
    for (CAlarmPreview* preview : findChildren<CAlarmPreview*>(QString(), Qt::FindDirectChildrenOnly))
        if (!preview->isHidden())
            return preview;
    return nullptr;
}

// Keeps to one preview: an open one is switched to the alarm, and a new one is made only if none
// is visible. GetPreview skips hidden previews, so the new one counts only once show has run.
void CAlarmEvent::OpenPreview(unsigned number)
{
    CAlarmPreview* preview = GetPreview();
    if (preview != nullptr)
        preview->SetCurrentAlarm(number);
    else
        preview = new CAlarmPreview(number, m_alarmModel, this);
    preview->show();
}

void CAlarmEvent::ClosePreview()
{
    if (CAlarmPreview* preview = GetPreview())
        preview->close();
}

// An open preview is left on its alarm, so automatic opening never takes away what the operator is
// watching. Otherwise the first alarm the model offers is opened.
void CAlarmEvent::OnAutoPreview()
{
    if (GetPreview() != nullptr || m_alarmModel == nullptr)
        return;
    const QModelIndexList alarms = m_alarmModel->GetPreviewAlarms();
    if (alarms.isEmpty())
        return;
    OpenPreview(alarms.first().data(CAlarmModel::NumberRole).toUInt());
}

void CAlarmEvent::OnAutoEmail(const QString& subject, const QString& body)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    if (controller == nullptr ||
        !controller->CheckOtherOperRight(orka6300::Permission::SendEmail, this, UiDataController::NoPrivilegeSilent))
        return;
    UiDataController::CEmailManager::Instance()->CreateEmail(subject, body, QStringList(), 0, 1);
}

// Notations

void CAlarmEvent::OnEditingFinished(const QModelIndex& index)
{
    if (!m_alarmListShown || !index.isValid() || index.column() != CAlarmModel::NotationColumn)
        return;
    // The index may belong to the proxy or already to the source model. All rows below are source
    // rows, so a proxy index is mapped first.
    const QModelIndex edited = index.model() == m_alarmProxy ? m_alarmProxy->mapToSource(index) : index;
    const QString notation = edited.data().toString();
    const int editedRow = edited.row();
    const unsigned number = m_alarmModel->index(editedRow, CAlarmModel::IdColumn).data().toString().toUInt();
    const QModelIndex keys = m_alarmModel->index(editedRow, CAlarmModel::PreviewColumn);

    // Position in this list equals source row, so the partner index returned can be used directly
    // on the model; -1 means there is none. Rows hidden by the filter are included.
    std::vector<std::uint32_t> numbers;
    numbers.reserve(std::size_t(m_alarmModel->rowCount()));
    for (int row = 0; row < m_alarmModel->rowCount(); ++row)
        numbers.push_back(m_alarmModel->index(row, CAlarmModel::IdColumn).data().toString().toUInt());
    const int partner = AlarmPanel::FindPartnerRow(numbers, editedRow, number);
    if (partner != -1)
        m_alarmModel->setData(m_alarmModel->index(partner, CAlarmModel::NotationColumn), notation);
    // The start flag and whether a partner was found are handed over here; OnAlarmRowInserted asks
    // the same object again when a stop row appears.
    m_pending.Edited(keys.data(CAlarmModel::StartRole).toBool(), partner != -1,
                     keys.data(CAlarmModel::AlarmIDRole).toUInt(), notation);

    orka6300::CLocalLog* log = orka6300::GetLocalDataHolder()->GetLocalLog();
    if (log == nullptr)
        return;
    // A notation the file refuses is kept with the alarm rows and told as
    // they are; only a post after the store's stop is refused here.
    if (!log->UpdateAlarmLogComment(
            OrkaGUIToolkit::ConvertFromUnicode(notation).toStdString(), keys.data(CAlarmModel::AlarmTypeRole).toInt(),
            keys.data(CAlarmModel::AlarmTimeRole).toLongLong(), keys.data(CAlarmModel::DeviceIDRole).toInt(),
            keys.data(CAlarmModel::DeviceCategoryRole).toInt(),
            AlarmPanel::ElementTypeOf(keys.data(CAlarmModel::ObjectTypeRole).toInt()),
            keys.data(CAlarmModel::ObjectIDRole).toInt()))
        ORKA_LOG_ERROR("jw", "%s", "The alarm notation was not stored: the local log is closed");
}

// Clearing

void CAlarmEvent::RightMouseResponse(const QPoint&)
{
    // The menu is built on first use and kept as a child of the panel. One "Clear" entry serves
    // both lists, since OnClear checks which is shown.
    if (m_menu == nullptr) {
        m_menu = new OrkaGUIToolkit::CMenu(this);
        m_menu->addAction(tr("Clear"), this, &CAlarmEvent::OnClear);
    }
    m_menu->exec(QCursor::pos());
}

// Empties the shown list only, after a question that any answer but 1 declines. An empty list
// returns before the question is asked.
void CAlarmEvent::OnClear()
{
    if (m_alarmListShown) {
        if (m_alarmModel->rowCount() == 0 ||
            OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
                tr("Information"), tr("Are you sure you want to clear alarm information?"), this) != 1)
            return;
        // The preview works on the alarm model, so it is closed before the rows disappear.
        ClosePreview();
        m_alarmModel->ClearAlarms();
        // The alarm center keeps active alarms of its own, apart from the model, so both are
        // cleared together.
        orka6300::CAlarmCenter::Instance().ClearActiveAlarms();
        m_ui->m_pInformationLabel->clear();
        m_active.Clear();
        StopBlink();
    } else {
        if (m_eventModel->rowCount() == 0 ||
            OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
                tr("Information"), tr("Are you sure you want to clear event information?"), this) != 1)
            return;
        m_eventModel->removeRows(0, m_eventModel->rowCount());
        m_ui->m_pInformationLabel->clear();
    }
}

// Switches

void CAlarmEvent::OnVoiceBtnClicked()
{
    if (m_alarmReactor->IsSoundEnabled()) {
        m_alarmReactor->SetSoundEnabled(false);
        m_ui->m_pVoiceBtn->setIcon(QIcon(QStringLiteral(":/Orka6300/Alarm/Images/Alarm/VolumeOff.png")));
        m_ui->m_pVoiceBtn->setToolTip(tr("Open Sound"));
    } else {
        m_alarmReactor->SetSoundEnabled(true);
        m_ui->m_pVoiceBtn->setIcon(QIcon(QStringLiteral(":/Orka6300/Alarm/Images/Alarm/VolumeOpen.png")));
        m_ui->m_pVoiceBtn->setToolTip(tr("Close Sound"));
    }
}

void CAlarmEvent::OnAutoPreviewBtnClicked()
{
    if (m_alarmModel == nullptr)
        return;
    if (m_alarmReactor->IsAutoPreviewEnabled()) {
        m_alarmReactor->SetAutoPreviewEnabled(false);
        m_ui->m_pAlarmAutoPreviewBtn->setIcon(QIcon(QStringLiteral(":/Orka6300/Alarm/Images/Alarm/AlarmImageOff.png")));
        m_ui->m_pAlarmAutoPreviewBtn->setToolTip(tr("Open AutoPreview"));
    } else {
        m_alarmReactor->SetAutoPreviewEnabled(true);
        m_ui->m_pAlarmAutoPreviewBtn->setIcon(QIcon(QStringLiteral(":/Orka6300/Alarm/Images/Alarm/AlarmImageOn.png")));
        m_ui->m_pAlarmAutoPreviewBtn->setToolTip(tr("Close AutoPreview"));
    }
}

void CAlarmEvent::OnSupportDeviceTypeUpdated()
{
    // Without a controller the list stays empty, and the column is then decided on an empty list.
    std::vector<int> categories;
    if (CPublicClientController* controller = CPublicClientController::Instance())
        controller->GetSupportDeviceTypeList(categories);
    m_tvWallColumn = AlarmPanel::ShowsTvWallColumn(categories);
    m_ui->m_pAlarmView->setColumnHidden(CAlarmModel::TvWallColumn, !m_tvWallColumn);
}

} // namespace Orka6300
