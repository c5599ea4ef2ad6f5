#pragma once

// The language of the user interface, chosen once per run from the client
// configuration: its locale, every translation file of its folder installed
// into the application, and the start-up picture.

#include <QLocale>
#include <QPixmap>

#include <vector>

#include "OrkaGUIToolkit/Core/Singleton.h"

class QTranslator;

namespace Orka6300 {

class CClientPropertyMgr : public OrkaGUIToolkit::CUiSingleton<CClientPropertyMgr>
{
public:
    CClientPropertyMgr();
    ~CClientPropertyMgr() override;

    QLocale GetLocale() const { return m_locale; }
    QPixmap GetStartupPicture() const { return m_startupPicture; }
    int GetLanguage() const { return m_language; }

private:
    void LoadLanguage();
    void LoadStartupPicture(int language);

    QLocale m_locale;
    QPixmap m_startupPicture;
    std::vector<QTranslator*> m_translators;
    int m_language = 0;
};

} // namespace Orka6300
