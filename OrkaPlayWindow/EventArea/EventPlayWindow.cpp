/*
 * Joins live video, an editable detection area and a failure tip in one widget. Mouse events go to
 * the area controller, and the engine's draw callback paints the same area over the video by way
 * of DrawArea. Starting a preview and installing that callback are separate calls, left to the
 * owner, while StopPreview and the destructor remove it themselves. Preview state comes back as
 * queued events, which OnUpdateLiveViewState turns into tip text or a repaint.
 */
#include "OrkaPlayWindow/EventArea/EventPlayWindow.h"

#include <QLabel>
#include <QMouseEvent>

#include "Base/Error.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaPlayWindow/EventArea/EventAreaController.h"
#include "OrkaPlayWindow/LiveView/LiveViewEventTip.h"
#include "OrkaPlayWindow/LiveViewPlugin.h"
#include "OrkaPlayWindow/controller/LiveView/LiveViewController.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupInterfaces.h"

CEventPlayWindow::CEventPlayWindow(CLiveViewControllerPlugin* plugin, QWidget* parent)
    : QFrame(parent), m_pPlugin(plugin)
{
    // Queued delivery of the state signal copies its event argument, which needs a registered meta
    // type.
    OrkaPlayWindow::CLiveViewEvent::RegisterMetaType();
    // Moves must arrive without a button held, so that the area controller can change the cursor
    // on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    m_pLiveViewWindow = new QLabel(this);
    m_pLiveViewWindow->setObjectName("m_pLiveViewWindow");
    m_pLiveViewWindow->move(0, 0);
    m_pLiveViewWindow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pLiveViewWindow->setMouseTracking(true);
    // The label lies under the pointer; the window takes the mouse.
    m_pLiveViewWindow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pLiveViewWindow->raise();

    m_pController = new CLiveViewController(this, m_pLiveViewWindow, nullptr, plugin);

    m_pLiveViewEventTip = new CLiveViewEventTip(1, this);
    m_pLiveViewEventTip->setObjectName("m_pLiveViewEventTip");
    m_pLiveViewEventTip->raise();
    m_pLiveViewEventTip->hide();

    m_pAreaController = new CEventAreaController(this);
    // A cell of the tall frame is 352 / 22 = 16 wide and 288 / 18 = 16 high; the short frame gives
    // 240 / 15 = 16 as well, so both formats use square cells.
    m_pAreaController->SetReference(QRect(0, 0, kReferenceWidth, kTallHeight), kTallRows, kColumns);
    m_pAreaController->SetMode(CEventAreaController::ModeNone);

    // Queued, so the slot runs later from this window's event loop, whatever thread emits; by then
    // IsPreviewing may already have changed.
    connect(m_pController, &CLiveViewController::SignalUpdateLiveViewState, this,
            &CEventPlayWindow::OnUpdateLiveViewState, Qt::QueuedConnection);
}

CEventPlayWindow::~CEventPlayWindow()
{
    // The callback names this window: gone before the controller stops.
    if (IsPreviewing())
        RemoveDrawCallback();
}

bool CEventPlayWindow::IsPreviewing() const { return m_pController->IsPreview(); }

bool CEventPlayWindow::StartPreview(int cameraID, int streamType)
{
    return m_pController->StartPreview(cameraID, streamType);
}

// The callback is cleared while the controller still previews, and nothing here puts it back:
// after a new StartPreview the owner calls InstallDrawCallback again.
void CEventPlayWindow::StopPreview()
{
    if (!IsPreviewing())
        return;
    RemoveDrawCallback();
    m_pController->StopPreview();
}

void CEventPlayWindow::SetAreaReference(bool tall)
{
    m_pAreaController->SetReference(QRect(0, 0, kReferenceWidth, tall ? kTallHeight : kShortHeight),
                                    tall ? kTallRows : kShortRows, kColumns);
}

void CEventPlayWindow::SetAreaMode(int mode) { m_pAreaController->SetMode(mode); }

void CEventPlayWindow::SelectWholeArea(bool all) { m_pAreaController->SelectAll(all); }

void CEventPlayWindow::SetMotionCells(const std::vector<bool>& cells) { m_pAreaController->SetMotionCells(cells); }

void CEventPlayWindow::GetMotionCells(std::vector<bool>& cells) const { m_pAreaController->GetMotionCells(cells); }

