/*
 * Edits the continuous and event capture settings held in one raw block, with widgets shaped by
 * the device's abilities. SetCaptureAbility has to come before SetSnapshotParameters, which copies
 * the block and fills the widgets at once. For each kind, ShowSide chooses between a list and a
 * typed interval and records the choice in flags and limits that ReadInterval uses again on OK.
 * SlotSettings gathers the input in a local copy of the fields and writes the block only when the
 * checks pass.
 */
#include "ui/RecordSchedule/AdvancedSnapshotCfg.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <QTextCodec>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "VexNetSDK/VexNetSDK.h"
#include "ui/MainWindow/Common/Schedule/State/DeviceNameField.h"
#include "ui/RecordSchedule/State/AdvancedSettings.h"
#include "ui_AdvancedSnapshotCfg.h"

using namespace AdvancedSettings;

// The widgets of one capture kind (continuous or event).
struct CAdvancedSnapshotCfg::Side
{
    QCheckBox* switchBox;
    QLabel* switchLabel;
    QComboBox* resolution;
    OrkaGUIToolkit::CRankButton* quality;
    QLabel* listLabel;
    QComboBox* list;
    QLabel* typedLabel;
    QLineEdit* typed;
    QLabel* unit;
    // Null on the continuous side; SetEnabled skips nulls but SetShown does not, so this member
    // may go to SetEnabled only.
    QLineEdit* count; // event only
};

namespace {

// Options that are not present hold no code, whatever their vector contains.
bool HasCode(const CapabilitySet::IntervalElement& interval, int code)
{
    const std::vector<int>& codes = interval.options.values;
    return interval.options.present && std::find(codes.begin(), codes.end(), code) != codes.end();
}

void SetShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* widget : widgets)
        widget->setVisible(shown);
}

void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* widget : widgets) {
        if (widget != nullptr)
            widget->setEnabled(enabled);
    }
}

bool Editable(const QWidget* widget, const QWidget* dialog)
{
    // isVisibleTo ignores whether the dialog itself is on screen, so the answer depends on what
    // was hidden inside it.
    return widget->isVisibleTo(dialog) && widget->isEnabled();
}

void ShowRangeTip(QLineEdit* field, const QString& text)
{
    field->setFocus();
    OrkaGUIToolkit::CToolTip::ShowText(field->mapToGlobal(QPoint(0, field->height())), text, field);
}

} // namespace

CAdvancedSnapshotCfg::CAdvancedSnapshotCfg(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, true, true, true, false, true), m_ui(new Ui::AdvancedSnapshotCfgClass),
      m_ability(std::string())
{
    setObjectName(QStringLiteral("CAdvancedSnapshotCfg"));
    m_ui->setupUi(GetSetUpUiWidget());
    GetCloseBtn()->setVisible(true);
    SetTitle(tr("Advanced Settings"));
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CAdvancedSnapshotCfg::SlotSettings);
    connect(m_ui->m_pCheckBoxContinuous, &QCheckBox::stateChanged, this,
            &CAdvancedSnapshotCfg::OnContinuousStateChanged);
    connect(m_ui->m_pCheckBoxEvent, &QCheckBox::stateChanged, this, &CAdvancedSnapshotCfg::OnEventStateChanged);
    setFixedSize(350, 450);
}

CAdvancedSnapshotCfg::~CAdvancedSnapshotCfg() { delete m_ui; }

QString CAdvancedSnapshotCfg::IntervalText(int code)
{
    // A number 10 gives "10s" with unit 1 and "10 min" with unit 2, before translation; an
    // unlisted unit leaves the bare number.
    const IntervalParts parts = IntervalOf(code);
    const QString number = QString::number(parts.number);
    switch (parts.unit) {
    case 1:
        return number + tr("s");
    case 2:
        return number + QLatin1Char(' ') + tr("min");
    case 3:
        return number + tr("hour");
    default:
        return number;
    }
}

void CAdvancedSnapshotCfg::SetCaptureAbility(const CapabilitySet::JpegCaptureAbility& ability) { m_ability = ability; }

void CAdvancedSnapshotCfg::SetSnapshotParameters(int loginID, int channel, const std::uint8_t* block,
                                                 bool timingCapture, bool resolutionsListed)
{
    m_nLoginID = loginID;
    m_nChannel = channel;
    // block must hold sizeof m_block bytes; the dialog edits this copy, so the caller's data stays
    // untouched.
    std::memcpy(m_block, block, sizeof m_block);
    m_bTimingCapture = timingCapture;
    m_bResolutionsListed = resolutionsListed;
    ShowSnapshotParameters();
}

