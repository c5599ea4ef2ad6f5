#pragma once

// The dialogs in which the operator enters how a server is reached, on the
// form CAddServerDialog: a storage server by address or domain name, by a
// range of IPv4 addresses (one server each) or through an IP server; a
// stream media server by address or by a range. They write the caller's
// record only when every field passes, in a fixed order, and close with
// Accepted; the first faulty field gets the focus and a tip.

#include <functional>
#include <memory>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "ui/ServerManagement/State/ServerDialogChecks.h"
#include "ui/ServerManagement/State/ServerLoginRecord.h"

namespace Ui {
class CAddServerDialog;
}

// What both dialogs share: the form, the add mode and the caller's record.
class CAddServerDialogBase : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    ~CAddServerDialogBase() override;

    Ui::CAddServerDialog& Form() { return *m_ui; }
    int GetAddMode() const { return m_addMode; }

protected:
    CAddServerDialogBase(QWidget* parent, DEVICE_LOGIN_INFO* record, const QSize& size);

    // The add mode of the first checked radio button, with its rows, labels
    // and port; `port` is the mode's default port text.
    void ApplyAddMode(const QString& port);
    // The record's values into the fields (the password field stays as the record has it).
    void FillFromRecord();
    ServerManagement::ServerDialogFields Fields() const;
    // False after showing the refusal at its field.
    bool Accept(const ServerManagement::FieldRefusal& refusal);
    // The message in the dialog's own translation context.
    QString Text(const char* source) const;

    std::unique_ptr<Ui::CAddServerDialog> m_ui;
    int m_addMode = ServerManagement::AddModeAddress;
    DEVICE_LOGIN_INFO* m_pRecord;
};

class CAddNvrServerDialog : public CAddServerDialogBase
{
    Q_OBJECT

public:
    // With `modify`, the record holds the server's values. An initial add
    // mode of 0 offers only the single address.
    CAddNvrServerDialog(QWidget* parent, bool modify, int initialAddMode, DEVICE_LOGIN_INFO* record);

    void SetAddressAndPort(const QString& address, const QString& port);
    // Asks only for the user name and password (several online devices).
    void SetBatchAddMode();

public slots:
    void OnAddModeChanged();
    void OnAddDevice();
    void OnBatchAddDVR();
    void OnModifyDevice();
    void OfflineAddtateChanged(int state);

private:
    void Remember();

    // The server's values as the modify dialog opened with them.
    std::unique_ptr<DEVICE_LOGIN_INFO> m_pBefore;
};

class CAddStreamMediaServerDialog : public CAddServerDialogBase
{
    Q_OBJECT

public:
    CAddStreamMediaServerDialog(QWidget* parent, bool modify, int initialAddMode, DEVICE_LOGIN_INFO* record);

    // The write a single server (not a range) goes to once its fields pass,
    // before the dialog closes: refused (false, told by it), the dialog stays
    // open as the operator left it.
    void SetStore(std::function<bool()> store) { m_store = std::move(store); }

public slots:
    void OnAddModeChanged();
    void OnAddDevice();
    void OnBatchAddDVR();
    void OnModifyDevice();
    void OfflineAddtateChanged(int state);

private:
    std::function<bool()> m_store;
};
