/*
 * Checks start-up objects against a setup file written for the test: the language item must lead
 * to the right index, locale and start picture. It also checks that the GUI object can be shut
 * down without having been started.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Base/FileUtil.h"
#include "UiDataController/ClientConfigManager.h"
#include "ui/OrkaApplication/ClientPropertyMgr.h"
#include "ui/OrkaApplication/InitGuiObject.h"

namespace {

// A program folder whose "Setup.xml" holds the language and picture items.
class LanguageFolder
{
public:
    // Must be made before the properties are read: it writes the file, then loads it into the
    // shared configuration manager.
    LanguageFolder(const char* language, const char* picture)
    {
        EXPECT_TRUE(m_dir.isValid());
        QFile setup(m_dir.filePath("Setup.xml"));
        EXPECT_TRUE(setup.open(QIODevice::WriteOnly));
        setup.write(QByteArray("<Setup Version=\"1.0.0.0\"><Language><Value>") + language +
                    "</Value></Language><StartPicture><Value>" + picture + "</Value></StartPicture></Setup>");
        // Closing flushes the text to disk before LoadConfigXml reads the file.
        setup.close();
        Base::FileUtil::InitCurExeDirUtf8(m_dir.path().toStdString());
        EXPECT_TRUE(UiDataController::CClientConfigManager::Instance().LoadConfigXml(m_dir.filePath("Setup.xml")));
    }
    // The program folder is process-wide, so it is reset before the temporary one is deleted.
    ~LanguageFolder() { Base::FileUtil::InitCurExeDirUtf8(std::string()); }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(ClientPropertyTest, LanguageItemChoosesLocaleAndPicture)
{
    // Text that is no number, such as "abc", counts as index 0, which is English.
    struct Case
    {
        const char* language;
        const char* picture;
        int index;
        QLocale locale;
    } cases[] = {
        {"11", "1", 11, QLocale(QLocale::Chinese, QLocale::Taiwan)},
        {"1", "0", 1, QLocale(QLocale::Chinese, QLocale::China)},
        {"abc", "0", 0, QLocale(QLocale::English, QLocale::UnitedStates)},
    };
    for (const Case& c : cases) {
        LanguageFolder folder(c.language, c.picture);
        Orka6300::CClientPropertyMgr properties;
        EXPECT_EQ(properties.GetLanguage(), c.index) << c.language;
        EXPECT_EQ(properties.GetLocale(), c.locale) << c.language;
        EXPECT_FALSE(properties.GetStartupPicture().isNull()) << c.language;
    }
}

TEST(InitGuiObjectTest, UninitBeforeInitDoesNothing)
{
    // Without Init there is nothing to undo: Uninit still reports success, and no control panel
    // manager appears.
    Orka6300::CInitGuiObject gui;
    EXPECT_TRUE(gui.Uninit());
    EXPECT_EQ(Orka6300::GetControlPanelManager(), nullptr);
}
