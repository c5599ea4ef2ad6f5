/*
 * Supplies the motion-specific steps of an area event page, with m_state.part as the working copy
 * between device and form. ReadPart fetches a part, and FillPageFields and LoadArea show the
 * working copy on the slider and the grid. CollectEnableBox and CollectPageFields put the
 * operator's changes back into it, and WritePart sends a part to a channel. The grid is only
 * collected while live video runs.
 */
#include "ui/EventManagement/MotionEventConfig.h"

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

CCameraEventConfig::Spec MotionSpec()
{
    CCameraEventConfig::Spec spec;
    spec.stackIndex = 0;
    // Derived from the alarm type instead of written as a number, so the linkage records follow
    // the alarm definitions.
    spec.linkageKind = orka6300::Alarm::LinkageKind(orka6300::Alarm::MotionDetection);
    spec.copyKind = 1;
    spec.layout = EventBlocks::kMotionPart;
    spec.holidayRead = 1242;
    spec.holidayWrite = 1243;
    spec.scheduleCategory = 1;
    spec.scheduleOptions = 34;
    spec.segmentType = 4;
    return spec;
}

CCameraEventConfig::Widgets MotionWidgets(Ui::CEventManagement* ui)
{
    // These only point to widgets of the module's shared form; the page doesn't create them.
    CCameraEventConfig::Widgets widgets;
    widgets.enable = ui->m_pcheckBox_Motion;
    widgets.container = ui->m_pFrameContainer_Motion;
    widgets.alarmOutputs = ui->m_pTableWidget_Motion_Alarmout;
    widgets.records = ui->m_pTableWidget_Motion_Record;
    widgets.clientActions = ui->m_pTableWidget_Motion_Other;
    widgets.schedule = ui->m_pcomboBox_MotionSchedule;
    widgets.templateButton = ui->m_pBtnTemplate_Motion;
    return widgets;
}

CAreaEventConfig::AreaSpec MotionAreaSpec()
{
    CAreaEventConfig::AreaSpec spec;
    spec.mode = CEventAreaController::ModeMotion;
    spec.formatByte = DetectionArea::kMotionFormatByte;
    // The range starts at 1, which leaves 0 free: both places that set the slider from the part
    // take a value of 0 or less as "leave the slider alone".
    spec.sensitivityMin = 1;
    spec.sensitivityMax = 6;
    return spec;
}

CAreaEventConfig::AreaWidgets MotionAreaWidgets(Ui::CEventManagement* ui)
{
    CAreaEventConfig::AreaWidgets widgets;
    widgets.preview = ui->m_pPreviewWnd_Motion;
    widgets.slider = ui->m_pSlider_Motion_Sensitivity;
    widgets.sensitivity = ui->m_pLineEdit_Motion_Sensitivity;
    widgets.whole = ui->m_pBtnWhole_Motion;
    widgets.remove = ui->m_pBtnDeleteAll_Motion;
    return widgets;
}

} // namespace

// The specs and widget groups come from free functions because the base class needs them before
// any member of this class exists.
CMotionEventConfig::CMotionEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget)
    : CAreaEventConfig(ui, moduleWidget, MotionSpec(), MotionWidgets(ui), MotionAreaSpec(), MotionAreaWidgets(ui))
{
    // stateChanged also fires when code changes the box, not just on a click, so the slot must
    // cope with both.
    connect(m_widgets.enable, &QCheckBox::stateChanged, this, &CMotionEventConfig::OnMontionCheckStateChanged);
    connect(m_areaWidgets.remove, &QToolButton::clicked, this, &CMotionEventConfig::OnBtnDeletAllClicked);
    SetTableHeaders();
    // Nothing has been read yet, so the form starts disabled.
    EnableForm(false);
}

QString CMotionEventConfig::ConfigTitle() const { return tr("Motion Detection Event Configuration"); }

