#pragma once

// CBaseDialog: the framed dialog of the user interface. A frameless window
// with its own title bar (title, optional widgets, close button), a content
// area where forms are built, and a confirm and a cancel button.

#include <QDialog>
#include <QPoint>
#include <QSize>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace OrkaGUIToolkit {

// Normal and full-screen showing of a top-level widget.
class CWidgetSizeFactory
{
public:
    virtual ~CWidgetSizeFactory() = default;

    // Shows the widget in its normal state at that size, centred on its screen.
    static void ShowNormal(QWidget* widget, const QSize& size);
    static void ShowFullScreen(QWidget* widget);
    static bool IsFullScreen(const QWidget* widget);
};

class CBaseDialog : public QDialog, public CWidgetSizeFactory
{
    Q_OBJECT

public:
    // confirmBtn, cancelBtn: show those buttons; modal: window-modal when
    // shown with show(); sizeGrip: resizable by a corner grip; titleBar: the
    // own title bar (the close button in it starts hidden).
    explicit CBaseDialog(QWidget* parent = nullptr, bool confirmBtn = true, bool cancelBtn = true, bool modal = true,
                         bool sizeGrip = false, bool titleBar = true);
    ~CBaseDialog() override;

    // The content area; a generated form is built into it (setupUi).
    QWidget* GetSetUpUiWidget() const { return m_pSetUpUiWidget; }
    // Puts the widget into the content area, filling it.
    void SetContentWnd(QWidget* content);

    void SetTitle(const QString& title);
    QString GetTitle() const;
    void AddTitleWidget(QWidget* widget);
    void SetTitleDoubleClickEnable(bool enable) { m_titleDoubleClick = enable; }

    QToolButton* GetCloseBtn() const { return m_pCloseBtn; }
    QPushButton* GetConfirmBtn() const { return m_pConfirmBtn; }
    QPushButton* GetCancelBtn() const { return m_pCancelBtn; }
    void SetConfirmBtnText(const QString& text);
    void SetCancelBtnText(const QString& text);
    void SetConfirmBtnVisible(bool visible);
    void SetCancelBtnVisible(bool visible);
    // true (default): the button closes the dialog after its signal; false:
    // it only emits SignalClickedOKBtn() / SignalClickedCancleBtn().
    void SetConfirmBtnBehavior(bool closes) { m_confirmCloses = closes; }
    void SetCancleBtnBehavior(bool closes) { m_cancelCloses = closes; }
    // A further button between the confirm and the cancel button; it closes
    // the dialog with the result given.
    QPushButton* AddButton(const QString& text, int result);

signals:
    void SignalClickedOKBtn();
    void SignalClickedCancleBtn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Opens centred on its parent window and inside the screen, unless placed.
    void showEvent(QShowEvent* event) override;

private:
    // Wide enough for its text with room on both sides.
    static void GiveRoom(QPushButton* button);
    void OnConfirmClicked();
    void OnCancelClicked();

    QWidget* m_pTitleBar = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QHBoxLayout* m_pTitleLayout = nullptr;
    QToolButton* m_pCloseBtn = nullptr;
    QWidget* m_pSetUpUiWidget = nullptr;
    QPushButton* m_pConfirmBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
    QHBoxLayout* m_pButtonLayout = nullptr;
    bool m_confirmCloses = true;
    bool m_cancelCloses = true;
    bool m_titleDoubleClick = false;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace OrkaGUIToolkit
