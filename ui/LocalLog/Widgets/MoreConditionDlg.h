#pragma once

// The log condition dialogs: "Client Log Filter" (eleven conditions) and
// "Server Log Filter" (eight). Each narrows the rows already found by one
// keyword or by conditions: per column the values present in the rows, and
// for the operation time a start and an end. Conditions are numbered: 0 and
// 1 the two type combos, 2 the time range, then the other columns.

#include <memory>

#include <QStringList>
#include <QVector>

#include "OrkaGUIToolkit/BaseDialog.h"

namespace Ui {
class CMoreConditionDlg;
}

class CCustomComboBox;
class QAbstractButton;
class QDateTimeEdit;
class QLineEdit;

class CBaseMoreConditionDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CBaseMoreConditionDlg(QWidget* parent = nullptr);
    ~CBaseMoreConditionDlg() override;

    // Element i for condition i; element 2 holds one text of times joined by "|".
    virtual void SetConditionValues(const QVector<QStringList>& values);
    // Ticks exactly these values in type combo 0 or 1.
    virtual void SetTypeSelection(int index, const QStringList& values);
    virtual void SetKeywordMode(bool keyword, const QString& text);
    // Every combo back to all its values, the time back to the base range.
    virtual void ResetConditions();
    virtual void ResetCondition(int index);
    // A combo's ticked values ("None" when none); for 2 the start and end
    // texts; nothing past the last condition.
    virtual QStringList GetCondition(int index) const;
    // Whether the condition leaves its column unrestricted.
    virtual bool IsConditionUnrestricted(int index, const QStringList& values) const;
    // The keyword text; true when "Filter by Keyword:" is chosen.
    virtual bool GetKeywordMode(QString& keyword) const;

    int ConditionCount() const { return m_combos.size(); }
    // The combo of a condition index (null for the time and past the last).
    CCustomComboBox* Combo(int index) const { return m_combos.value(index); }
    QDateTimeEdit* StartEdit() const { return m_pStart; }
    QDateTimeEdit* EndEdit() const { return m_pEnd; }
    // The range the rows span, as the last SetConditionValues left it.
    QStringList BaseRange() const { return m_pBaseRange != nullptr ? *m_pBaseRange : QStringList(); }

protected:
    // The page the subclass uses, with its widgets by condition index.
    void UsePage(int page, const QVector<CCustomComboBox*>& combos, QDateTimeEdit* start, QDateTimeEdit* end,
                 QAbstractButton* keywordBtn, QAbstractButton* conditionBtn, QLineEdit* keywordEdit,
                 QStringList* baseRange);
    // The OK button: accepts a range of at most 30 days less one second,
    // refuses any other with its notice.
    void Save(const QString& reversedText, const QString& tooLongText);
    // The second type combo shows the minor types of the first's kinds.
    void ShowMinorTypes(int kind, const QString& types);

    std::unique_ptr<Ui::CMoreConditionDlg> m_ui;
    QStringList m_clientBaseRange;
    QStringList m_serverBaseRange;

private:
    void SetTimeEdits(const QStringList& condition);

    QVector<CCustomComboBox*> m_combos;
    QDateTimeEdit* m_pStart = nullptr;
    QDateTimeEdit* m_pEnd = nullptr;
    QAbstractButton* m_pKeywordBtn = nullptr;
    QAbstractButton* m_pConditionBtn = nullptr;
    QLineEdit* m_pKeywordEdit = nullptr;
    QStringList* m_pBaseRange = nullptr;
};

class CClientMoreConditionDlg : public CBaseMoreConditionDlg
{
    Q_OBJECT

public:
    explicit CClientMoreConditionDlg(QWidget* parent = nullptr);

private slots:
    void OnClientSave();
    void OnLogTypeChanged(const QString& text);
};

class CServerMoreConditionDlg : public CBaseMoreConditionDlg
{
    Q_OBJECT

public:
    explicit CServerMoreConditionDlg(QWidget* parent = nullptr);

private slots:
    void OnServerSave();
    void OnLogTypeChanged(const QString& text);
};
