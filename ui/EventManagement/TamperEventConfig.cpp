/*
 * Fills in the tamper-specific steps of an event page whose general flow sits in its base classes.
 * Four helpers describe the page and its widgets to the base constructor; the overrides then move
 * data between the device, the byte block m_state.part and the widgets. The fill methods show what
 * the block holds, and the collect methods put the user's edits back into it. The rectangle is
 * edited in the play window and enters the block through CollectPageFields, so drawing or deleting
 * it does not change the block at once.
 */
#include "ui/EventManagement/TamperEventConfig.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include "CapabilitySet/VideoPicAbility.h"
#include "OrkaPlayWindow/EventArea/EventAreaController.h"
#include "OrkaPlayWindow/EventArea/EventPlayWindow.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Remote/ChannelParamAccessor.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/State/DetectionAreas.h"
#include "ui_EventManagement.h"

namespace {

// Runs while the base constructor's arguments are being built, so this is a free function that
// uses no member of the page.
CCameraEventConfig::Spec TamperSpec()
{
    CCameraEventConfig::Spec spec;
    spec.stackIndex = 1;
    spec.linkageKind = orka6300::Alarm::LinkageKind(orka6300::Alarm::VideoTampering);
    spec.copyKind = 2;
    spec.layout = EventBlocks::kTamperPart;
    spec.holidayRead = 1246;
    spec.holidayWrite = 1247;
    spec.scheduleCategory = 2;
    spec.scheduleOptions = 66;
    spec.segmentType = 5;
    return spec;
}

CCameraEventConfig::Widgets TamperWidgets(Ui::CEventManagement* ui)
{
    CCameraEventConfig::Widgets widgets;
    widgets.enable = ui->m_pcheckBox_Cover;
    widgets.container = ui->m_pFrameContainer_Cover;
    widgets.alarmOutputs = ui->m_pTableWidget_Cover_Alarmout;
    widgets.clientActions = ui->m_pTableWidget_Cover_Other;
    widgets.schedule = ui->m_pcomboBox_CoverSchedule;
    widgets.templateButton = ui->m_pBtnTemplate_Cover;
    widgets.linkedCamera = ui->m_pComboBox_Tamper_TriggerCamera;
    return widgets;
}

// The range 1 to 3 leaves out 0, the level that FillPageFields treats as having nothing to show on
// the slider.
CAreaEventConfig::AreaSpec TamperAreaSpec()
{
    CAreaEventConfig::AreaSpec spec;
    spec.mode = CEventAreaController::ModeCover;
    spec.formatByte = DetectionArea::kTamperFormatByte;
    spec.sensitivityMin = 1;
    spec.sensitivityMax = 3;
    return spec;
}

CAreaEventConfig::AreaWidgets TamperAreaWidgets(Ui::CEventManagement* ui)
{
    CAreaEventConfig::AreaWidgets widgets;
    widgets.preview = ui->m_pPreviewWnd_Cover;
    widgets.slider = ui->m_pSlider_Cover_Sensitivity;
    widgets.sensitivity = ui->m_pLineEdit_Cover_Sensitivity;
    widgets.whole = ui->m_pBtnWhole_Cover;
    widgets.remove = ui->m_pBtnDeleteSelect_Cover;
    return widgets;
}

} // namespace

// The signals are connected after the base constructor has stored the widget sets, because
// m_widgets and m_areaWidgets are read here. The form starts disabled.
CTamperEventConfig::CTamperEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget)
    : CAreaEventConfig(ui, moduleWidget, TamperSpec(), TamperWidgets(ui), TamperAreaSpec(), TamperAreaWidgets(ui))
{
    connect(m_widgets.enable, &QCheckBox::stateChanged, this, &CTamperEventConfig::OnCoverCheckStateChanged);
    connect(m_areaWidgets.remove, &QToolButton::clicked, this, &CTamperEventConfig::OnBtnDeletClicked);
    SetTableHeaders();
    EnableForm(false);
}

QString CTamperEventConfig::ConfigTitle() const { return tr("Tampering Detection Event Configuration"); }

