/*
 * Builds a dialog from stacked parts: a title bar of its own, an area for the caller's content and
 * a row of buttons. The constructor creates the bar and both standard buttons even when they are
 * unwanted and only hides them, so the setters can use them without null checks. A click on
 * confirm or cancel emits a signal and then closes the dialog if the matching flag is set, while
 * an added button ends it with its own result. Mouse events on the title bar pass through an event
 * filter that drags the window or switches full screen. A few null-tolerant helpers also size any
 * widget.
 */
#include "OrkaGUIToolkit/BaseDialog.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>

#include "OrkaGUIToolkit/GuiUtil.h"

namespace OrkaGUIToolkit {

void CWidgetSizeFactory::ShowNormal(QWidget* widget, const QSize& size)
{
    if (widget == nullptr)
        return;
    // Full screen or maximized state is left first, so that the size applies to the normal window;
    // centring comes last, once that size is set.
    widget->showNormal();
    widget->resize(size);
    MoveToScreenCenter(widget);
}

void CWidgetSizeFactory::ShowFullScreen(QWidget* widget)
{
    if (widget != nullptr)
        widget->showFullScreen();
}

bool CWidgetSizeFactory::IsFullScreen(const QWidget* widget) { return widget != nullptr && widget->isFullScreen(); }

CBaseDialog::CBaseDialog(QWidget* parent, bool confirmBtn, bool cancelBtn, bool modal, bool sizeGrip, bool titleBar)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CBaseDialog"));
    setModal(modal);
    if (titleBar)
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    auto* outer = new QVBoxLayout(this);
    // The one-pixel margin keeps the child widgets off the border that paintEvent draws.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    m_pTitleBar = new QWidget(this);
    m_pTitleBar->setObjectName(QStringLiteral("m_pTitleBar"));
    m_pTitleBar->setFixedHeight(28);
    // A plain child widget does not paint its Window colour by itself; without this the palette
    // set below would not show as background.
    m_pTitleBar->setAutoFillBackground(true);
    QPalette titlePalette = m_pTitleBar->palette();
    titlePalette.setColor(QPalette::Window, QColor(0x3a, 0x3f, 0x47));
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    m_pTitleBar->setPalette(titlePalette);
    m_pTitleLayout = new QHBoxLayout(m_pTitleBar);
    m_pTitleLayout->setContentsMargins(8, 0, 4, 0);
    m_pTitleLabel = new QLabel(m_pTitleBar);
    m_pTitleLabel->setObjectName(QStringLiteral("m_pTitleLabel"));
    m_pTitleLayout->addWidget(m_pTitleLabel, 1);
    m_pCloseBtn = new QToolButton(m_pTitleBar);
    m_pCloseBtn->setObjectName(QStringLiteral("m_pCloseBtn"));
    m_pCloseBtn->setText(QStringLiteral("\u00d7"));
    m_pCloseBtn->setAutoRaise(true);
    m_pCloseBtn->setFocusPolicy(Qt::ClickFocus);
    m_pCloseBtn->setPalette(titlePalette);
    // Even hidden, the button keeps its place in the layout, which AddTitleWidget uses to find
    // where to insert.
    m_pCloseBtn->hide();
    m_pTitleLayout->addWidget(m_pCloseBtn);
    m_pTitleBar->installEventFilter(this);
    m_pTitleBar->setVisible(titleBar);
    outer->addWidget(m_pTitleBar);

    m_pSetUpUiWidget = new QWidget(this);
    m_pSetUpUiWidget->setObjectName(QStringLiteral("m_pSetUpUiWidget"));
    outer->addWidget(m_pSetUpUiWidget, 1);

    // Created without a parent; the addLayout call below hands it to the outer layout, which then
    // owns it.
    auto* buttons = m_pButtonLayout = new QHBoxLayout;
    buttons->setContentsMargins(10, 6, 10, 10);
    // Its own spacing: the outer layout's 0 would make the buttons touch.
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_pConfirmBtn = new QPushButton(tr("OK"), this);
    m_pConfirmBtn->setObjectName(QStringLiteral("m_pConfirmBtn"));
    m_pConfirmBtn->setDefault(true);
    m_pCancelBtn = new QPushButton(tr("Cancel"), this);
    m_pCancelBtn->setObjectName(QStringLiteral("m_pCancelBtn"));
    buttons->addWidget(m_pConfirmBtn);
    buttons->addWidget(m_pCancelBtn);
    GiveRoom(m_pConfirmBtn);
    GiveRoom(m_pCancelBtn);
    m_pConfirmBtn->setVisible(confirmBtn);
    m_pCancelBtn->setVisible(cancelBtn);
    outer->addLayout(buttons);
    if (sizeGrip)
        outer->addWidget(new QSizeGrip(this), 0, Qt::AlignRight | Qt::AlignBottom);