void CMotionEventConfig::OnMontionCheckStateChanged()
{
    ApplyEnableBox();
    // A detection switched on from off starts at level 2.
    const int slider = DetectionArea::MotionSliderOnEnable(m_state.part, m_widgets.enable->isChecked());
    // With 0 or less the slider keeps its level, for example when the detection was already on.
    if (slider > 0)
        m_areaWidgets.slider->setValue(slider);
}

void CMotionEventConfig::OnBtnDeletAllClicked()
{
    // Without live video the click does nothing. CollectPageFields ignores the grid in that state
    // as well, so a cleared grid could not reach the part.
    if (m_pPlayWindow && m_pPlayWindow->IsPreviewing())
        m_pPlayWindow->SelectWholeArea(false);
}

// The play window must exist by the time this is called.
void CMotionEventConfig::SelectWholeArea() { m_pPlayWindow->SelectWholeArea(true); }

bool CMotionEventConfig::ReadPart(int loginID, int channel, QByteArray& part)
{
    // The accessor writes straight into the array's buffer, so the caller must pass a part already
    // sized for the motion layout; it isn't resized here. Only 0 counts as a successful read.
    return m_pChannelAccessor->GetMotionDetection(loginID, channel, part.data()) == 0;
}

bool CMotionEventConfig::WritePart(int loginID, int channel, const QByteArray& part)
{
    // Unlike the read, any result that isn't negative counts as success.
    return m_pChannelAccessor->SetMotionDetection(loginID, channel, part.constData()) >= 0;
}

void CMotionEventConfig::ReadCapability(int loginID, int channel)
{
    CapabilitySet::VideoPicAbility ability;
    unsigned int error = 0;
    CapabilitySet::VideoPicAbility::GetVideoPicAbility(ability, error, loginID, channel, std::string());
    // The presence flag goes along with the number, so that an ability the device doesn't report
    // can be told from a reported one.
    m_state.segmentsPerDay =
        SegmentsPerDay(ability.motionDetection.present, static_cast<int>(ability.motionDetection.alarmTime));
}

void CMotionEventConfig::CopyDeviceItems(QByteArray& target) const
{
    // The current part is the source and stays unchanged; the copy items decide what the target
    // takes over, and the rest of the target keeps its own values.
    DetectionArea::CopyMotionItems(target, m_state.part, m_state.copyItems);
}

bool CMotionEventConfig::PartShowsEnabled() const { return DetectionArea::MotionShowsEnabled(m_state.part); }

void CMotionEventConfig::CollectEnableBox(bool checked)
{
    // The slider's level is passed with the tick, so the slider must hold its final value before
    // this runs.
    DetectionArea::CollectMotionEnable(m_state.part, checked, m_areaWidgets.slider->value());
}

void CMotionEventConfig::FillPageFields()
{
    const int slider = DetectionArea::MotionSliderValue(m_state.part);
    if (slider > 0) {
        m_areaWidgets.slider->setValue(slider);
        // setValue emits no change when the slider already stands at that level, say 3 on the last
        // channel and 3 on this one. The direct call makes the handler run in that case too.
        OnSliderValueChanged(slider);
    }
    ShowArea();
}

void CMotionEventConfig::LoadArea()
{
    // The part is unpacked by the current row and column counts, so these must be known first.
    m_pPlayWindow->SetMotionCells(DetectionArea::MotionCells(m_state.part, m_nRows, m_nColumns));
}

void CMotionEventConfig::CollectPageFields()
{
    // Without live video the grid stays as read.
    if (m_nRows < 0 || !m_pPlayWindow || !m_pPlayWindow->IsPreviewing())
        return;
    std::vector<bool> cells;
    m_pPlayWindow->GetMotionCells(cells);
    // Uses the same row and column counts as LoadArea, so that each cell returns to the place it
    // was read from.
    DetectionArea::PutMotionCells(m_state.part, cells, m_nRows, m_nColumns);
}
