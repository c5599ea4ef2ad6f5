#pragma once

// The client's notices: a small window at the bottom right of the screen,
// and the client event list the notices marked as events go to. Installed
// as the widget-free code's information sink while it exists.

#include <QFrame>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "UiDataController/InformationSink.h"

class QLabel;
class QToolButton;

namespace UiDataController {

// The notice window; it closes itself after a while.
class CNoticeWidget : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kShowMs = 6000;

    explicit CNoticeWidget(QWidget* parent = nullptr);
    // Shows the text at the bottom right of the screen that holds `anchor`
    // (or the primary screen), replacing an earlier text.
    void ShowText(const QString& title, const QString& text, QWidget* anchor);
    // The same with a picture above the text (a null picture shows none).
    void ShowPicture(const QString& title, const QString& text, const QPixmap& picture, QWidget* anchor);
    QString GetText() const;
    // The picture shown now; null when the notice shows text only.
    QPixmap GetPicture() const;
    QToolButton* GetCloseBtn() const { return m_closeBtn; }

private:
    QLabel* m_title = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_text = nullptr;
    // The text as given; the label shows it with places to break a path.
    QString m_plainText;
    QToolButton* m_closeBtn = nullptr;
    QTimer m_hideTimer;
};

class CInformationMgr : public QObject, public OrkaGUIToolkit::CUiSingleton<CInformationMgr>, public IInformationSink
{
    Q_OBJECT

public:
    CInformationMgr();
    ~CInformationMgr() override;

    void ShowInformationAtScreenRightBottom(const QString& text, QWidget* parent = nullptr, bool addEvent = false);
    // The notice, and the text in the client event list.
    void ShowInfoAtRightBottomANDAddEvent(const QString& text, QWidget* parent = nullptr);
    // "<object> <failure>" over the error text; also an event.
    void ShowLastErrorInfo(const QString& errorText, const QString& objectName, const QString& failureText,
                           QWidget* parent = nullptr);
    // The notice with the picture at the path (a snapshot just taken) and
    // its path as text; not an event.
    void ShowSnapshotAtScreenRightBottom(const QString& path, QWidget* parent = nullptr);
    // An event only, without the notice window.
    void ShowEventInformation(const QString& text);

    CNoticeWidget* GetNoticeWidget() const { return m_notice; }
    QStringList GetEvents() const { return m_events; }

    // IInformationSink
    void ShowInformation(const QString& text, QWidget* parent, bool addEvent) override
    {
        ShowInformationAtScreenRightBottom(text, parent, addEvent);
    }

signals:
    void SignalShowEventInfo(const QString& text);

private:
    void AddEvent(const QString& text);

    QPointer<CNoticeWidget> m_notice;
    QStringList m_events;
};

} // namespace UiDataController