// The values must follow the order of Side's members; several share a type, so two swapped labels
// would still compile.
CAdvancedSnapshotCfg::Side CAdvancedSnapshotCfg::ContinuousSide() const
{
    const Ui::AdvancedSnapshotCfgClass& ui = *m_ui;
    return Side{ui.m_pCheckBoxContinuous,      ui.m_plabelContinuous,
                ui.m_pTimeResolutionCmb,       ui.m_pTimeQualityRank,
                ui.m_plabel_Interval_Combo,    ui.m_pTimeIntervalCmb,
                ui.m_plabel_Interval_Editline, ui.m_plineEditInterval_Continuous,
                ui.m_label_Continuous_ms,      nullptr};
}

CAdvancedSnapshotCfg::Side CAdvancedSnapshotCfg::EventSide() const
{
    const Ui::AdvancedSnapshotCfgClass& ui = *m_ui;
    return Side{ui.m_pCheckBoxEvent,
                ui.m_plabelEvent,
                ui.m_pEventResolutionCmb,
                ui.m_pEventQualityRank,
                ui.m_plabel_EventInterval_Combo,
                ui.m_pEventIntervalCmb,
                ui.m_plabel_EventInterval_Lineedit,
                ui.m_plineEditInterval_Event,
                ui.m_plabel_Event_ms,
                ui.m_plineEditCount};
}

// One of the two parts is enough, so code that reads timingCap or capTimes still tests that
// element's own present flag.
bool CAdvancedSnapshotCfg::IsAbilityValid() const { return m_ability.present || m_ability.schedCapture.present; }

// The four references are results the caller keeps in members. Without a valid ability only
// switchShown is set; the other three keep their old values and the list keeps its items.
void CAdvancedSnapshotCfg::ShowSide(const Side& side, const CapabilitySet::IntervalElement& interval,
                                    const std::string& unit, bool& switchShown, bool& typed, int& minimum, int& maximum)
{
    const bool valid = IsAbilityValid();
    // The switch appears only where the options include code 0, the interval that ReadInterval
    // returns for an unchecked switch.
    switchShown = valid && HasCode(interval, 0);
    side.switchBox->setVisible(switchShown);
    side.switchLabel->setVisible(!switchShown);
    if (!valid)
        return;
    minimum = interval.range.present ? static_cast<int>(interval.range.min) : 0;
    maximum = interval.range.present ? static_cast<int>(interval.range.max) : 0;
    // Different limits mean free entry: 1 and 60 give the typed field, while 0 and 0, also used
    // when there is no range, give the list.
    typed = minimum != maximum;
    SetShown({side.listLabel, side.list}, !typed);
    SetShown({side.typedLabel, side.typed, side.unit}, typed);
    if (!typed) {
        if (interval.options.present) {
            side.list->clear();
            for (int code : interval.options.values)
                side.list->addItem(IntervalText(code), code);
        }
        return;
    }
    // The validator starts at 0, not at minimum, so the lower limit is left to ReadInterval on OK.
    // The field is the validator's parent and frees it.
    side.typed->setValidator(new OrkaGUIToolkit::CIntValidator(0, maximum, side.typed));
    side.typed->setToolTip(tr("Interval ranges from %1 to %2.").arg(minimum).arg(maximum));
    side.unit->setText(OrkaGUIToolkit::ConvertToUnicode(unit.c_str()));
}

// Tries three sources in turn: the ability, the device, a fixed list. Each item carries the
// resolution's number as data, which ShowSnapshotParameters looks up and SlotSettings stores.
void CAdvancedSnapshotCfg::FillResolutions()
{
    m_ui->m_pTimeResolutionCmb->clear();
    m_ui->m_pEventResolutionCmb->clear();
    const CapabilitySet::SchedCapture& sched = m_ability.schedCapture;
    if (IsAbilityValid() && sched.timingCap.present) {
        for (const CapabilitySet::ResolutionEntry& entry : sched.timingCap.resolutionEntries)
            m_ui->m_pTimeResolutionCmb->addItem(OrkaGUIToolkit::ConvertToUnicode(entry.resolutionName.c_str()),
                                                entry.index);
        for (const CapabilitySet::ResolutionEntry& entry : sched.eventCap.resolutionEntries)
            m_ui->m_pEventResolutionCmb->addItem(OrkaGUIToolkit::ConvertToUnicode(entry.resolutionName.c_str()),
                                                 entry.index);
        return;
    }
    // Ask the device for its capture resolutions; a fixed list when it cannot say.
    const std::int32_t channel = m_nChannel;
    // The empty parentheses zero the buffer, so bytes the device leaves unwritten read as 0 when
    // parsed.
    std::unique_ptr<std::uint8_t[]> answer(new std::uint8_t[kAbilityAnswerSize]());
    if (m_nLoginID >= 0 &&
        VEX_GetDeviceAbility(m_nLoginID, 1026, reinterpret_cast<const char*>(&channel), sizeof channel,
                             reinterpret_cast<char*>(answer.get()), kAbilityAnswerSize)) {
        QTextCodec* gbk = QTextCodec::codecForName("GBK");
        for (const auto& node : ParseResolutionAbility(answer.get(), kAbilityAnswerSize)) {
            const QString text = SdkNameToQString(node.second.constData(), gbk);
            m_ui->m_pTimeResolutionCmb->addItem(text, node.first);
            m_ui->m_pEventResolutionCmb->addItem(text, node.first);
        }
        // A successful call ends here even if it yields no entries; the fixed list serves only a
        // failed or skipped call.
        return;
    }
    for (const auto& entry : FallbackResolutions()) {
        m_ui->m_pTimeResolutionCmb->addItem(entry.second, entry.first);
        m_ui->m_pEventResolutionCmb->addItem(entry.second, entry.first);
    }
}

