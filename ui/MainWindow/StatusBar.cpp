/*
 * Shows system usage, the clock or the user's name in small labels, with hover cards for details.
 * Each state label and time frame runs its own one-second timer, whose tick reads the current
 * values and redraws the label. Entering or moving the mouse places the card under the widget and
 * shows it; leaving hides it. The usage card is refilled by the tick, while the user card fills
 * itself when it is shown. The system status widget only lays out three state labels and passes
 * the picture mode on to them.
 */
#include "ui/MainWindow/StatusBar.h"

#include <QGridLayout>
#include <QMouseEvent>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/SystemStatusMonitor.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "ui/MainWindow/State/MainWindowState.h"
#include "UiDataController/UserCom.h"
#include "pictures/Status.h"

namespace Orka6300 {

namespace {

// Under the widget, centred on it.
QPoint CardPosition(QWidget* widget, QWidget* card)
{
    // For a widget of 141 by 32 and a card 246 wide, the centre is (70, 15), so the card's corner
    // lies at (-53, 31) in the widget, then mapped to the screen.
    const QPoint centre = widget->rect().center();
    return widget->mapToGlobal(QPoint(centre.x() - card->width() / 2, centre.y() + widget->height() / 2));
}

// Returns null when there is no user configuration or nobody is current, so callers must check.
// The config manager itself has to exist before the first call.
orka6300::CUser* CurrentUser()
{
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    return users != nullptr ? users->GetCurrentUser() : nullptr;
}

} // namespace

// The ToolTip flag makes the card a window of its own, which can reach beyond its parent's edges,
// while the parent still owns and deletes it. That is why its position is given in screen
// coordinates.
CDispFrame::CDispFrame(QWidget* parent)
    : QFrame(parent, Qt::ToolTip), m_pNameLbl(new QLabel(this)), m_pValueLbl(new QLabel(this))
{
    setObjectName(QStringLiteral("DispFrame"));
    resize(94, 44);
    auto* outer = new QGridLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QGridLayout;
    inner->setSpacing(6);
    inner->setContentsMargins(6, 2, 6, 2);
    m_pNameLbl->setObjectName(QStringLiteral("m_pNameLbl"));
    m_pNameLbl->setFixedHeight(24);
    m_pNameLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pNameLbl->setStyleSheet(QStringLiteral("border: none;"));
    m_pValueLbl->setObjectName(QStringLiteral("m_pValueLbl"));
    m_pValueLbl->setFixedSize(35, 24);
    m_pValueLbl->setStyleSheet(QStringLiteral("border: none;"));
    inner->addWidget(m_pNameLbl, 0, 0);
    inner->addWidget(m_pValueLbl, 0, 1);
    outer->addLayout(inner, 0, 0);
}

void CDispFrame::SetTexts(const QString& name, const QString& value)
{
    m_pNameLbl->setText(name);
    m_pValueLbl->setText(value);
}

CStateLabel::CStateLabel(QWidget* parent)
    : QLabel(parent), m_kind(0), m_folder(QStringLiteral(":/Orka6300/Status/Images/System/Status/")),
      m_pictureMode(true), m_pCard(new CDispFrame(this))
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // keep the card in place.
    setMouseTracking(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CStateLabel::OnProcessState);
    // The tick needs the event loop, so the derived constructors have set m_kind by the time it
    // first fires.
    m_timer.start();
}

void CStateLabel::SetPictureMode(bool pictures)
{
    m_pictureMode = pictures;
    // Redraws at once in the new mode with a usage of 0; the real value follows with the next
    // tick.
    ShowUsage(0);
}

void CStateLabel::ShowUsage(int usage)
{
    if (!m_pictureMode) {
        m_pictureName.clear();
        setPixmap(QPixmap());
        setText(GetStatusText(m_kind, usage));
        return;
    }
    // The name is kept even when the picture cannot be loaded and the label falls back to text.
    m_pictureName = GetStatusPictureName(m_kind, usage);
    const QPixmap picture(m_folder + m_pictureName);
    // A skin without the picture still shows the usage.
    if (picture.isNull())
        setText(GetStatusText(m_kind, usage));
    else
        setPixmap(picture);
}

