#pragma once

// The checkable multi-select combo of the log views: its drop-down is a
// one-column table of check boxes, its text "All" or the ticked values
// joined by ";". It also holds the log type vocabulary, so that a minor
// type combo can offer only the minor types of the kinds ticked elsewhere.

#include <QAbstractItemView>
#include <QStringList>

#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "ui/LocalLog/State/CustomComboState.h"
#include "ui/LocalLog/State/LogTypeVocabulary.h"

namespace OrkaGUIToolkit {
class CTableView;
class CFilterViewContainer;
} // namespace OrkaGUIToolkit

// One column headed "All" (with the toolkit's tick-all box); one checkable
// row per value, shown on one line, the value itself as tool tip.
class CCustomComboBoxModel : public OrkaGUIToolkit::CStandardItemModel
{
    Q_OBJECT

public:
    explicit CCustomComboBoxModel(QObject* parent = nullptr);
    ~CCustomComboBoxModel() override;

    // The rows become the values, in this order, unticked.
    void SetRows(const QStringList& values);
};

class CCustomComboBox : public OrkaGUIToolkit::CLocationComboBox
{
    Q_OBJECT

public:
    explicit CCustomComboBox(QWidget* parent = nullptr);
    ~CCustomComboBox() override;

    void SetViewSize(int width, int height);
    void SetKeepBlank(bool keep);

    void SetItems(const QStringList& values);
    void ShowItems(const QStringList& values);
    QStringList GetCheckedItems() const;
    void SetCheckedItems(const QStringList& values);
    void CheckAll();
    bool IsAllChecked(const QStringList& values) const;

    // The log type vocabulary over the values given (SetItems).
    void FillMinorTypeNames();
    QStringList GetMinorTypes(int mode, const QString& types);
    QStringList GetClientMinorTypes(const QString& kind) const;
    QStringList GetDeviceMinorTypes(const QString& major) const;
    QStringList GetClientAlarmTypes() const;
    QStringList GetClientOperationTypes() const;
    QStringList GetClientSystemTypes() const;
    QStringList GetDeviceAlarmTypes() const;
    QStringList GetDeviceExceptionTypes() const;
    QStringList GetDeviceOperationTypes() const;
    QStringList GetDeviceInformationTypes() const;
    const LocalLogState::LogTypeVocabulary& Vocabulary() const { return m_vocabulary; }

    const LocalLogState::CustomComboState& State() const { return m_state; }
    CCustomComboBoxModel* GetModel() const { return m_pModel; }
    OrkaGUIToolkit::CTableView* GetView() const { return m_pView; }

signals:
    // The drop-down closed.
    void SignalOk();

public slots:
    void OnCheckOutData();
    void ReSetModel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The model's rows, ticks and the combo's texts from the state.
    void ShowRows();
    void ShowTicks();
    void ShowTexts();

    LocalLogState::CustomComboState m_state;
    OrkaGUIToolkit::CTableView* m_pView = nullptr;
    CCustomComboBoxModel* m_pModel = nullptr;
    OrkaGUIToolkit::CFilterViewContainer* m_pContainer = nullptr;
    LocalLogState::LogTypeVocabulary m_vocabulary;
    LocalLogState::MinorTypeSelection m_selection;
};
