/*
 * Shows short notices in a frameless window at the lower right of a screen and keeps a list of
 * event texts. CInformationMgr creates the window on first use and reuses it, so a new notice
 * replaces the one on view. Text and snapshot notices both pass through ShowPicture, which sizes,
 * places and shows the window and starts its hide timer. Events pass through AddEvent, which
 * stores the text and emits the signal.
 */
#include "InformationMgr.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace UiDataController {

namespace {
constexpr int kMargin = 8;
constexpr int kWidth = 300;

// The text with a zero-width break after each separator of a path or name, so
// that a long file path wraps within the notice instead of being cut.
QString Breakable(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (const QChar c : text) {
        out += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            out += QChar(0x200B);
    }
    return out;
}
} // namespace

CNoticeWidget::CNoticeWidget(QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("NoticeWidget"));
    // Without this attribute a notice would take the keyboard focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("#NoticeWidget { background: #26303b; border: 1px solid #4a90d9; }"
                                 "QLabel { color: #e8eef4; } #NoticeTitle { font-weight: bold; color: #ffffff; }"
                                 "QToolButton { color: #e8eef4; border: none; }"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("NoticeTitle"));
    m_closeBtn = new QToolButton(this);
    m_closeBtn->setText(QStringLiteral("\u00d7"));
    m_closeBtn->setToolTip(tr("Close"));
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("NoticePicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->hide();
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* head = new QHBoxLayout;
    head->addWidget(m_title, 1);
    head->addWidget(m_closeBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 12);
    layout->addLayout(head);
    layout->addWidget(m_picture);
    layout->addWidget(m_text, 1);
    setFixedWidth(kWidth);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    connect(m_closeBtn, &QToolButton::clicked, this, &QWidget::hide);
}

void CNoticeWidget::ShowText(const QString& title, const QString& text, QWidget* anchor)
{
    ShowPicture(title, text, QPixmap(), anchor);
}

void CNoticeWidget::ShowPicture(const QString& title, const QString& text, const QPixmap& picture, QWidget* anchor)
{
    // The layout's side margins take 10 pixels each, so the picture's box is 280 by 210; a 1920 by
    // 1080 picture is shown at 280 by 157.
    const int pictureWidth = kWidth - 20;
    m_picture->setPixmap(picture.isNull() ? QPixmap()
                                          : picture.scaled(pictureWidth, pictureWidth * 3 / 4, Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
    m_picture->setVisible(!picture.isNull());
    m_title->setText(title);
    m_plainText = text;
    m_text->setText(Breakable(text));
    // As high as the text needs at the notice's own width: adjustSize
    // measures at the text's preferred width, wider than the notice, and
    // cut off the last lines of a long text.
    layout()->activate();
    resize(kWidth, layout()->totalHeightForWidth(kWidth));
    QScreen* screen =
        anchor != nullptr && anchor->screen() != nullptr ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: on an area 1920 wide starting at
        // 0 the notice begins at 1919 - 300 - 8 + 1 = 1612 and leaves exactly 8 pixels free.
        move(area.right() - width() - kMargin + 1, area.bottom() - height() - kMargin + 1);
    }
    show();
    raise();
    // Starting a running timer restarts it, so a notice that replaces another stays for the full
    // kShowMs.
    m_hideTimer.start(kShowMs);
}

QString CNoticeWidget::GetText() const { return m_plainText; }

QPixmap CNoticeWidget::GetPicture() const
{
    // isVisibleTo ignores whether the notice itself is on view, so the picture can still be read
    // after the timer hid the window.
    return m_picture->isVisibleTo(this) ? m_picture->pixmap(Qt::ReturnByValue) : QPixmap();
}

CInformationMgr::CInformationMgr() { InstallInformationSink(this); }

CInformationMgr::~CInformationMgr()
{
    // A sink that was installed later stays in place.
    if (GetInformationSink() == this)
        InstallInformationSink(nullptr);
    // The notice has no parent to delete it; if it is already gone the QPointer is null, and
    // deleting null does nothing.
    delete m_notice;
}

void CInformationMgr::ShowInformationAtScreenRightBottom(const QString& text, QWidget* parent, bool addEvent)
{
    if (m_notice == nullptr)
        m_notice = new CNoticeWidget;
    // The parent serves to choose the screen; it does not own the notice.
    m_notice->ShowText(tr("Information"), text, parent);
    if (addEvent)
        AddEvent(text);
}

void CInformationMgr::ShowInfoAtRightBottomANDAddEvent(const QString& text, QWidget* parent)
{
    ShowInformationAtScreenRightBottom(text, parent, true);
}

void CInformationMgr::ShowLastErrorInfo(const QString& errorText, const QString& objectName, const QString& failureText,
                                        QWidget* parent)
{
    ShowInformationAtScreenRightBottom(LastErrorText(errorText, objectName, failureText), parent, true);
}

void CInformationMgr::ShowSnapshotAtScreenRightBottom(const QString& path, QWidget* parent)
{
    if (m_notice == nullptr)
        m_notice = new CNoticeWidget;
    // A file that cannot be read as a picture gives a null pixmap, and the notice shows the path
    // alone.
    m_notice->ShowPicture(tr("Snapshot"), path, QPixmap(path), parent);
}

void CInformationMgr::ShowEventInformation(const QString& text) { AddEvent(text); }

void CInformationMgr::AddEvent(const QString& text)
{
    // Stored before the signal, so a directly connected slot finds the text in GetEvents().
    m_events.append(text);
    emit SignalShowEventInfo(text);
}

} // namespace UiDataController
