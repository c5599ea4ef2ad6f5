/*
 * Edits fields of two raw parameter blocks held as private copies. The caller sets both blocks,
 * calls ShowRecordParameters to load the widgets and fetches the blocks back after acceptance.
 * Codes are kept in the combo boxes as item data, so Select and Code translate between a stored
 * code and the chosen row whatever the language. The layout of the blocks is left to
 * ReadRecordFields and WriteRecordFields, save for the duration, which is also written here.
 */
#include "ui/RecordSchedule/AdvancedRecordCfg.h"

#include <cstring>

#include "OrkaGUIToolkit/Widgets.h"
#include "ui/RecordSchedule/State/AdvancedSettings.h"
#include "ui_AdvancedRecordCfg.h"

using namespace AdvancedSettings;

namespace {

// Clearing first allows a refill but drops the selection: the first new item becomes current.
void Fill(QComboBox* combo, const std::vector<Choice>& choices)
{
    combo->clear();
    for (const Choice& choice : choices)
        combo->addItem(CAdvancedRecordCfg::tr(choice.text), choice.code);
}

void Select(QComboBox* combo, int code)
{
    // findData gives -1 for a code not in the list; nothing is then selected, and Code returns 0.
    combo->setCurrentIndex(combo->findData(code, Qt::UserRole, Qt::MatchExactly));
}

int Code(const QComboBox* combo) { return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt(); }

} // namespace

CAdvancedRecordCfg::CAdvancedRecordCfg(QWidget* parent, bool storageServer)
    : OrkaGUIToolkit::CBaseDialog(parent, true, true, true, false, true), m_ui(new Ui::AdvancedRecordCfgClass),
      m_bStorageServer(storageServer)
{
    setObjectName(QStringLiteral("CAdvancedRecordCfg"));
    m_ui->setupUi(GetSetUpUiWidget());
    GetCloseBtn()->setVisible(true);
    SetTitle(tr("Advanced Settings"));
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CAdvancedRecordCfg::SlotSettings);
    Fill(m_ui->m_pcomboBox_PreRecord, PreRecordChoices(true));
    Fill(m_ui->m_pcomboBox_PostRecord, PostRecordChoices());
    m_ui->m_plineEdit_Duration->setValidator(new OrkaGUIToolkit::CIntValidator(0, kMaxDuration, this));
    m_ui->m_plineEdit_Duration->setToolTip(tr("Duration ranges from 0 to 60."));
    if (m_bStorageServer) {
        // The casts give the braced list one element type. The hidden boxes stay unfilled in this
        // mode, so Code reads 0 from them.
        for (QWidget* row :
             {static_cast<QWidget*>(m_ui->m_pLabelRedundant), static_cast<QWidget*>(m_ui->m_pcomboBox_Redundant),
              static_cast<QWidget*>(m_ui->m_pLabelAudioRecord), static_cast<QWidget*>(m_ui->m_pcomboBox_AudioRecord),
              static_cast<QWidget*>(m_ui->m_pEnableCabaclabel), static_cast<QWidget*>(m_ui->m_pcomboBox_EnableCabac)})
            row->hide();
        setFixedSize(390, 220);
    } else {
        Fill(m_ui->m_pcomboBox_Redundant, NoYesChoices());
        Fill(m_ui->m_pcomboBox_AudioRecord, NoYesChoices());
        Fill(m_ui->m_pcomboBox_EnableCabac, NoYesChoices());
        setFixedSize(390, 290);
    }
}

// This frees only the struct of pointers; the widgets belong to their Qt parents.
CAdvancedRecordCfg::~CAdvancedRecordCfg() { delete m_ui; }

// Call it before ShowRecordParameters, since the refill drops the selection made there.
void CAdvancedRecordCfg::RemoveNoLimitPreRecord() { Fill(m_ui->m_pcomboBox_PreRecord, PreRecordChoices(false)); }

// block must hold 508 bytes; the widgets do not change until ShowRecordParameters runs.
void CAdvancedRecordCfg::SetRecordBlock(const std::uint8_t* block) { std::memcpy(m_record, block, sizeof m_record); }

void CAdvancedRecordCfg::SetRecordExtensionBlock(const std::uint8_t* block)
{
    std::memcpy(m_extension, block, sizeof m_extension);
}

void CAdvancedRecordCfg::ShowRecordParameters(bool redundant)
{
    // The CABAC row is hidden in both modes, yet its box is still selected below and read on OK,
    // so in encoder mode a stored code found in its list is passed on unchanged.
    m_ui->m_pEnableCabaclabel->hide();
    m_ui->m_pcomboBox_EnableCabac->hide();
    if (!redundant) {
        m_ui->m_pLabelRedundant->hide();
        m_ui->m_pcomboBox_Redundant->hide();
    }
    RecordFields fields = ReadRecordFields(m_record, m_extension);
    Select(m_ui->m_pcomboBox_PreRecord, fields.preRecord);
    Select(m_ui->m_pcomboBox_PostRecord, fields.postRecord);
    Select(m_ui->m_pcomboBox_Redundant, fields.redundant);
    Select(m_ui->m_pcomboBox_AudioRecord, fields.audio);
    Select(m_ui->m_pcomboBox_EnableCabac, fields.cabac);
    // The limit goes into m_record at once: with the 60 named in the field's tip, a stored 75
    // comes back from GetRecordBlock as 60 even without OK.
    if (fields.duration > static_cast<std::uint32_t>(kMaxDuration)) {
        fields.duration = kMaxDuration;
        std::memcpy(m_record + kDurationOffset, &fields.duration, 4);
    }
    m_ui->m_plineEdit_Duration->setText(QString::number(fields.duration));
}

void CAdvancedRecordCfg::SlotSettings()
{
    // The duration is checked before anything is gathered, so a refused entry leaves both blocks
    // as they were and the dialog open.
    const std::optional<std::uint32_t> duration = ParseDuration(m_ui->m_plineEdit_Duration->text());
    if (!duration) {
        QLineEdit* field = m_ui->m_plineEdit_Duration;
        field->setFocus();
        OrkaGUIToolkit::CToolTip::ShowText(field->mapToGlobal(QPoint(0, field->height())), field->toolTip(), field);
        return;
    }
    RecordFields fields;
    fields.preRecord = Code(m_ui->m_pcomboBox_PreRecord);
    fields.postRecord = Code(m_ui->m_pcomboBox_PostRecord);
    fields.redundant = Code(m_ui->m_pcomboBox_Redundant);
    fields.audio = Code(m_ui->m_pcomboBox_AudioRecord);
    fields.cabac = Code(m_ui->m_pcomboBox_EnableCabac);
    fields.duration = *duration;
    WriteRecordFields(fields, !m_bStorageServer, m_record, m_extension);
    accept();
}

// The caller's buffer needs 508 bytes here and 36 for the extension.
void CAdvancedRecordCfg::GetRecordBlock(std::uint8_t* block) const { std::memcpy(block, m_record, sizeof m_record); }

void CAdvancedRecordCfg::GetRecordExtensionBlock(std::uint8_t* block) const
{
    std::memcpy(block, m_extension, sizeof m_extension);
}
