/*
 * Owns the settings objects and carries them through one life cycle: built with defaults, filled
 * by Init, unloaded by UnInit, deleted with the manager. Callers reach them through the one
 * instance GetConfigManager returns. SaveTogether groups several saves into one write and brings
 * the objects in memory back in line when the store refuses it.
 */
#include "logical/Config/ConfigManager.h"

#include <string>

#include "Base/Log.h"
#include "Base/Singleton.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Common/SessionUtil.h"
#include "logical/Config/LoginThrottle.h"

CConfigManager::CConfigManager()
    : m_userConfig(new orka6300::CUserConfig), m_systemConfig(new orka6300::CSystemConfig),
      m_emailConfig(new orka6300::CEmailConfig), m_joystickConfig(new orka6300::CJoystickConfig),
      m_keyboardConfig(new orka6300::CKeyboardConfig), m_planTemplateStore(new CPlanTemplateStore)
{}

// The getters hand out these raw pointers, so none may be used after this.
CConfigManager::~CConfigManager()
{
    delete m_userConfig;
    m_userConfig = nullptr;
    delete m_systemConfig;
    m_systemConfig = nullptr;
    delete m_emailConfig;
    m_emailConfig = nullptr;
    delete m_joystickConfig;
    m_joystickConfig = nullptr;
    delete m_keyboardConfig;
    m_keyboardConfig = nullptr;
    delete m_planTemplateStore;
    m_planTemplateStore = nullptr;
}

void CConfigManager::Init()
{
    // A false from Load does not stop the start: the e-mail settings and the key maps then hold
    // their defaults.
    m_userConfig->Load();
    m_systemConfig->Load();
    m_emailConfig->Load();
    m_joystickConfig->Load();
    m_keyboardConfig->Load();
    m_planTemplateStore->Load();
}

void CConfigManager::UnInit()
{
    // No later failure brings a count the store refused along: it goes now,
    // or waits for the next start.
    orka6300::CLoginThrottle& throttle = orka6300::GetLoginThrottle();
    std::string why;
    if (!throttle.StoreHeldCounts()) {
        if (throttle.KeepHeldForNextStart(&why))
            ORKA_LOG_WARN("jw", "%s",
                          "The store refuses the count of wrong passwords typed at the client; it is kept for the "
                          "next start.");
        else
            ORKA_LOG_ERROR("jw",
                           "The count of wrong passwords typed at the client is lost with the exit: the store "
                           "refuses it, and it could not be kept for the next start (%s).",
                           why.c_str());
    }
    m_planTemplateStore->UnLoad();
    m_keyboardConfig->UnLoad();
    m_joystickConfig->UnLoad();
    m_emailConfig->UnLoad();
    m_systemConfig->UnLoad();
    m_userConfig->UnLoad();
}

CConfigManager* GetConfigManager() { return &Base::CSingleton<CConfigManager>::Instance(); }

orka6300::StoreResult CConfigManager::SaveTogether(const std::function<orka6300::StoreResult()>& saves)
{
    // The group must be open before the first save runs, and EndTogether closes it on both
    // outcomes.
    m_systemConfig->BeginTogether();
    const orka6300::StoreResult stored =
        orka6300::SessionUtil::InSavepoint(orka6300::GetSystemDBConn(), "SaveTogether", saves);
    // A save that passed before the store refused the rest is not stored.
    m_systemConfig->EndTogether(static_cast<bool>(stored));
    // A key map's Save marks its map as stored at once, even if a later save undoes the group.
    // With the keyboard saved and the joystick then refused, the keyboard's saved copy would be
    // wrong, so both maps are read again.
    if (!stored) {
        m_keyboardConfig->Load();
        m_joystickConfig->Load();
    }
    return stored;
}
