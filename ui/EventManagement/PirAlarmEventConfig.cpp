/*
 * Supplies the PIR-specific steps of a camera event page. Reading takes the PIR entry out of the
 * channel's auxiliary alarm block and keeps it as the part, whose name field is converted to and
 * from the edit box. ReadCapability stores whether the channel has a PIR input, and both IsUsable
 * and CheckAfterLoad depend on that flag, so it has to be read before them.
 */
#include "ui/EventManagement/PirAlarmEventConfig.h"

#include <QTextCodec>

#include "CapabilitySet/AlarmAbility.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Remote/ChannelParamAccessor.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui_EventManagement.h"

namespace {

CCameraEventConfig::Spec PirSpec()
{
    // The holiday, schedule and segment fields keep their defaults, and PirWidgets likewise names
    // no schedule box or template button, because this page sets up no arm schedule.
    CCameraEventConfig::Spec spec;
    spec.stackIndex = 2;
    spec.linkageKind = orka6300::Alarm::LinkageKind(orka6300::Alarm::AuxPir);
    spec.copyKind = 5;
    spec.layout = EventBlocks::kPirPart;
    return spec;
}

CCameraEventConfig::Widgets PirWidgets(Ui::CEventManagement* ui)
{
    CCameraEventConfig::Widgets widgets;
    widgets.enable = ui->m_pcheckBox_PIRAlarm;
    widgets.container = ui->m_pFrameContainer_Pir;
    widgets.alarmOutputs = ui->m_pTableWidget_Pir_Alarmout;
    widgets.records = ui->m_pTableWidget_Pir_Record;
    widgets.clientActions = ui->m_pTableWidget_Pir_Other;
    return widgets;
}

// Names are held in the part as GBK bytes, so reading and collecting must share this codec; with
// another one, non-ASCII names would be garbled. Qt owns the codec, so it must not be deleted.
QTextCodec* Gbk() { return QTextCodec::codecForName("GBK"); }

} // namespace

CPirAlarmEventConfig::CPirAlarmEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget)
    : CCameraEventConfig(ui, moduleWidget, PirSpec(), PirWidgets(ui))
{
    connect(m_widgets.enable, &QCheckBox::stateChanged, this, &CPirAlarmEventConfig::OnPirAlarmCheckStateChanged);
    // The edit box is the validator's parent and deletes it.
    m_pUi->m_pEdit_Pir_Name->setValidator(new OrkaGUIToolkit::CRegExpValidator(32, m_pUi->m_pEdit_Pir_Name));
    // The form has trigger camera controls on this page, but nothing here fills or reads them, so
    // they are hidden.
    m_pUi->m_pLabelCameraLink_Pir->hide();
    m_pUi->m_pComboBox_Pir_TriggerCamera->hide();
    SetTableHeaders();
    EnableForm(false);
}

QString CPirAlarmEventConfig::ConfigTitle() const { return tr("PIR Alarm Event Configuration"); }

void CPirAlarmEventConfig::OnPirAlarmCheckStateChanged() { ApplyEnableBox(); }

bool CPirAlarmEventConfig::ReadPart(int loginID, int channel, QByteArray& part)
{
    // The accessor fills the whole auxiliary block, of which PIR is only one entry, so a
    // full-sized zeroed buffer is needed.
    QByteArray block(EventBlocks::kAuxAlarmBlockSize, '\0');
    // A failed read returns before the part is assigned, so the caller's bytes stay as they were.
    if (m_pChannelAccessor->GetAuxAlarmConfig(loginID, channel, block.data()) != 0)
        return false;
    // Without a PIR entry the part stays zero.
    part = EventBlocks::PirPartOf(block);
    return true;
}

bool CPirAlarmEventConfig::WritePart(int loginID, int channel, const QByteArray& part)
{
    // Takes the PIR part alone, although the read fetches the whole block. Any result that isn't
    // negative counts as success.
    return m_pChannelAccessor->UpdateAuxAlarmConfig(loginID, channel, part.constData()) >= 0;
}

void CPirAlarmEventConfig::ReadCapability(int loginID, int channel)
{
    CapabilitySet::AlarmAbility ability;
    unsigned int error = 0;
    CapabilitySet::AlarmAbility::GetAlarmAbility(ability, error, loginID, static_cast<unsigned int>(channel));
    // Kept in the state because IsUsable and CheckAfterLoad need it after this query is over.
    m_state.capability = ability.channelEntry.pirAlarm.present;
}

void CPirAlarmEventConfig::CopyDeviceItems(QByteArray& target) const
{
    // The enable flag is the only device item copied here; with its box unticked the target stays
    // as it is.
    if (m_state.copyItems.bEnable)
        EventBlocks::CopyPirEnable(target, m_state.part);
}

void CPirAlarmEventConfig::FillPageFields()
{
    m_pUi->m_pEdit_Pir_Name->setText(EventBlocks::PirName(m_state.part, Gbk()));
}

void CPirAlarmEventConfig::CollectPageFields()
{
    EventBlocks::CollectPirName(m_state.part, m_pUi->m_pEdit_Pir_Name->text(), Gbk());
}

// Both conditions must hold: the capability alone doesn't make the page usable if the base class
// refuses, and without it the base class isn't asked.
bool CPirAlarmEventConfig::IsUsable() const { return m_state.capability && CCameraEventConfig::IsUsable(); }

void CPirAlarmEventConfig::CheckAfterLoad()
{
    if (m_state.capability)
        return;
    // Disables the form again in case loading has enabled it. The values stay visible, and the
    // message names the channel, since the operator would otherwise see a greyed form without a
    // reason.
    EnableForm(false);
    UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(
        m_strCurrentName + QStringLiteral(": ") + tr("The device is not supported."), this);
}