void CStateLabel::OnProcessState()
{
    // A direct call does nothing while the timer is stopped, so stopping it freezes the label and
    // its card.
    if (!m_timer.isActive())
        return;
    UiDataController::CSystemStatusMonitor* monitor = UiDataController::CSystemStatusMonitor::Instance();
    // The order must match the kinds and the names below: 0 network, 1 CPU, 2 memory. The index is
    // clamped to 0 to 2, so a stray kind cannot read past the arrays.
    const int usages[] = {monitor->GetNetUsage(), monitor->GetCpuUsage(), monitor->GetMemUsage()};
    static const char* const names[] = {QT_TR_NOOP("Network usage:"), QT_TR_NOOP("CPU usage:"),
                                        QT_TR_NOOP("Memory usage:")};
    const int usage = usages[qBound(0, m_kind, 2)];
    m_valueText = QString::asprintf("%d%%", usage);
    // The names are only marked for translation in the table and looked up on each tick, so a
    // newly installed translator takes effect without a rebuild of the label.
    m_nameText = tr(names[qBound(0, m_kind, 2)]);
    ShowUsage(usage);
    // The card is filled even while hidden, so it opens with the values of the latest tick.
    m_pCard->SetTexts(m_nameText, m_valueText);
}

void CStateLabel::ShowCard()
{
    if (!m_pictureMode)
        return;
    // Worked out anew at each enter and move event, because the screen position changes when the
    // main window is moved.
    m_pCard->move(CardPosition(this, m_pCard));
    m_pCard->show();
}

void CStateLabel::enterEvent(QEvent* event)
{
    QLabel::enterEvent(event);
    ShowCard();
}

void CStateLabel::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    ShowCard();
}

void CStateLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (m_pictureMode)
        m_pCard->hide();
}

// The base constructor has already set kind 0; the body of each derived class fixes its own kind
// before anything is drawn.
CNetLabel::CNetLabel(QWidget* parent) : CStateLabel(parent) { m_kind = 0; }

CCPULabel::CCPULabel(QWidget* parent) : CStateLabel(parent) { m_kind = 1; }

CMemLabel::CMemLabel(QWidget* parent) : CStateLabel(parent) { m_kind = 2; }

CSystemStatusWidget::CSystemStatusWidget(QWidget* parent, bool pictures)
    : QWidget(parent), m_pNetStatus(new CNetLabel(this)), m_pCPUStatus(new CCPULabel(this)),
      m_pMemStatus(new CMemLabel(this))
{
    resize(80, 26);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setHorizontalSpacing(5);
    outer->setVerticalSpacing(0);
    auto* inner = new QGridLayout;
    inner->setSpacing(6);
    m_pNetStatus->setObjectName(QStringLiteral("pNetStatus"));
    m_pCPUStatus->setObjectName(QStringLiteral("pCPUStatus"));
    m_pMemStatus->setObjectName(QStringLiteral("pMemStatus"));
    inner->addWidget(m_pNetStatus, 0, 0);
    inner->addWidget(m_pCPUStatus, 0, 1);
    inner->addWidget(m_pMemStatus, 0, 2);
    outer->addLayout(inner, 0, 0);
    // Comes after the labels are built with their kinds, since it draws each one immediately.
    SetPictureMode(pictures);
}

void CSystemStatusWidget::SetPictureMode(bool pictures)
{
    m_pNetStatus->SetPictureMode(pictures);
    m_pCPUStatus->SetPictureMode(pictures);
    m_pMemStatus->SetPictureMode(pictures);
}

// Maps the same kind numbers the labels use to their widgets; any other number gives null, which
// the caller must expect.
CStateLabel* CSystemStatusWidget::GetLabel(int kind) const
{
    switch (kind) {
    case 0:
        return m_pNetStatus;
    case 1:
        return m_pCPUStatus;
    case 2:
        return m_pMemStatus;
    default:
        return nullptr;
    }
}

