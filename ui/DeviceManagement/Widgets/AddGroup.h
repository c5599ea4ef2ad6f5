#pragma once

// Asks for a group name, to create a group ("Add Group", mode 0) or to rename
// one ("Modify Group", mode 1). In add mode the operator may instead create a
// group from each device ticked in a list. The dialog only checks and returns;
// the caller makes the change.

#include <functional>

#include "OrkaGUIToolkit/BaseDialog.h"

class QAbstractItemModel;
class QGridLayout;
class QLabel;

namespace OrkaGUIToolkit {
class CCheckBox;
class CLocationViewWidget;
class CTableView;
class CValidateLineEdit;
} // namespace OrkaGUIToolkit

class CAddGroup : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    enum Mode
    {
        AddMode = 0,
        ModifyMode = 1,
    };

    explicit CAddGroup(QWidget* parent = nullptr, int mode = AddMode);

    void SetName(const QString& name);
    // The name typed, without leading and trailing blanks.
    QString GetName() const;
    void SetDeviceModel(QAbstractItemModel* model);
    // Makes the change for a name confirmed (not for devices ticked): the
    // dialog closes once it returns true, and stays open with the name typed
    // when it was turned down (save tells the operator why).
    void SetSave(std::function<bool(const QString& name)> save) { m_save = std::move(save); }

    OrkaGUIToolkit::CValidateLineEdit* GetEdit() const { return m_pEditName; }
    OrkaGUIToolkit::CCheckBox* GetCheckBox() const { return m_pCheckbox; }
    OrkaGUIToolkit::CTableView* GetTable() const { return m_pTableView; }
    OrkaGUIToolkit::CLocationViewWidget* GetLocationWidget() const { return m_pLocationViewWidget; }

private slots:
    void OnOKBtnClicked();
    void OnCheckStateChanged(int state);

private:
    QLabel* m_pLabelName = nullptr;
    OrkaGUIToolkit::CValidateLineEdit* m_pEditName = nullptr;
    OrkaGUIToolkit::CCheckBox* m_pCheckbox = nullptr;
    OrkaGUIToolkit::CLocationViewWidget* m_pLocationViewWidget = nullptr;
    OrkaGUIToolkit::CTableView* m_pTableView = nullptr;
    QString m_previousName;
    std::function<bool(const QString&)> m_save;
    int m_mode = AddMode;
};