void CEventPlayWindow::SetCoverRect(int left, int top, int right, int bottom)
{
    m_pAreaController->SetCoverRect(left, top, right, bottom);
}

QRect CEventPlayWindow::GetCoverRect() const { return m_pAreaController->GetCoverRect(); }

void CEventPlayWindow::ClearCoverRect() { m_pAreaController->ClearCoverRect(); }

// Hands this window's address to the engine as the user value, so the registration must end before
// the window does.
void CEventPlayWindow::InstallDrawCallback()
{
    m_pController->RegisterDrawFun(&EventPlayWindowDrawCallback, reinterpret_cast<long>(this));
}

void CEventPlayWindow::RemoveDrawCallback() { m_pController->RegisterDrawFun(nullptr, 0); }

void CEventPlayWindow::DrawArea(QPainter* painter) const { m_pAreaController->Draw(painter); }

void CEventPlayWindow::OnUpdateLiveViewState(const OrkaPlayWindow::CLiveViewEvent& event)
{
    orka6300::ICamera* camera = m_pPlugin == nullptr ? nullptr : m_pPlugin->GetCamera(event.GetCameraID());
    if (camera != nullptr && camera->GetID() != event.GetCameraID())
        camera = nullptr;
    switch (event.GetType()) {
    case PreviewLogical::PreviewStarted:
    case PreviewLogical::StreamBack:
        m_pLiveViewEventTip->ClearTipText();
        break;
    case PreviewLogical::PreviewStopped: // the controller's stop has written the live view log
        m_pLiveViewEventTip->ClearTipText();
        update();
        break;
    case PreviewLogical::StreamLost:
    case PreviewLogical::StreamStillLost: {
        // Set before GetErrorInfo is asked for its text, and even when no camera is found and the
        // tip stays as it was.
        Base::Error::SetLastError(event.GetValue1(), event.GetValue2());
        if (camera == nullptr)
            break;
        CPublicClientController* client = CPublicClientController::Instance();
        m_pLiveViewEventTip->SetTipText(OrkaGUIToolkit::ConvertToUnicode(camera->GetName().c_str()) + " " +
                                        tr("Get stream failed, begin reconnect.") + " " +
                                        (client == nullptr ? QString() : client->GetErrorInfo()));
        // SetTipText places the label but does not show it, so that is done here.
        m_pLiveViewEventTip->show();
        break;
    }
    default:
        break;
    }
}

void CEventPlayWindow::mousePressEvent(QMouseEvent* event)
{
    // The shape in use goes in and the shape left in the variable is set, so the area controller
    // decides the cursor; move and release do the same.
    Qt::CursorShape shape = cursor().shape();
    m_pAreaController->MousePress(event->x(), event->y(), shape);
    setCursor(shape);
    QFrame::mousePressEvent(event);
}

void CEventPlayWindow::mouseMoveEvent(QMouseEvent* event)
{
    Qt::CursorShape shape = cursor().shape();
    m_pAreaController->MouseMove(event->x(), event->y(), shape);
    setCursor(shape);
    QFrame::mouseMoveEvent(event);
}

void CEventPlayWindow::mouseReleaseEvent(QMouseEvent* event)
{
    Qt::CursorShape shape = cursor().shape();
    m_pAreaController->MouseRelease(event->x(), event->y(), shape);
    setCursor(shape);
    QFrame::mouseReleaseEvent(event);
}

void CEventPlayWindow::resizeEvent(QResizeEvent* event)
{
    m_pLiveViewWindow->move(0, 0);
    m_pLiveViewWindow->resize(width(), height());
    m_pLiveViewEventTip->UpdatePosition();
    QFrame::resizeEvent(event);
}

void CEventPlayWindow::paintEvent(QPaintEvent* event)
{
    if (!IsPreviewing())
        return;
    m_pController->RefreshPlay();
    QFrame::paintEvent(event);
}

// A free function, since the engine takes a plain pointer and a number. A user value of 0, as
// RemoveDrawCallback passes, draws nothing.
void EventPlayWindowDrawCallback(long /*port*/, QPainter* painter, long user)
{
    if (const auto* window = reinterpret_cast<const CEventPlayWindow*>(user))
        window->DrawArea(painter);
}