void CAdvancedSnapshotCfg::ShowSnapshotParameters()
{
    Ui::AdvancedSnapshotCfgClass& ui = *m_ui;
    const Side continuous = ContinuousSide();
    const Side event = EventSide();
    // The typed fields are hidden up front because ShowSide returns early without a valid ability
    // and would not hide them.
    SetShown({ui.m_plabel_Interval_Editline, ui.m_plineEditInterval_Continuous, ui.m_label_Continuous_ms,
              ui.m_plabel_EventInterval_Lineedit, ui.m_plineEditInterval_Event, ui.m_plabel_Event_ms},
             false);
    if (!m_bTimingCapture)
        SetEnabled({ui.m_pTimeResolutionCmb, ui.m_pTimeQualityRank, ui.m_pTimeIntervalCmb}, false);

    const CapabilitySet::SchedCapture& sched = m_ability.schedCapture;
    ShowSide(continuous, sched.timingCap.interval, sched.timingCap.intervalUnit, m_bContinuousSwitch,
             m_bContinuousTyped, m_nContinuousMin, m_nContinuousMax);
    ShowSide(event, sched.eventCap.interval, sched.eventCap.intervalUnit, m_bEventSwitch, m_bEventTyped, m_nEventMin,
             m_nEventMax);

    m_bCountShown = IsAbilityValid() && sched.eventCap.capTimes.present;
    SetShown({ui.m_plabelCount, ui.m_plineEditCount}, m_bCountShown);
    if (m_bCountShown) {
        m_nCountMin = static_cast<int>(sched.eventCap.capTimes.min);
        m_nCountMax = static_cast<int>(sched.eventCap.capTimes.max);
        ui.m_plineEditCount->setValidator(new OrkaGUIToolkit::CIntValidator(0, m_nCountMax, ui.m_plineEditCount));
        ui.m_plineEditCount->setToolTip(tr("Count ranges from %1 to %2.").arg(m_nCountMin).arg(m_nCountMax));
    }

    // The lists must be filled before the stored resolutions are selected, as filling clears them
    // and their selection.
    FillResolutions();

    const SnapshotFields fields = ReadSnapshotFields(m_block);
    if (m_bResolutionsListed) {
        ui.m_pTimeResolutionCmb->setCurrentIndex(ui.m_pTimeResolutionCmb->findData(fields.continuousResolution));
        ui.m_pEventResolutionCmb->setCurrentIndex(ui.m_pEventResolutionCmb->findData(fields.eventResolution));
    } else {
        // SlotSettings does not read the hidden boxes either and keeps the stored resolutions.
        SetShown({ui.label, ui.m_pTimeResolutionCmb, ui.label_4, ui.m_pEventResolutionCmb}, false);
    }
    ui.m_pTimeQualityRank->SetCurrentRank(QualityToRank(fields.continuousQuality));
    ui.m_pEventQualityRank->SetCurrentRank(QualityToRank(fields.eventQuality));

    // For a typed side an interval of 0 means off: the switch is unchecked, the widgets are
    // disabled and the text is left alone instead of showing 0.
    auto showInterval = [](const Side& side, bool typed, std::uint32_t interval) {
        if (typed) {
            const bool on = interval != 0;
            side.switchBox->setChecked(on);
            // Set directly as well, because setChecked emits nothing when the state stays the
            // same.
            SetEnabled({side.resolution, side.quality, side.list, side.typed, side.count}, on);
            if (on)
                side.typed->setText(QString::number(interval));
            return;
        }
        side.list->setCurrentIndex(side.list->findData(static_cast<int>(interval)));
    };
    showInterval(continuous, m_bContinuousTyped, fields.continuousInterval);
    showInterval(event, m_bEventTyped, fields.eventInterval);
    ui.m_plineEditCount->setText(QString::number(fields.count));
}

