#pragma once

// The local player's play-speed button with its pop-up speed slider.

#include <QFrame>
#include <QToolButton>

#include "OrkaGUIToolkit/Widgets.h"

// Seven speed ranks; reports the operator's moves as slower or faster with
// the number of ranks moved.
class CPlaySlider : public OrkaGUIToolkit::CRankSlider
{
    Q_OBJECT

public:
    explicit CPlaySlider(QWidget* parent = nullptr);
    // Back to normal speed, without a slow or fast report.
    void Reset();

signals:
    void SignalSlow(int rank, int steps);
    void SignalFast(int rank, int steps);

public slots:
    void OnValueChanged(int rank);

private:
    int m_lastRank;
};

// The pop-up that holds the slider; it hides when the mouse leaves.
class CSliderFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CSliderFrame(QWidget* parent = nullptr);
    CPlaySlider* GetSlider() const { return pSlider; }
    void ResetSpeed();

signals:
    void SignalSlow(int rank, int steps);
    void SignalFast(int rank, int steps);
    void SignalNormal();

protected:
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CPlaySlider* pSlider;
};

class CPlayButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CPlayButton(QWidget* parent = nullptr);
    void HideSpeedFrame();
    void ResetSpeed();
    CSliderFrame* GetSpeedFrame() const { return m_pFrame; }

signals:
    void SignalSlow(int steps);
    void SignalFast(int steps);

public slots:
    void OnSlow(int rank, int steps);
    void OnFast(int rank, int steps);
    void OnNormal();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    CSliderFrame* m_pFrame;
};
