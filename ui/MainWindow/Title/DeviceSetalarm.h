#pragma once

// "Device Setalarm": every encoding device, decoding device, cascading server
// and storage server on its tab with its guard state at opening. A tick arms,
// a cleared tick disarms; OK applies exactly the rows whose tick differs from
// the state at opening, each device's right checked again, and reports the
// failures after the last row.

#include <vector>

#include <QModelIndex>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "logical/Delegate/ServerInterfaces.h"

class QStandardItemModel;

namespace Ui {
class AlramSetDlg;
}

class CDeviceSetalarm : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    enum
    {
        ObjectIdRole = 482,
        DeviceCategoryRole = 485
    };

    explicit CDeviceSetalarm(QWidget* parent = nullptr);
    ~CDeviceSetalarm() override;

    // The model of a tab (0 encoding, 1 decoding, 2 cascading, 3 storage).
    QStandardItemModel* GetModel(int tab) const;

public slots:
    void OnClickOk();

private slots:
    void OnEncodedataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnDecodedataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnCascadServerdataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnStorageServerdataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

private:
    struct Tab
    {
        QStandardItemModel** model;
        std::vector<orka6300::IAbstractDevice*>* devices;
        QWidget* page;
        void (CDeviceSetalarm::*slot)(const QModelIndex&, const QModelIndex&);
    };

    std::vector<Tab> Tabs();
    void InitModels();
    void InitGuardStatus();
    void HideUnsupportedTabs();
    void RemoveEncodeTab();
    void RemoveDecodeTab();
    void RemoveCascadeTab();
    void RemoveStorageTab();
    void RemoveTab(QWidget* page);
    void ConnectTab(const Tab& tab, bool connected);
    // The rights check of every row from top-left to bottom-right.
    void CheckTicks(int tab, const QModelIndex& topLeft, const QModelIndex& bottomRight);
    // The device of a row, looked up again by the status cell's roles; null when it is gone.
    orka6300::IAbstractDevice* DeviceOfRow(QStandardItemModel* model, int row) const;
    bool MayConfigure(orka6300::IAbstractDevice* device, int way);

    Ui::AlramSetDlg* m_pUi;
    QStandardItemModel* m_pEncodeModel = nullptr;
    QStandardItemModel* m_pDecodeModel = nullptr;
    QStandardItemModel* m_pCascadeModel = nullptr;
    QStandardItemModel* m_pStorageModel = nullptr;
    std::vector<orka6300::IAbstractDevice*> m_vecEncodeDevices;
    std::vector<orka6300::IAbstractDevice*> m_vecDecodeDevices;
    std::vector<orka6300::IAbstractDevice*> m_vecCascadeDevices;
    std::vector<orka6300::IAbstractDevice*> m_vecStorageDevices;
};
