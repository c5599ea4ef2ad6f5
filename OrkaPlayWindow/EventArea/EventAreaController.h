#pragma once

// The detection area of the event live view window: forwards mouse input,
// drawing and area data to the editor of the current mode (0 none, 1 the
// motion grid, 2 the cover rectangle). The mode is read by the draw callback
// on whatever thread the engine draws.

#include <QObject>
#include <QRect>

#include <atomic>
#include <vector>

class QPainter;
class QWidget;
class CMotionAreaHandler;
class CCoverAreaHandler;

class CEventAreaController : public QObject
{
    Q_OBJECT

public:
    enum Mode
    {
        ModeNone = 0,
        ModeMotion = 1,
        ModeCover = 2,
    };

    // The editors are children of the area window and die with it.
    explicit CEventAreaController(QWidget* areaWindow);
    ~CEventAreaController() override;

    void SetReference(const QRect& reference, int rows, int columns);
    void SetMode(int mode);
    int GetMode() const { return m_mode.load(); }
    void SelectAll(bool all);
    void Draw(QPainter* painter) const;
    // The cursor is left as it is in mode 0.
    void MousePress(int x, int y, Qt::CursorShape& cursor);
    void MouseMove(int x, int y, Qt::CursorShape& cursor);
    void MouseRelease(int x, int y, Qt::CursorShape& cursor);

    // Only in mode 1.
    void SetMotionCells(const std::vector<bool>& cells);
    void GetMotionCells(std::vector<bool>& cells) const;
    // Only in mode 2; the get gives a null rectangle in any other mode.
    void SetCoverRect(int left, int top, int right, int bottom);
    QRect GetCoverRect() const;
    void ClearCoverRect();

private:
    CMotionAreaHandler* m_pMotion = nullptr;
    CCoverAreaHandler* m_pCover = nullptr;
    std::atomic<int> m_mode{ModeNone};
};
