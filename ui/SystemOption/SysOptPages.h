#pragma once

// The five page objects of the system options dialog. Each works on the
// controls of the dialog's one form: it loads them from the configuration,
// tells whether they were changed, checks and saves them.

#include <QWidget>

#include "logical/Common/StoreResult.h"
#include "ui/SystemOption/State/SysOptRules.h"

struct SysOptSaveResult;
class CSystemOptionWidget;
namespace Ui {
class CSysOptWidget;
}

namespace Orka6300 {

class CKeyboardJoystickModel;

class CBaseSysOpt : public QWidget
{
    Q_OBJECT

public:
    CBaseSysOpt(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog);

    virtual bool Load() = 0;
    virtual bool IsModified() = 0;
    // The configuration's answer: refused, nothing of the page was stored.
    virtual orka6300::StoreResult Save(SysOptSaveResult* result) = 0;
    virtual bool Validate() = 0;
    // Enables or disables the page's controls for the user's right.
    virtual void ApplyRight(bool hasRight) = 0;

    bool IsLoaded() const { return m_bLoaded; }
    bool HasLocalParamRight() const;
    QString GetMessage() const { return m_strMessage; }

protected:
    Ui::CSysOptWidget* m_pUi;
    CSystemOptionWidget* m_pParentDlg;
    bool m_bLoaded = false;
    QString m_strMessage;
};

class CSysOptSysInfo : public CBaseSysOpt
{
    Q_OBJECT

public:
    CSysOptSysInfo(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog);
    bool Load() override;
    bool IsModified() override;
    orka6300::StoreResult Save(SysOptSaveResult* result) override;
    bool Validate() override { return true; }
    void ApplyRight(bool hasRight) override;

private:
    SysOpt::GeneralControls ReadControls() const;
};

class CSysOptFileSettings : public CBaseSysOpt
{
    Q_OBJECT

public:
    CSysOptFileSettings(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog);
    bool Load() override;
    bool IsModified() override;
    orka6300::StoreResult Save(SysOptSaveResult* result) override;
    bool Validate() override { return true; }
    void ApplyRight(bool hasRight) override;
};

class CSysOptKeyboardJoystick : public CBaseSysOpt
{
    Q_OBJECT

public:
    CSysOptKeyboardJoystick(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog);
    bool Load() override;
    bool IsModified() override;
    orka6300::StoreResult Save(SysOptSaveResult* result) override;
    bool Validate() override { return true; }
    void ApplyRight(bool hasRight) override;
    CKeyboardJoystickModel* GetModel() const { return m_pKeyMapModel; }

private:
    CKeyboardJoystickModel* m_pKeyMapModel;
};

class CSysOptAlarmSound : public CBaseSysOpt
{
    Q_OBJECT

public:
    CSysOptAlarmSound(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog);
    bool Load() override;
    bool IsModified() override;
    orka6300::StoreResult Save(SysOptSaveResult* result) override;
    bool Validate() override { return true; }
    void ApplyRight(bool hasRight) override;
};

class CSysOptEmailSettings : public CBaseSysOpt
{
    Q_OBJECT

public:
    CSysOptEmailSettings(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog);
    bool Load() override;
    bool IsModified() override;
    orka6300::StoreResult Save(SysOptSaveResult* result) override;
    bool Validate() override;
    void ApplyRight(bool hasRight) override;
    // What the fields hold now.
    SysOpt::EmailControls ReadControls() const;

public slots:
    void OnServerAuth(int state);
};

} // namespace Orka6300
