#pragma once

namespace orka6300 {

// A manager that is loaded once and unloaded once; a repeated call in the
// same state does nothing.
class CBaseManager
{
public:
    void Load()
    {
        if (!m_loaded) {
            OnLoad();
            m_loaded = true;
        }
    }

    void Unload()
    {
        if (m_loaded) {
            OnUnload();
            m_loaded = false;
        }
    }

    bool IsLoaded() const { return m_loaded; }

protected:
    virtual void OnLoad() = 0;
    virtual void OnUnload() = 0;
    ~CBaseManager() = default;

private:
    bool m_loaded = false;
};

} // namespace orka6300