// Ticking the box may need a starting level: when TamperSliderOnEnable answers above 0, slider and
// text both go to 1, the lowest level allowed. Otherwise both keep what they show.
void CTamperEventConfig::OnCoverCheckStateChanged()
{
    ApplyEnableBox();
    if (DetectionArea::TamperSliderOnEnable(m_state.part, m_widgets.enable->isChecked()) > 0) {
        m_areaWidgets.slider->setValue(1);
        m_areaWidgets.sensitivity->setText(QStringLiteral("1"));
    }
}

// Clears the drawn rectangle and leaves m_state.part alone; the block follows at the next
// CollectPageFields.
void CTamperEventConfig::OnBtnDeletClicked()
{
    if (m_pPlayWindow && m_pPlayWindow->IsPreviewing())
        m_pPlayWindow->ClearCoverRect();
}

// QRect's right and bottom are the last points inside it, so the edges passed on are inclusive: a
// width of 10 from left 0 gives 0 and 9.
void CTamperEventConfig::SelectWholeArea()
{
    const QRect whole = DetectionArea::WholeTamperArea(IsTallFormat());
    m_pPlayWindow->SetCoverRect(whole.left(), whole.top(), whole.right(), whole.bottom());
}

// The accessor gets a bare pointer and cannot grow the array, so the caller must size part for the
// whole block beforehand. Success here is exactly 0, whereas WritePart takes 0 and above.
bool CTamperEventConfig::ReadPart(int loginID, int channel, QByteArray& part)
{
    return m_pChannelAccessor->GetTamperDetection(loginID, channel, part.data()) == 0;
}

bool CTamperEventConfig::WritePart(int loginID, int channel, const QByteArray& part)
{
    return m_pChannelAccessor->SetTamperDetection(loginID, channel, part.constData()) >= 0;
}

// The presence flag travels with the alarm time, so SegmentsPerDay can choose the day's segment
// count for devices that do not report this ability.
void CTamperEventConfig::ReadCapability(int loginID, int channel)
{
    CapabilitySet::VideoPicAbility ability;
    unsigned int error = 0;
    CapabilitySet::VideoPicAbility::GetVideoPicAbility(ability, error, loginID, channel, std::string());
    m_state.segmentsPerDay =
        SegmentsPerDay(ability.hideDetection.present, static_cast<int>(ability.hideDetection.alarmTime));
}

void CTamperEventConfig::CopyDeviceItems(QByteArray& target) const
{
    DetectionArea::CopyTamperItems(target, m_state.part, m_state.copyItems);
}

bool CTamperEventConfig::PartShowsEnabled() const { return DetectionArea::TamperShowsEnabled(m_state.part); }

// The slider's level goes along with the tick, since the block's enabled state and its level are
// collected together.
void CTamperEventConfig::CollectEnableBox(bool checked)
{
    DetectionArea::CollectTamperEnable(m_state.part, checked, m_areaWidgets.slider->value());
}

// A level of 0 lies outside the slider's range, so slider and text then keep their values; level 2
// would set the slider to 2 and the text to "2". The area is shown in either case.
void CTamperEventConfig::FillPageFields()
{
    const std::uint32_t level = DetectionArea::TamperLevel(m_state.part);
    if (level != 0) {
        m_areaWidgets.slider->setValue(static_cast<int>(level));
        m_areaWidgets.sensitivity->setText(QString::number(level, 10));
    }
    ShowArea();
}

void CTamperEventConfig::LoadArea()
{
    const QRect rect = DetectionArea::TamperPreviewRect(m_state.part);
    m_pPlayWindow->SetCoverRect(rect.left(), rect.top(), rect.right(), rect.bottom());
}

void CTamperEventConfig::CollectPageFields()
{
    // Without live video the stored area stays as loaded.
    if (!m_pPlayWindow || !m_pPlayWindow->IsPreviewing())
        return;
    DetectionArea::PutTamperPreviewRect(m_state.part, m_pPlayWindow->GetCoverRect());
}
