#pragma once

// "Broadcast": the operator ticks encoding and decoding devices and confirms;
// each ticked device is added to the voice broadcast, and the outcome comes
// back as a notification. A timer (10 s) retries the devices that do not
// receive yet and stops the client audio once no device is left. The tool
// menu keeps one dialog for the program's life.

#include <vector>

#include "Base/QtMetaType.h"
#include <QModelIndex>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Remote/BroadcastCtrl.h"

class QStandardItemModel;
class QTimer;

ORKA_DECLARE_METATYPE(orka6300::BroadcastStateParam)

namespace Ui {
class CBroadcastDlg;
}

class CBroadcastDlg : public OrkaGUIToolkit::CBaseDialog, public orka6300::CBroadcastObserver
{
    Q_OBJECT

public:
    enum
    {
        DeviceIdRole = 482,
        DeviceCategoryRole = 485
    };

    explicit CBroadcastDlg(QWidget* parent = nullptr);
    ~CBroadcastDlg() override;

    QStandardItemModel* GetEncodeModel() const { return m_pEncodeModel; }
    QStandardItemModel* GetDecodeModel() const { return m_pDecodeModel; }
    QTimer* GetTimer() const { return m_pTimer; }

    // orka6300::CBroadcastObserver, on the notification loop.
    void OnBroadcastState(const orka6300::BroadcastStateParam& param) override;

signals:
    void SignalUpdateBroadcastState(orka6300::BroadcastStateParam param);

public slots:
    void OnClickOk();
    void OnProcess();
    void OnSetUiStatus();
    void OnUpdateBroadcastState(orka6300::BroadcastStateParam param);
    void OnCloseApp();
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnRemoveDevice(const orka6300::IAbstractDevice* device);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitModels();
    void RefreshDeviceLists();
    void ConnectModels(bool connected);
    bool StartDeviceBroadcast(orka6300::IAbstractDevice* device);
    bool IsInBroadcastList(const orka6300::IAbstractDevice* device) const;
    bool IsDeviceAvailable(const orka6300::IAbstractDevice* device) const;
    // The current encoding devices, then the decoding devices.
    void GetAllDevices(std::vector<orka6300::IAbstractDevice*>& devices) const;
    orka6300::IAbstractDevice* FindDeviceByLoginId(int loginID) const;
    bool MayBroadcast(orka6300::IAbstractDevice* device, int way);
    void RemoveEncodeTab();
    void RemoveDecodeTab();

    Ui::CBroadcastDlg* m_pUi;
    QTimer* m_pTimer = nullptr;
    QStandardItemModel* m_pEncodeModel = nullptr;
    QStandardItemModel* m_pDecodeModel = nullptr;
    std::vector<orka6300::IAbstractDevice*> m_vecEncodeDevices;
    std::vector<orka6300::IAbstractDevice*> m_vecDecodeDevices;
};
