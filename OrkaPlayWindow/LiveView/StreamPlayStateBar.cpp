/*
 * Keeps a row of fixed-size labels whose hidden flags are the bar's state: the bar counts as empty
 * when all of them are hidden. ShowItem and HideItem map an item number to a label, with alarms
 * going through SetAlarm and its flag array, and then fit and place the bar again, since its width
 * follows the labels shown. The playback speed text depends on the playback icon, so that icon
 * must be shown before SetPlaybackSpeed is called.
 */
#include "OrkaPlayWindow/LiveView/StreamPlayStateBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

#include "OrkaPlayWindow/State/OverlayRules.h"
#include "pictures/MainView.h"
#include "pictures/Toolbar.h"
#include "pictures/Volume.h"

namespace {

// The tip is only marked for translation here; ShowItem translates it when the icon is shown,
// under the same context name.
struct RecordKind
{
    const char* image;
    const char* tip;
};

// Items 10 to 14.
const RecordKind kRecordKinds[] = {
    {":/Orka6300/MainView/Images/MainView/ScheduleRecord.png",
     QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Schedule Record")},
    {":/Orka6300/MainView/Images/MainView/MotionRecord.png", QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Motion Record")},
    {":/Orka6300/MainView/Images/MainView/AlarmRecord.png", QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Alarm Record")},
    {":/Orka6300/MainView/Images/MainView/ManualRecord.png", QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Manual Record")},
    {":/Orka6300/MainView/Images/MainView/AlarmOrMotionRecord.png",
     QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Alarm | Motion Record")},
};

QString ImageRule(const char* image)
{
    return QStringLiteral("QLabel{image: url(%1);}").arg(QString::fromLatin1(image));
}

} // namespace

CStreamPlayStateBar::CStreamPlayStateBar(int margin, QWidget* host, int topOffset)
    : QFrame(host), m_pHost(host), m_iMargin(margin), m_iTopOffset(topOffset)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // As high as its icons, so that it sits where UpdateGeometry puts it.
    setMinimumSize(0, 16);
    // The largest width Qt allows, so only the height is fixed.
    setMaximumSize(16777215, 16);
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);

    // NewLabel appends to the layout, so the order of these calls is the order of the icons from
    // left to right.
    m_pLabAlarmState = NewLabel("m_pLabAlarmState", 16);
    m_pLabAlarmState->setStyleSheet(ImageRule(":/Orka6300/MainView/Images/MainView/AlarmState.png"));
    m_pLabRecordState = NewLabel("m_pLabRecordState", 16);
    m_pLabRecordState->setStyleSheet(ImageRule(":/Orka6300/MainView/Images/MainView/ManualRecord.png"));
    m_pLabTalkState = NewLabel("m_pLabTalkState", 16);
    m_pLabTalkState->setStyleSheet(ImageRule(":/Orka6300/Toolbar/Images/Public/Control/Toolbar/Speech.png"));
    m_pLabVoiceState = NewLabel("m_pLabVoiceState", 16);
    m_pLabVoiceState->setStyleSheet(ImageRule(":/Orka6300/Volume/Images/Public/Control/Volume/OpenSound.png"));
    m_pLabPlaybackState = NewLabel("m_pLabPlaybackState", 16);
    m_pLabPlaybackState->setStyleSheet(ImageRule(":/Orka6300/Toolbar/Images/Public/Control/Toolbar/SwitchCamera.png"));
    m_pLabPlaybackSpeed = NewLabel("m_pLabPlaybackSpeed", 22);
    m_pLabPlaybackSpeed->setText(QStringLiteral("1/8x"));
    m_pLabPlaybackSpeed->setAlignment(Qt::AlignCenter);

    Reset();
    adjustSize();
}

CStreamPlayStateBar::~CStreamPlayStateBar() = default;

QLabel* CStreamPlayStateBar::NewLabel(const char* name, int width)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(width, 16);
    m_pLayout->addWidget(label);
    return label;
}

void CStreamPlayStateBar::Reset()
{
    // The right offset is kept, because it belongs to the close button's place and not to the
    // icons.
    for (QLabel* label : {m_pLabAlarmState, m_pLabRecordState, m_pLabTalkState, m_pLabVoiceState, m_pLabPlaybackState,
                          m_pLabPlaybackSpeed})
        label->hide();
    m_abAlarm.fill(false);
    m_pLabAlarmState->setToolTip(QString());
    adjustSize();
    hide();
}

bool CStreamPlayStateBar::IsEmpty() const
{
    // isHidden looks at the label's own flag. isVisible would be false for every label while the
    // bar itself is hidden, and the bar would then always seem empty.
    for (QLabel* label : {m_pLabAlarmState, m_pLabRecordState, m_pLabTalkState, m_pLabVoiceState, m_pLabPlaybackState,
                          m_pLabPlaybackSpeed})
        if (!label->isHidden())
            return false;
    return true;
}

bool CStreamPlayStateBar::ShowItem(int item)
{
    // Taken before any label changes, as it decides both the show below and the return value.
    const bool wasEmpty = IsEmpty();
    if (item >= ITEM_MOTION_ALARM && item <= ITEM_HELP_ALARM) {
        SetAlarm(item, true);
    } else if (item == ITEM_PLAYBACK) {
        m_pLabPlaybackState->show();
    } else if (item == ITEM_SOUND) {
        m_pLabVoiceState->show();
    } else if (item == ITEM_TALK) {
        m_pLabTalkState->show();
    } else if (item >= ITEM_SCHEDULE_RECORD && item <= ITEM_ALARM_OR_MOTION_RECORD) {
        // One label serves all five kinds, so the latest kind replaces the one before. Item 13
        // gives index 13 - 10 = 3, the manual record entry; the table must keep the order of the
        // items.
        const RecordKind& kind = kRecordKinds[item - ITEM_SCHEDULE_RECORD];
        m_pLabRecordState->setStyleSheet(ImageRule(kind.image));
        m_pLabRecordState->setToolTip(QCoreApplication::translate("CStreamPlayStateBar", kind.tip));
        m_pLabRecordState->show();
    }
    UpdateGeometry();
    if (wasEmpty)
        show();
    return wasEmpty;
}

void CStreamPlayStateBar::HideItem(int item)
{
    if (item >= ITEM_MOTION_ALARM && item <= ITEM_HELP_ALARM) {
        SetAlarm(item, false);
    } else if (item == ITEM_PLAYBACK) {
        // The speed text has no meaning without the playback icon and goes with it.
        m_pLabPlaybackSpeed->hide();
        m_pLabPlaybackState->hide();
    } else if (item == ITEM_SOUND) {
        m_pLabVoiceState->hide();
    } else if (item == ITEM_TALK) {
        m_pLabTalkState->hide();
    } else if (item >= ITEM_SCHEDULE_RECORD && item <= ITEM_ALARM_OR_MOTION_RECORD) {
        // Any of the five record items hides the shared label, whichever kind it shows.
        m_pLabRecordState->hide();
    }
    if (IsEmpty())
        hide();
    UpdateGeometry();
}

// The index goes into the array unchecked; both callers pass only items 0 to 6. The tool tip is
// rebuilt from all flags at each change, so with alarms 0 and 4 on it has two lines, and switching
// 0 off leaves one and keeps the icon.
void CStreamPlayStateBar::SetAlarm(int index, bool on)
{
    if (m_abAlarm[index] == on)
        return;
    m_abAlarm[index] = on;
    QStringList names;
    for (int i = 0; i < OrkaPlayWindow::StateBar::kAlarmCount; ++i)
        if (m_abAlarm[i])
            names << QCoreApplication::translate("CStreamPlayStateBar", OrkaPlayWindow::StateBar::AlarmNames()[i]);
    m_pLabAlarmState->setToolTip(names.join(QLatin1Char('\n')));
    m_pLabAlarmState->setVisible(!names.isEmpty());
}

void CStreamPlayStateBar::SetPlaybackSpeed(int speed)
{
    const QString text = OrkaPlayWindow::StateBar::SpeedText(speed);
    if (text.isEmpty()) {
        m_pLabPlaybackSpeed->hide();
    } else {
        // The text is stored even without the playback icon but shown only beside it. ShowItem
        // does not show it later, so the speed has to be set after the icon.
        m_pLabPlaybackSpeed->setText(text);
        if (!m_pLabPlaybackState->isHidden())
            m_pLabPlaybackSpeed->show();
    }
    UpdateGeometry();
}

void CStreamPlayStateBar::SetRightOffset(int offset)
{
    m_iRightOffset = offset < 0 ? 0 : offset;
    UpdateGeometry();
}

void CStreamPlayStateBar::UpdateGeometry()
{
    // Must come first: the placement below uses width(), which is right only after the bar has
    // shrunk or grown to its visible labels.
    adjustSize();
    const int hostWidth = m_pHost != nullptr ? m_pHost->width() : 0;
    setGeometry(OrkaPlayWindow::StateBar::Geometry(hostWidth, width(), m_iMargin, m_iTopOffset, m_iRightOffset));
}
