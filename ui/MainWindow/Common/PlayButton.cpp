/*
 * Carries the operator's moves of a pop-up speed slider out of a tool button as slower and faster
 * steps. CPlaySlider compares each new rank with the last one, CSliderFrame passes the result on
 * unchanged, and CPlayButton turns the rank into its own text and sends on the steps alone. A
 * reset runs the other way, from button to frame to slider, and SignalNormal then comes back up to
 * restore the button's text.
 */
#include "ui/MainWindow/Common/PlayButton.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QToolButton>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "ui/MainWindow/State/WidgetRules.h"

using namespace MainWindowCommon;

CPlaySlider::CPlaySlider(QWidget* parent) : OrkaGUIToolkit::CRankSlider(parent), m_lastRank(kNormalSpeedRank)
{
    setFixedSize(155, 30);
    setOrientation(Qt::Horizontal);
    SetTickTexts(SpeedTickTexts());
    SetTextPosition(0);
    SetRank(kNormalSpeedRank);
    // Connected last, so that setting the first rank above does not reach OnValueChanged.
    connect(this, &OrkaGUIToolkit::CRankSlider::SignalRankChanged, this, &CPlaySlider::OnValueChanged);
}

void CPlaySlider::Reset()
{
    // Must come before SetRank: a rank change that SetRank reports is then compared with the same
    // rank and is no move.
    m_lastRank = kNormalSpeedRank;
    SetRank(kNormalSpeedRank);
}

void CPlaySlider::OnValueChanged(int rank)
{
    const SpeedMove move = GetSpeedMove(m_lastRank, rank);
    // Stored before the signals go out, so that a slot which resets the slider meanwhile is not
    // overwritten afterwards.
    m_lastRank = rank;
    if (move.steps == 0)
        return;
    if (move.slow)
        emit SignalSlow(rank, move.steps);
    else
        emit SignalFast(rank, move.steps);
}

CSliderFrame::CSliderFrame(QWidget* parent) : QFrame(parent, Qt::Popup), pSlider(new CPlaySlider(this))
{
    setObjectName(QStringLiteral("CSliderFrame"));
    setWindowTitle(QStringLiteral("CSliderFrame"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(3, 3, 3, 3);
    pSlider->setObjectName(QStringLiteral("pSlider"));
    pSlider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Replaces the 155 by 30 of the slider's own constructor: the frame's 155 by 36 less the
    // margin of 3 on each side leaves 149 by 30.
    pSlider->setFixedSize(149, 30);
    pSlider->setStyleSheet(QString());
    pSlider->setPageStep(1);
    grid->addWidget(pSlider, 0, 0);
    setFixedSize(155, 36);
    setAttribute(Qt::WA_WindowPropagation);
    connect(pSlider, &CPlaySlider::SignalSlow, this, &CSliderFrame::SignalSlow);
    connect(pSlider, &CPlaySlider::SignalFast, this, &CSliderFrame::SignalFast);
}

void CSliderFrame::ResetSpeed()
{
    pSlider->Reset();
    emit SignalNormal();
}

void CSliderFrame::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    hide();
}

void CSliderFrame::mousePressEvent(QMouseEvent* event)
{
    // The click on the button that closes the pop-up must not reach the
    // button again, or it would open the pop-up at once.
    if (QWidget* button = parentWidget()) {
        // An open pop-up also gets presses outside itself, so the button and the press are
        // compared in screen coordinates.
        const QRect buttonRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (buttonRect.contains(event->globalPos()))
            setAttribute(Qt::WA_NoMouseReplay);
    }
    QFrame::mousePressEvent(event);
}

CPlayButton::CPlayButton(QWidget* parent) : QToolButton(parent), m_pFrame(new CSliderFrame(this))
{
    connect(m_pFrame, &CSliderFrame::SignalSlow, this, &CPlayButton::OnSlow);
    connect(m_pFrame, &CSliderFrame::SignalFast, this, &CPlayButton::OnFast);
    connect(m_pFrame, &CSliderFrame::SignalNormal, this, &CPlayButton::OnNormal);
}

void CPlayButton::HideSpeedFrame() { m_pFrame->hide(); }

void CPlayButton::ResetSpeed() { m_pFrame->ResetSpeed(); }

void CPlayButton::OnSlow(int rank, int steps)
{
    setText(SpeedText(rank));
    emit SignalSlow(steps);
}

void CPlayButton::OnFast(int rank, int steps)
{
    setText(SpeedText(rank));
    emit SignalFast(steps);
}

void CPlayButton::OnNormal() { setText(SpeedText(kNormalSpeedRank)); }

void CPlayButton::mousePressEvent(QMouseEvent* event)
{
    QToolButton::mousePressEvent(event);
    if (m_pFrame->isVisible()) {
        m_pFrame->hide();
        return;
    }
    // Centred above the button, kept on the screen.
    const QPoint place = mapToGlobal(QPoint((width() - m_pFrame->width()) / 2, -m_pFrame->height()));
    // For a button 35 wide, (35 - 155) / 2 = -60 starts the frame 60 pixels left of it, and -36
    // puts the frame's bottom on the button's top.
    const QRect wanted(place, m_pFrame->size());
    const QRect available = OrkaGUIToolkit::GetAvailableGeometry(wanted, this);
    m_pFrame->move(available.topLeft() != wanted.topLeft() ? available.topLeft() : place);
    m_pFrame->show();
}
