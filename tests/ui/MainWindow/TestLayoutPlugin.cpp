// A layout plug-in with a title API, which records what it was asked, and a
// tab-scene API; the other two are left to the defaults.

#include <QMenu>
#include <QObject>
#include <QWidget>

#include "ui/MainWindow/LayoutManager.h"

namespace {

class CRecordingTitleAPI : public Orka6300::IClientTitleAPI
{
public:
    void SetMenus(QMap<int, QMenu*> menus) override { Record(QStringLiteral("menus"), menus.keys()); }
    void LayoutMainTitle(QWidget* title, QMap<int, QWidget*> parts) override
    {
        Record(QStringLiteral("main"), parts.keys());
        Q_UNUSED(title);
    }
    void LayoutAuxiliaryTitle(QWidget* title, QMap<int, QWidget*> parts) override
    {
        Record(QStringLiteral("auxiliary"), parts.keys());
        // Where the test can read it.
        if (title != nullptr)
            title->setProperty("layoutCalls", m_calls);
    }

private:
    void Record(const QString& what, const QList<int>& keys)
    {
        QStringList numbers;
        for (int key : keys)
            numbers << QString::number(key);
        m_calls << what + QLatin1Char(':') + numbers.join(QLatin1Char(','));
    }

    QStringList m_calls;
};

// Icons only, tabs one under the other.
class CSideTabsAPI : public Orka6300::IClientTabSceneAPI
{
public:
    int GetTabStyle() override { return 0; }
    int GetTabBarPosition() override { return 2; }
};

class CTestLayoutPlugin : public QObject, public Orka6300::ILayoutPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ILayoutPlugin_iid)
    Q_INTERFACES(Orka6300::ILayoutPlugin)

public:
    QString GetName() override { return QStringLiteral("TestLayout"); }
    Orka6300::IClientMainWindowAPI* GetMainWindowAPI() override { return nullptr; }
    Orka6300::IClientTitleAPI* GetTitleAPI() override { return &m_title; }
    Orka6300::IClientTabSceneAPI* GetTabSceneAPI() override { return &m_tabs; }
    Orka6300::IClientControlPanelAPI* GetControlPanelAPI() override { return nullptr; }

private:
    CRecordingTitleAPI m_title;
    CSideTabsAPI m_tabs;
};

} // namespace

#include "TestLayoutPlugin.moc"