CUserInfoFrame::CUserInfoFrame(QWidget* parent)
    : QFrame(parent, Qt::ToolTip), m_pLblName(new QLabel(this)), m_pLblType(new QLabel(this)),
      m_pLblLoginTime(new QLabel(this))
{
    setObjectName(QStringLiteral("UserInfoFrame"));
    resize(246, 96);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    // Captures by reference, including the local grid pointer, so it may be used only inside this
    // constructor. The caption labels belong to the frame and are reachable later only by object
    // name.
    auto addRow = [&](int row, const char* captionName, const QString& caption, const char* valueName, QLabel* value) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(captionName));
        value->setObjectName(QLatin1String(valueName));
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
    };
    addRow(0, "m_pUserName", tr("User Name:"), "m_pLblName", m_pLblName);
    addRow(1, "m_pUserType", tr("User Type:"), "m_pLblType", m_pLblType);
    addRow(2, "m_pLoginTm", tr("Login Time:"), "m_pLblLoginTime", m_pLblLoginTime);
}

void CUserInfoFrame::UpdateUserInfo()
{
    orka6300::CUser* user = CurrentUser();
    // Without a current user the card keeps the texts it had before.
    if (user == nullptr)
        return;
    m_pLblName->setText(OrkaGUIToolkit::ConvertToUnicode(user->GetName().c_str()));
    m_pLblType->setText(GetUserRoleText(user->GetRole()));
    const QDateTime login = QDateTime::fromSecsSinceEpoch(user->GetLastLoginTime()).toLocalTime();
    m_pLblLoginTime->setText(GetLoginTimeText(login.time().hour(), login.time().minute(), login.date().year(),
                                              login.date().month(), login.date().day()));
}

void CUserInfoFrame::showEvent(QShowEvent* event)
{
    // Fills the labels before the base class handles the event, so the card opens with the present
    // user's data.
    UpdateUserInfo();
    QFrame::showEvent(event);
}

CTimeFrame::CTimeFrame(QWidget* parent)
    : QFrame(parent), m_pTmrLbl(new QLabel(this)), m_pCard(new CUserInfoFrame(this)), m_mode(ClockMode)
{
    resize(141, 32);
    setMaximumHeight(32);
    setMouseTracking(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    m_pTmrLbl->setObjectName(QStringLiteral("m_pTmrLbl"));
    m_pTmrLbl->setFixedHeight(24);
    m_pTmrLbl->setStyleSheet(QStringLiteral("border: none;\n"));
    grid->addWidget(m_pTmrLbl, 0, 0);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CTimeFrame::OnProcessState);
    // The label stays empty until the first tick or a call of SetMode, whichever comes first.
    m_timer.start();
}

void CTimeFrame::SetMode(int mode)
{
    m_mode = mode;
    // Forgets the second last shown; otherwise a mode change within that second would be taken as
    // already drawn and the old text would stay.
    m_shown = QDateTime();
    OnProcessState();
}

void CTimeFrame::OnProcessState()
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(Base::TimeUtil::Now());
    if (now == m_shown)
        return;
    // Stored before the user check, so with nobody logged in the text stays as it was and the next
    // attempt waits for a new second. This holds for the clock too, which stands still without a
    // user.
    m_shown = now;
    orka6300::CUser* user = CurrentUser();
    if (user == nullptr)
        return;
    // In user mode the name is read again each second, so a switch of user shows up without any
    // notification.
    m_text = m_mode == UserMode ? OrkaGUIToolkit::ConvertToUnicode(user->GetName().c_str())
                                : now.toString(QStringLiteral("hh:mm:ss"));
    m_pTmrLbl->setText(m_text);
}

void CTimeFrame::ShowCard()
{
    // Only the name display has a card; over the clock, hovering shows nothing.
    if (m_mode != UserMode)
        return;
    m_pCard->move(CardPosition(this, m_pCard));
    m_pCard->show();
}

void CTimeFrame::enterEvent(QEvent* event)
{
    QFrame::enterEvent(event);
    ShowCard();
}

void CTimeFrame::mouseMoveEvent(QMouseEvent* event)
{
    QFrame::mouseMoveEvent(event);
    ShowCard();
}

void CTimeFrame::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    // Hides in either mode, so a card opened before a change to the clock also goes away when the
    // mouse leaves.
    m_pCard->hide();
}

} // namespace Orka6300
