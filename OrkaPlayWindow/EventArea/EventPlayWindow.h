#pragma once

// The small live video window of the motion and tampering pages: the
// camera's live stream in a label through a live view controller, the
// detection area drawn with the mouse (the area controller's editors), and
// that area drawn into every displayed frame through the engine's draw
// callback. Stream failures show in the event tip; the area stays editable.

#include <QFrame>
#include <QRect>

#include <vector>

#include "OrkaPlayWindow/PlayWindowEvent.h"

class QLabel;
class QPainter;
class CEventAreaController;
class CLiveViewController;
class CLiveViewControllerPlugin;
class CLiveViewEventTip;

class CEventPlayWindow : public QFrame
{
    Q_OBJECT

public:
    // The reference frames of the two area formats.
    static constexpr int kReferenceWidth = 352;
    static constexpr int kTallHeight = 288;
    static constexpr int kShortHeight = 240;
    static constexpr int kTallRows = 18;
    static constexpr int kShortRows = 15;
    static constexpr int kColumns = 22;

    // plugin: not owned; it outlives the window.
    CEventPlayWindow(CLiveViewControllerPlugin* plugin, QWidget* parent = nullptr);
    ~CEventPlayWindow() override;

    bool IsPreviewing() const;
    bool StartPreview(int cameraID, int streamType);
    // Removes the draw callback first; nothing when not previewing.
    void StopPreview();
    // 352 x 288 with 18 rows (tall) or 352 x 240 with 15 rows, 22 columns.
    void SetAreaReference(bool tall);
    // 0 none, 1 motion grid, 2 cover rectangle.
    void SetAreaMode(int mode);
    void SelectWholeArea(bool all);
    void SetMotionCells(const std::vector<bool>& cells);
    void GetMotionCells(std::vector<bool>& cells) const;
    void SetCoverRect(int left, int top, int right, int bottom);
    QRect GetCoverRect() const;
    void ClearCoverRect();
    void InstallDrawCallback();
    void RemoveDrawCallback();
    void DrawArea(QPainter* painter) const;

    CLiveViewController* GetLiveViewController() const { return m_pController; }

public slots:
    void OnUpdateLiveViewState(const OrkaPlayWindow::CLiveViewEvent& event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_pLiveViewWindow = nullptr;
    CLiveViewController* m_pController = nullptr;
    CLiveViewEventTip* m_pLiveViewEventTip = nullptr;
    CEventAreaController* m_pAreaController = nullptr;
    CLiveViewControllerPlugin* m_pPlugin = nullptr;
};

// The engine's draw callback; user is the window.
void EventPlayWindowDrawCallback(long port, QPainter* painter, long user);
