/*
 * Sets up the interface language while the object is constructed: the configured text becomes an
 * index, and the index selects the locale, the translation folder and the start-up picture. The
 * getters return what this single pass stored, so a later change of the configuration does not
 * reach them.
 */
#include "ui/OrkaApplication/ClientPropertyMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "UiDataController/ClientConfigManager.h"
#include "ui/MainWindow/State/Languages.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"
#include "ui/OrkaApplication/State/StartupRules.h"
#include "pictures/StartUp.h"

namespace Orka6300 {

using UiDataController::CClientConfigManager;

CClientPropertyMgr::CClientPropertyMgr() { LoadLanguage(); }

// Installing a translator does not hand over its ownership, so they are deleted here;
// QTranslator's destructor also takes it out of the application.
CClientPropertyMgr::~CClientPropertyMgr()
{
    for (QTranslator* translator : m_translators)
        delete translator;
}

void CClientPropertyMgr::LoadLanguage()
{
    const CClientConfigManager& config = CClientConfigManager::Instance();
    if (config.HasClientConfig(CClientConfigManager::Language))
        m_language = LanguageIndexFromText(config.GetClientConfig(CClientConfigManager::Language));
    QString folder;
    LanguageRow row{};
    // An index without a row leaves the default locale and an empty folder, so the files are then
    // sought directly in translations/ and not in a language's subfolder.
    if (LanguageOf(m_language, row)) {
        m_locale = QLocale(row.language, row.country);
        folder = QString::fromLatin1(row.folder);
    }
    const QString dir = OrkaGUIToolkit::GetTargetPath() + QStringLiteral("translations/") + folder +
                        (folder.isEmpty() ? QString() : QStringLiteral("/"));
    const QStringList files = QDir(dir).entryList(QStringList{QStringLiteral("*.qm")}, QDir::NoFilter, QDir::Unsorted);
    for (const QString& file : files) {
        auto* translator = new QTranslator;
        translator->load(dir + file);
        QCoreApplication::installTranslator(translator);
        m_translators.push_back(translator);
    }
    LoadStartupPicture(m_language);
    CHelpMenu::SetLanguageInUse(m_language);
}

void CClientPropertyMgr::LoadStartupPicture(int language)
{
    const QString choice = CClientConfigManager::Instance().GetClientConfig(CClientConfigManager::StartPicture);
    m_startupPicture = QPixmap(StartupPicturePath(language, choice));
}

} // namespace Orka6300
