#pragma once

// "I/O Control": the alarm outputs of every encoding device with the state
// read at opening; a click on a state cell switches that output on the
// device, and the cell follows once the device has switched it (a refusal is
// told and changes nothing). A combo box narrows the list to one device.

#include <QModelIndex>

#include "OrkaGUIToolkit/BaseDialog.h"

class QSortFilterProxyModel;
class QAbstractItemModel;
class CAlarmControlModel;

namespace OrkaGUIToolkit {
class CComboBoxModel;
}

namespace Ui {
class AlarmIOControlDialog;
}

class CAlarmIOControlDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CAlarmIOControlDialog(QWidget* parent = nullptr);
    ~CAlarmIOControlDialog() override;

    CAlarmControlModel* GetModel() const { return m_pModel; }
    QSortFilterProxyModel* GetProxyModel() const { return m_pProxyModel; }

public slots:
    void OnClickAction(const QModelIndex& index);
    void OnFilterChanged(int comboIndex);

private:
    void LoadAlarmOutputs();
    void RenumberRows();

    Ui::AlarmIOControlDialog* m_pUi;
    QSortFilterProxyModel* m_pProxyModel = nullptr;
    CAlarmControlModel* m_pModel = nullptr;
    OrkaGUIToolkit::CComboBoxModel* m_pComboModel = nullptr;
    QAbstractItemModel* m_pEncodeDeviceModel = nullptr; // the device manager's
};
