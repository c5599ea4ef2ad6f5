#pragma once

// The one holder of the local settings: users, system, e-mail, the two key
// maps and the schedule templates.

#include <functional>

#include "Base/Noncopyable.h"
#include "logical/Config/EmailConfig.h"
#include "logical/Config/KeyMapConfig.h"
#include "logical/Config/PlanTemplateStore.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"

class CConfigManager : private Base::CNoncopyable
{
public:
    // Every object with its defaults; nothing is read yet.
    CConfigManager();
    ~CConfigManager();

    // Loads every object from the System database.
    void Init();
    // Stores the counts of wrong passwords the store refused before (those
    // it still refuses wait for the next start), then unloads every object.
    void UnInit();

    orka6300::CUserConfig* GetUserConfig() const { return m_userConfig; }
    orka6300::CSystemConfig* GetSystemConfig() const { return m_systemConfig; }
    orka6300::CEmailConfig* GetEmailConfig() const { return m_emailConfig; }
    orka6300::CJoystickConfig* GetJoystickConfig() const { return m_joystickConfig; }
    orka6300::CKeyboardConfig* GetKeyboardConfig() const { return m_keyboardConfig; }
    CPlanTemplateStore* GetPlanTemplateStore() const { return m_planTemplateStore; }

    // Runs saves of the system settings and the key maps as one write of
    // the System store: all of them are stored, or none is and they hold what
    // the store holds (refused with the refused write's own error).
    orka6300::StoreResult SaveTogether(const std::function<orka6300::StoreResult()>& saves);

private:
    orka6300::CUserConfig* m_userConfig;
    orka6300::CSystemConfig* m_systemConfig;
    orka6300::CEmailConfig* m_emailConfig;
    orka6300::CJoystickConfig* m_joystickConfig;
    orka6300::CKeyboardConfig* m_keyboardConfig;
    CPlanTemplateStore* m_planTemplateStore;
};

// The process-wide holder, created on first call; never null.
CConfigManager* GetConfigManager();
