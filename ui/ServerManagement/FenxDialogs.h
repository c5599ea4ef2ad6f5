#pragma once

// The dialogs of a device found on the local network: its network
// parameters (address, port, mask, gateway), changed with its administrator
// password, and its default password, restored with its restore code. Both
// hand their request to the discovery layer behind the wait dialog, show the
// outcome as a notice and close; only the confirm button reaches the layer.

#include <memory>

#include <QByteArray>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "ui/ServerManagement/State/OnlineDevices.h"

namespace Ui {
class CFenxNetinfoDlg;
class CFenxComebackDlg;
} // namespace Ui

class CFenxNetinfoDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    // The record belongs to the online list; it is written only after a
    // successful change.
    CFenxNetinfoDlg(QWidget* parent, FenxDeviceRecord* record);
    ~CFenxNetinfoDlg() override;

    Ui::CFenxNetinfoDlg& Form() { return *m_ui; }

public slots:
    void OnModifyNetInfo();
    void OnCopyMacInfo();
    void OnCopySoftvInfo();
    void OnCopySeriInfo();

private:
    void CallLayer(); // behind the wait dialog
    ServerManagement::NetInfoFields Fields() const;

    std::unique_ptr<Ui::CFenxNetinfoDlg> m_ui;
    FenxDeviceRecord* m_pRecord;
    // What the worker sends and what it got.
    QByteArray m_mac;
    QByteArray m_password;
    QByteArray m_block;
    int m_result = 0;
};

class CFenxComebackDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    CFenxComebackDlg(QWidget* parent, FenxDeviceRecord* record);
    ~CFenxComebackDlg() override;

    Ui::CFenxComebackDlg& Form() { return *m_ui; }

public slots:
    void OnComebackinfo();

private:
    void CallLayer(); // behind the wait dialog

    std::unique_ptr<Ui::CFenxComebackDlg> m_ui;
    FenxDeviceRecord* m_pRecord;
    QByteArray m_serial;
    QByteArray m_code;
    int m_result = 0;
};
