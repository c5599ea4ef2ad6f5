/*
 * Supplies the video loss details of a camera event page: its settings, its widgets, the device
 * calls for its block and the items it can copy. The base class holds the common flow and the
 * state, with m_state.part as the block shared between reading, editing and copying. There is no
 * area or sensitivity here, so enabling and the schedule are the device items this page copies.
 */
#include "ui/EventManagement/VILostEventConfig.h"

#include "CapabilitySet/VideoPicAbility.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Remote/ChannelParamAccessor.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui_EventManagement.h"

namespace {

// The layout set here is used again in CopyDeviceItems through m_spec, so it must describe the
// same block that ReadPart and WritePart exchange.
CCameraEventConfig::Spec VideoLossSpec()
{
    CCameraEventConfig::Spec spec;
    spec.stackIndex = 3;
    spec.linkageKind = orka6300::Alarm::LinkageKind(orka6300::Alarm::VideoLost);
    spec.copyKind = 3;
    spec.layout = EventBlocks::kVideoLossPart;
    spec.holidayRead = 1244;
    spec.holidayWrite = 1245;
    spec.scheduleCategory = 3;
    spec.scheduleOptions = 130;
    spec.segmentType = 6;
    return spec;
}

CCameraEventConfig::Widgets VideoLossWidgets(Ui::CEventManagement* ui)
{
    CCameraEventConfig::Widgets widgets;
    widgets.enable = ui->m_pcheckBox_VideoLoss;
    widgets.container = ui->m_pFrameContainer_VILost;
    widgets.alarmOutputs = ui->m_pTableWidget_VILost_Alarmout;
    widgets.clientActions = ui->m_pTableWidget_VILost_Other;
    widgets.schedule = ui->m_pcomboBox_VILostSchedule;
    widgets.templateButton = ui->m_pBtnTemplate_VILost;
    widgets.linkedCamera = ui->m_pComboBox_VILost_TriggerCamera;
    return widgets;
}

} // namespace

// The connection needs m_widgets, which is filled by the base constructor. The form starts
// disabled.
CVILostEventConfig::CVILostEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget)
    : CCameraEventConfig(ui, moduleWidget, VideoLossSpec(), VideoLossWidgets(ui))
{
    connect(m_widgets.enable, &QCheckBox::stateChanged, this, &CVILostEventConfig::OnVideoLossCheckStateChanged);
    SetTableHeaders();
    EnableForm(false);
}

QString CVILostEventConfig::ConfigTitle() const { return tr("Video Loss Event Configuration"); }

void CVILostEventConfig::OnVideoLossCheckStateChanged() { ApplyEnableBox(); }

// The buffer must already have the block's full size, as the accessor only receives its address.
// Any answer other than 0 counts as a failed read.
bool CVILostEventConfig::ReadPart(int loginID, int channel, QByteArray& part)
{
    return m_pChannelAccessor->GetVideoLossDetection(loginID, channel, part.data()) == 0;
}

// Unlike the read, a positive answer also counts as success; only negative ones are failures.
bool CVILostEventConfig::WritePart(int loginID, int channel, const QByteArray& part)
{
    return m_pChannelAccessor->SetVideoLossDetection(loginID, channel, part.constData()) >= 0;
}

void CVILostEventConfig::ReadCapability(int loginID, int channel)
{
    CapabilitySet::VideoPicAbility ability;
    unsigned int error = 0;
    CapabilitySet::VideoPicAbility::GetVideoPicAbility(ability, error, loginID, channel, std::string());
    m_state.segmentsPerDay =
        SegmentsPerDay(ability.viLostDetection.present, static_cast<int>(ability.viLostDetection.alarmTime));
}

// Copies the chosen items one by one from this page's block, so whatever was not chosen keeps the
// target channel's own value.
void CVILostEventConfig::CopyDeviceItems(QByteArray& target) const
{
    if (m_state.copyItems.bEnable)
        EventBlocks::CopyEnable(target, m_state.part, m_spec.layout);
    if (m_state.copyItems.bArmSchedule)
        EventBlocks::CopySchedule(target, m_state.part, m_spec.layout);
}