// Returns false only for a typed value out of range, after showing the tip, and then leaves
// interval unchanged. A shown switch decides first: unchecked gives 0. Otherwise the value comes
// from the list or the typed field, whichever ShowSide chose.
bool CAdvancedSnapshotCfg::ReadInterval(const Side& side, bool switchShown, bool typed, int minimum, int maximum,
                                        std::uint32_t& interval)
{
    auto listValue = [&side] {
        return side.list->currentIndex() < 0 ? 0u : static_cast<std::uint32_t>(side.list->currentData().toUInt());
    };
    auto typedValue = [&]() -> bool {
        // A field the operator cannot edit keeps the stored value.
        if (!Editable(side.typed, this))
            return true;
        // The wide type keeps an entry such as 5000000000 from wrapping into the range before the
        // test; text that is no number counts as 0.
        const long long value = side.typed->text().toLongLong();
        if (!InRange(value, minimum, maximum)) {
            ShowRangeTip(side.typed, tr("Interval ranges from %1 to %2.").arg(minimum).arg(maximum));
            return false;
        }
        interval = static_cast<std::uint32_t>(value);
        return true;
    };
    if (switchShown) {
        if (!side.switchBox->isChecked()) {
            interval = 0;
            return true;
        }
        if (typed)
            return typedValue();
        interval = listValue();
        return true;
    }
    // Without a switch the list's visibility decides, which also covers an invalid ability, where
    // ShowSide does not set typed.
    if (side.list->isVisibleTo(this)) {
        interval = listValue();
        return true;
    }
    return typedValue();
}

void CAdvancedSnapshotCfg::SlotSettings()
{
    Ui::AdvancedSnapshotCfgClass& ui = *m_ui;
    const Side continuous = ContinuousSide();
    const Side event = EventSide();
    // Starting from the stored fields keeps whatever is not read below, such as unlisted
    // resolutions or a count that cannot be edited.
    SnapshotFields fields = ReadSnapshotFields(m_block);
    auto resolution = [](const QComboBox* combo) {
        return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
    };
    if (m_bResolutionsListed)
        fields.continuousResolution = resolution(ui.m_pTimeResolutionCmb);
    fields.continuousQuality = RankToQuality(ui.m_pTimeQualityRank->GetCurrentRank());
    // fields is local, so a return here or further down drops what was gathered and leaves m_block
    // unchanged and the dialog open.
    if (!ReadInterval(continuous, m_bContinuousSwitch, m_bContinuousTyped, m_nContinuousMin, m_nContinuousMax,
                      fields.continuousInterval))
        return;
    if (m_bResolutionsListed)
        fields.eventResolution = resolution(ui.m_pEventResolutionCmb);
    fields.eventQuality = RankToQuality(ui.m_pEventQualityRank->GetCurrentRank());
    if (!ReadInterval(event, m_bEventSwitch, m_bEventTyped, m_nEventMin, m_nEventMax, fields.eventInterval))
        return;
    if (Editable(ui.m_plineEditCount, this)) {
        // The limits are current here: an editable count field is a shown one, and
        // ShowSnapshotParameters sets both limits when it shows it.
        const long long count = ui.m_plineEditCount->text().toLongLong();
        if (!InRange(count, m_nCountMin, m_nCountMax)) {
            ShowRangeTip(ui.m_plineEditCount, tr("Count ranges from %1 to %2.").arg(m_nCountMin).arg(m_nCountMax));
            return;
        }
        fields.count = static_cast<int>(count);
    }
    WriteSnapshotFields(fields, m_block);
    accept();
}

void CAdvancedSnapshotCfg::OnContinuousStateChanged(int state)
{
    // A half-checked state is neither on nor off and changes nothing.
    if (state == Qt::PartiallyChecked)
        return;
    SetEnabled({m_ui->m_pTimeResolutionCmb, m_ui->m_pTimeQualityRank, m_ui->m_pTimeIntervalCmb,
                m_ui->m_plineEditInterval_Continuous},
               state == Qt::Checked);
}

void CAdvancedSnapshotCfg::OnEventStateChanged(int state)
{
    if (state == Qt::PartiallyChecked)
        return;
    // The count goes with the event switch; once disabled it is not editable, so SlotSettings
    // keeps the stored count.
    SetEnabled({m_ui->m_pEventResolutionCmb, m_ui->m_pEventQualityRank, m_ui->m_pEventIntervalCmb,
                m_ui->m_plineEditInterval_Event, m_ui->m_plineEditCount},
               state == Qt::Checked);
}

// Gives the edited values after an accepted OK, otherwise the bytes passed to
// SetSnapshotParameters; block needs room for sizeof m_block bytes.
void CAdvancedSnapshotCfg::GetSnapshotBlock(std::uint8_t* block) const { std::memcpy(block, m_block, sizeof m_block); }
