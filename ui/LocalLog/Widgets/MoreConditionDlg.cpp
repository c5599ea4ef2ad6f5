/*
 * Lets the operator narrow log rows by a keyword or by value lists and a time range. Both dialogs
 * share one form with a page each: the base class does the work on the widgets that UsePage
 * stored, and a subclass only picks its page and connects its signals. UsePage must run before the
 * other methods, because the widget pointers are null until then. SetConditionValues fills the
 * page and records the base time range, which later serves for resetting and for telling whether
 * the range restricts. OK leads to Save, which accepts the dialog only if the range passes.
 */
#include "ui/LocalLog/Widgets/MoreConditionDlg.h"
#include "ui_MoreConditionDlg.h"

#include <algorithm>

#include <QToolButton>

#include "UiDataController/Widgets/InformationMgr.h"
#include "ui/LocalLog/State/ConditionRules.h"
#include "ui/LocalLog/Widgets/CustomComboBox.h"

using namespace LocalLogState;

namespace {

// The edits work in whole seconds, so a full day runs from 00:00:00 to 23:59:59.
const QTime kStartOfDay(0, 0, 0);
const QTime kEndOfDay(23, 59, 59);

} // namespace

// Prepares the widgets of both pages by their form names, since the subclass has not yet called
// UsePage at this point.
CBaseMoreConditionDlg::CBaseMoreConditionDlg(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, true, true, true, false, true)
{
    m_ui.reset(new Ui::CMoreConditionDlg);
    m_ui->setupUi(GetSetUpUiWidget());
    GetCloseBtn()->setVisible(true);
    // Closing only hides the dialog, so neither accept() nor reject() runs and the edits keep what
    // was entered.
    connect(GetCloseBtn(), &QToolButton::clicked, this, &QWidget::hide);
    m_ui->pConditionB->SetViewSize(-1, 240);
    m_ui->pCondition2->SetViewSize(-1, 240);
    m_ui->pKeywordEdtA->setPlaceholderText(tr("keyword..."));
    m_ui->pKeywordEdtB->setPlaceholderText(tr("keyword..."));
    for (CCustomComboBox* combo : {m_ui->pConditionA, m_ui->pConditionB, m_ui->pCondition1, m_ui->pCondition2})
        combo->SetKeepBlank(false);
    for (QDateTimeEdit* edit : {m_ui->pStartTime, m_ui->pStartTime1})
        edit->setTime(kStartOfDay);
    for (QDateTimeEdit* edit : {m_ui->pEndTime, m_ui->pEndTime1})
        edit->setTime(kEndOfDay);
}

CBaseMoreConditionDlg::~CBaseMoreConditionDlg() = default;

void CBaseMoreConditionDlg::UsePage(int page, const QVector<CCustomComboBox*>& combos, QDateTimeEdit* start,
                                    QDateTimeEdit* end, QAbstractButton* keywordBtn, QAbstractButton* conditionBtn,
                                    QLineEdit* keywordEdit, QStringList* baseRange)
{
    m_ui->pStackWidget->setCurrentIndex(page);
    // The position in this list is the condition index. Position 2 must be null, so that the time
    // range is never taken for a combo.
    m_combos = combos;
    m_pStart = start;
    m_pEnd = end;
    m_pKeywordBtn = keywordBtn;
    m_pConditionBtn = conditionBtn;
    m_pKeywordEdit = keywordEdit;
    m_pBaseRange = baseRange;
    conditionBtn->setChecked(true);
}

void CBaseMoreConditionDlg::SetConditionValues(const QVector<QStringList>& values)
{
    for (int index = 0; index < values.size(); ++index) {
        QStringList list = values.at(index);
        // Sorts a copy as text, so "10" comes before "2".
        std::sort(list.begin(), list.end());
        if (index == 2)
            SetTimeEdits(list);
        else if (CCustomComboBox* combo = Combo(index))
            combo->SetItems(list);
    }
    // Read back from the edits rather than taken from the incoming values, so the base has the
    // same format and precision as the later GetCondition(2) it is compared with.
    if (m_pBaseRange != nullptr)
        *m_pBaseRange = GetCondition(2);
}

void CBaseMoreConditionDlg::SetTimeEdits(const QStringList& condition)
{
    const TimeConditionEdit edit = ParseTimeCondition(condition);
    // Resets only the times of day; the dates in the edits stay.
    if (edit.resetTimesOfDay) {
        m_pStart->setTime(kStartOfDay);
        m_pEnd->setTime(kEndOfDay);
        return;
    }
    // Each end is set on its own, so an end that was not found keeps its current value.
    if (edit.setStart)
        m_pStart->setDateTime(edit.start);
    if (edit.setEnd)
        m_pEnd->setDateTime(edit.end);
}

void CBaseMoreConditionDlg::SetTypeSelection(int index, const QStringList& values)
{
    if (index != 0 && index != 1)
        return;
    if (CCustomComboBox* combo = Combo(index))
        combo->SetCheckedItems(values);
}

void CBaseMoreConditionDlg::SetKeywordMode(bool keyword, const QString& text)
{
    (keyword ? m_pKeywordBtn : m_pConditionBtn)->setChecked(true);
    // The text is set in condition mode too, so it is there if the operator switches to the
    // keyword.
    m_pKeywordEdit->setText(text);
}

bool CBaseMoreConditionDlg::GetKeywordMode(QString& keyword) const
{
    // Filled in either mode; the return value tells whether it applies.
    keyword = m_pKeywordEdit->text();
    return m_pKeywordBtn->isChecked();
}

