/*
 * Builds a one-line strip from a label and a checkable tool button, and restyles it whenever the
 * pointer or the checked state may have changed. A left click on the strip is passed to the button
 * as a click, so both routes toggle the same state and leave through SignalClicked. The look is
 * not stored anywhere: OnUpdateStyle works it out afresh from the cursor and the button, and
 * StyleSheet turns those two facts into text.
 */
#include "ui/DeviceManagement/AdvancedSearchWidget.h"
#include "pictures/Icon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace Orka6300 {

CAdvancedSearchWidget::CAdvancedSearchWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CAdvancedSearchWidgetUi"));
    resize(143, 24);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pAdvancedBottomFrame = new QFrame(this);
    m_pAdvancedBottomFrame->setObjectName(QStringLiteral("m_pAdvancedBottomFrame"));
    m_pAdvancedBottomFrame->setFrameShape(QFrame::NoFrame);
    m_pAdvancedBottomFrame->setFrameShadow(QFrame::Raised);
    outer->addWidget(m_pAdvancedBottomFrame, 1, 0);
    auto* inner = new QGridLayout(m_pAdvancedBottomFrame);
    inner->setObjectName(QStringLiteral("gridLayout"));
    inner->setContentsMargins(0, 0, 0, 2);
    m_pLabel = new QLabel(m_pAdvancedBottomFrame);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setText(QCoreApplication::translate("CAdvancedSearchWidgetUi", "Device type instruction"));
    inner->addWidget(m_pLabel, 0, 0);
    m_pAdvancedSearchTbtn = new QToolButton(m_pAdvancedBottomFrame);
    m_pAdvancedSearchTbtn->setObjectName(QStringLiteral("m_pAdvancedSearchTbtn"));
    m_pAdvancedSearchTbtn->setCheckable(true);
    m_pAdvancedSearchTbtn->setAutoRaise(true);
    inner->addWidget(m_pAdvancedSearchTbtn, 0, 1);

    // SignalClicked goes out first, while the restyle is queued: it runs from the event loop after
    // the owner's direct slots have resized the panel, and so measures the cursor against the new
    // geometry.
    connect(m_pAdvancedSearchTbtn, &QToolButton::clicked, this, &CAdvancedSearchWidget::SignalClicked);
    connect(m_pAdvancedSearchTbtn, &QToolButton::clicked, this, &CAdvancedSearchWidget::OnUpdateStyle,
            Qt::QueuedConnection);
    OnUpdateStyle();
}

QString CAdvancedSearchWidget::StyleSheet(bool inside, bool checked)
{
    const QString folder = QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/");
    const QString frame =
        inside ? QStringLiteral("AdvancedBackgroundHover.png") : QStringLiteral("AdvancedBackground.png");
    QString icon = checked ? QStringLiteral("AdvancedShrink") : QStringLiteral("AdvancedExpand");
    icon += inside ? QStringLiteral("Hover.png") : QStringLiteral(".png");
    const QString colour = inside ? QStringLiteral("rgb(200, 0, 0)") : QStringLiteral("rgb(26, 98, 160)");
    // An unchecked strip under the pointer, for example, takes AdvancedBackgroundHover.png and
    // AdvancedExpandHover.png. The frame rule selects by object name, so renaming the frame loses
    // its background.
    return QStringLiteral("QFrame#m_pAdvancedBottomFrame{border-image:url(%1%2) 1 0 1 0;border-width:1px 0 1px 0;} "
                          "QToolButton{background:transparent;qproperty-icon:url(%1%3);qproperty-iconSize:9px 9px;} "
                          "QLabel{color: %4;}")
        .arg(folder, frame, icon, colour);
}

void CAdvancedSearchWidget::OnUpdateStyle()
{
    // The cursor itself is asked because the queued call after a click brings no event with a
    // position.
    const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
    setStyleSheet(StyleSheet(inside, m_pAdvancedSearchTbtn->isChecked()));
}

void CAdvancedSearchWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the strip does not toggle, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        m_pAdvancedSearchTbtn->click();
        return;
    }
    event->ignore();
    QWidget::mouseReleaseEvent(event);
}

void CAdvancedSearchWidget::enterEvent(QEvent* event)
{
    OnUpdateStyle();
    QWidget::enterEvent(event);
}

void CAdvancedSearchWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    OnUpdateStyle();
}

} // namespace Orka6300