    connect(m_pCloseBtn, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_pConfirmBtn, &QPushButton::clicked, this, &CBaseDialog::OnConfirmClicked);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &CBaseDialog::OnCancelClicked);
}

CBaseDialog::~CBaseDialog() = default;

// The area's layout is made at the first call. The content becomes a child of the area and is
// deleted with it; a further call adds below the earlier content and does not replace it.
void CBaseDialog::SetContentWnd(QWidget* content)
{
    if (content == nullptr)
        return;
    QLayout* layout = m_pSetUpUiWidget->layout();
    if (layout == nullptr) {
        layout = new QVBoxLayout(m_pSetUpUiWidget);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    content->setParent(m_pSetUpUiWidget);
    layout->addWidget(content);
}

void CBaseDialog::SetTitle(const QString& title)
{
    m_pTitleLabel->setText(title);
    setWindowTitle(title);
}

// Reads the label, so a title set through setWindowTitle alone is not seen here.
QString CBaseDialog::GetTitle() const { return m_pTitleLabel->text(); }

void CBaseDialog::AddTitleWidget(QWidget* widget)
{
    if (widget != nullptr)
        m_pTitleLayout->insertWidget(m_pTitleLayout->indexOf(m_pCloseBtn), widget);
}

void CBaseDialog::SetConfirmBtnText(const QString& text)
{
    m_pConfirmBtn->setText(text);
    GiveRoom(m_pConfirmBtn);
}

void CBaseDialog::SetCancelBtnText(const QString& text)
{
    m_pCancelBtn->setText(text);
    GiveRoom(m_pCancelBtn);
}

void CBaseDialog::GiveRoom(QPushButton* button)
{
    // A longer text ("Don't Save") would fill the style's narrow button to its edges.
    button->ensurePolished();
    // Polishing comes first so that the text is measured in its final font. A text 40 pixels wide
    // gives 64 and so gets the minimum of 75; one 90 wide gets 114.
    button->setMinimumWidth(std::max(75, button->fontMetrics().horizontalAdvance(button->text()) + 24));
}

void CBaseDialog::SetConfirmBtnVisible(bool visible) { m_pConfirmBtn->setVisible(visible); }

void CBaseDialog::SetCancelBtnVisible(bool visible) { m_pCancelBtn->setVisible(visible); }

// Inserts before the cancel button, so added buttons stand after confirm in the order they were
// added. Results 0 and 1 equal Qt's Rejected and Accepted; other values are needed to tell such a
// button apart.
QPushButton* CBaseDialog::AddButton(const QString& text, int result)
{
    auto* button = new QPushButton(text, this);
    GiveRoom(button);
    m_pButtonLayout->insertWidget(m_pButtonLayout->indexOf(m_pCancelBtn), button);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

void CBaseDialog::OnConfirmClicked()
{
    emit SignalClickedOKBtn();
    // Read after the signal, so directly connected slots run while the dialog is still open.
    if (m_confirmCloses)
        accept();
}

// The title bar's close button is connected straight to reject and does not emit this signal.
void CBaseDialog::OnCancelClicked()
{
    emit SignalClickedCancleBtn();
    if (m_cancelCloses)
        reject();
}

bool CBaseDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pTitleBar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && !isFullScreen()) {
                m_dragging = true;
                // The pointer's distance from the window's corner, kept for the whole drag. A
                // press at (510, 305) on a window at (400, 300) stores (110, 5); moving to (600,
                // 400) then puts the corner at (490, 395).
                m_dragOffset = mouse->globalPos() - frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging)
                move(static_cast<QMouseEvent*>(event)->globalPos() - m_dragOffset);
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        case QEvent::MouseButtonDblClick:
            // Qt delivers the second press of a double click as this event, so it starts no drag.
            if (m_titleDoubleClick) {
                if (isFullScreen())
                    showNormal();
                else
                    showFullScreen();
            }
            break;
        default:
            break;
        }
    }
    // Events are only observed above and still go on to the base class.
    return QDialog::eventFilter(watched, event);
}

void CBaseDialog::showEvent(QShowEvent* event)
{
    // Qt places an unplaced dialog on its parent's window, which for a dialog opened
    // from a menu is the menu closing at the screen's edge. Placed again at each opening.
    const bool placed = PlaceOnShow(this, event);
    // The base class positions a dialog whose WA_Moved is unset, so placing comes before it.
    // Clearing the attribute afterwards makes the dialog count as unplaced at its next opening.
    QDialog::showEvent(event);
    if (placed)
        setAttribute(Qt::WA_Moved, false);
}

void CBaseDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The frameless window draws its own one-pixel border.
    QPainter painter(this);
    painter.setPen(QColor(0x3a, 0x3f, 0x47));
    // A one-pixel outline covers one pixel more than its rectangle's width and height, so without
    // the -1 the right and bottom edges would fall outside the dialog.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace OrkaGUIToolkit