void CBaseMoreConditionDlg::ResetConditions()
{
    // Covers index 2 as well, so the time range is reset in the same pass as the combos.
    for (int index = 0; index < ConditionCount(); ++index)
        ResetCondition(index);
}

void CBaseMoreConditionDlg::ResetCondition(int index)
{
    if (index == 2) {
        const QStringList base = BaseRange();
        // The base is empty until SetConditionValues has run, and then the time edits are left
        // alone.
        if (base.size() != 2)
            return;
        // The same format GetCondition writes, so the stored base parses back to the same second.
        const QString format = QString::fromLatin1(kConditionTimeFormat);
        const QDateTime start = QDateTime::fromString(base.at(0), format);
        const QDateTime end = QDateTime::fromString(base.at(1), format);
        if (start.isValid())
            m_pStart->setDateTime(start);
        if (end.isValid())
            m_pEnd->setDateTime(end);
        return;
    }
    if (CCustomComboBox* combo = Combo(index))
        combo->CheckAll();
}

QStringList CBaseMoreConditionDlg::GetCondition(int index) const
{
    if (index == 2) {
        const QString format = QString::fromLatin1(kConditionTimeFormat);
        return {m_pStart->dateTime().toString(format), m_pEnd->dateTime().toString(format)};
    }
    if (CCustomComboBox* combo = Combo(index))
        return combo->GetCheckedItems();
    return QStringList();
}

bool CBaseMoreConditionDlg::IsConditionUnrestricted(int index, const QStringList& values) const
{
    // The time range is judged against the base range, and the values argument is ignored. An
    // index with neither a time nor a combo restricts nothing and yields true.
    if (index == 2)
        return IsTimeRangeUnrestricted(GetCondition(2), BaseRange());
    if (CCustomComboBox* combo = Combo(index))
        return combo->IsAllChecked(values);
    return true;
}

// A refused range shows its notice and leaves the dialog open for correction. For example, the 1st
// at 00:00:00 to the 30th at 23:59:59 is 30 days less one second, the longest range accepted. The
// texts come from the subclass, so they are translated in its context.
void CBaseMoreConditionDlg::Save(const QString& reversedText, const QString& tooLongText)
{
    switch (CheckConditionRange(m_pStart->dateTime(), m_pEnd->dateTime())) {
    case RangeCheck::Reversed:
        UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(reversedText, this, false);
        return;
    case RangeCheck::TooLong:
        UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(tooLongText, this, false);
        return;
    case RangeCheck::Accepted:
        accept();
        return;
    }
}

void CBaseMoreConditionDlg::ShowMinorTypes(int kind, const QString& types)
{
    // Used without a null test: UsePage must have stored a combo at position 1.
    CCustomComboBox* minor = Combo(1);
    minor->ShowItems(minor->GetMinorTypes(kind, types));
}

CClientMoreConditionDlg::CClientMoreConditionDlg(QWidget* parent) : CBaseMoreConditionDlg(parent)
{
    SetTitle(tr("Client Log Filter"));
    setFixedSize(500, 500);
    // Eleven entries give the indexes 0 to 10. Callers address conditions by these numbers, so
    // moving an entry changes which column it stands for.
    UsePage(0,
            {m_ui->pConditionA, m_ui->pConditionB, nullptr, m_ui->pConditionD, m_ui->pConditionE, m_ui->pConditionF,
             m_ui->pConditionG, m_ui->pConditionH, m_ui->pConditionI, m_ui->pConditionJ, m_ui->pConditionK},
            m_ui->pStartTime, m_ui->pEndTime, m_ui->pKeywordBtnA, m_ui->pConditionBtnA, m_ui->pKeywordEdtA,
            &m_clientBaseRange);
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CClientMoreConditionDlg::OnClientSave);
    // Connected after UsePage, because the slot needs the second combo.
    connect(m_ui->pConditionA, &QComboBox::editTextChanged, this, &CClientMoreConditionDlg::OnLogTypeChanged);
}

void CClientMoreConditionDlg::OnClientSave()
{
    Save(tr("The start time should be earlier than  end time."),
         tr("Only support the log query within one month period."));
}

void CClientMoreConditionDlg::OnLogTypeChanged(const QString& text) { ShowMinorTypes(1, text); }

CServerMoreConditionDlg::CServerMoreConditionDlg(QWidget* parent) : CBaseMoreConditionDlg(parent)
{
    SetTitle(tr("Server Log Filter"));
    setFixedSize(500, 400);
    // Eight entries, indexes 0 to 7, with the null for the time range at 2 as on the client page.
    UsePage(1,
            {m_ui->pCondition1, m_ui->pCondition2, nullptr, m_ui->pCondition4, m_ui->pCondition5, m_ui->pCondition6,
             m_ui->pCondition7, m_ui->pCondition8},
            m_ui->pStartTime1, m_ui->pEndTime1, m_ui->pKeywordBtnB, m_ui->pConditionBtnB, m_ui->pKeywordEdtB,
            &m_serverBaseRange);
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CServerMoreConditionDlg::OnServerSave);
    connect(m_ui->pCondition1, &QComboBox::editTextChanged, this, &CServerMoreConditionDlg::OnLogTypeChanged);
}

void CServerMoreConditionDlg::OnServerSave()
{
    Save(tr("The start time should be earlier than  end time."),
         tr("Only support the log query within one month period."));
}

// Passes 2 where the client dialog passes 1, which is the only difference between the two slots.
void CServerMoreConditionDlg::OnLogTypeChanged(const QString& text) { ShowMinorTypes(2, text); }
