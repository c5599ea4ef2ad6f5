#include "ClientConfigManager.h"

#include "OrkaGUIToolkit/Core/GenericDS.h"

namespace UiDataController {

namespace {
const char* const kKeyNames[CClientConfigManager::ItemCount] = {
    "Language",           "VersionType", "WebServerPort", "StartPicture",     "ClientLanguages",
    "EnabledDeviceTypes", "Skin",        "LayoutPlugin",  "StatusBarPicture", "EnableWebServer",
};
} // namespace

CClientConfigManager& CClientConfigManager::Instance()
{
    static CClientConfigManager manager;
    return manager;
}

QString CClientConfigManager::GetKeyName(int item)
{
    return item >= 0 && item < ItemCount ? QString::fromLatin1(kKeyNames[item]) : QString();
}

bool CClientConfigManager::LoadConfigXml(const QString& path)
{
    OrkaGUIToolkit::CGenericDS ds;
    if (!ds.LoadXML(path))
        return false;
    std::map<int, QString> items;
    for (int item = 0; item < ItemCount; ++item) {
        OrkaGUIToolkit::CGenericDS::Node value = ds.GetChild(ds.GetChild(ds.GetRoot(), GetKeyName(item)), "Value");
        QString text;
        if (value != nullptr) {
            ds.GetValue(value, text);
            items[item] = text;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path;
    m_version = ds.GetAttribute(ds.GetRoot(), "Version");
    m_items.swap(items);
    return true;
}

bool CClientConfigManager::SaveConfigXml()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    OrkaGUIToolkit::CGenericDS ds;
    if (m_path.isEmpty() || !ds.LoadXML(m_path))
        return false;
    bool complete = true;
    for (const auto& entry : m_items) {
        OrkaGUIToolkit::CGenericDS::Node value =
            ds.GetChild(ds.GetChild(ds.GetRoot(), GetKeyName(entry.first)), "Value");
        complete = value != nullptr && ds.SetValue(value, entry.second) && complete;
    }
    return ds.SaveXML(m_path) && complete;
}

QString CClientConfigManager::GetClientConfig(int item) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_items.find(item);
    return it == m_items.end() ? QString() : it->second;
}

bool CClientConfigManager::HasClientConfig(int item) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.count(item) != 0;
}

void CClientConfigManager::SetClientConfig(int item, const QString& value)
{
    if (item < 0 || item >= ItemCount)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items[item] = value;
}

QStringList CClientConfigManager::GetClientLanguages() const
{
    return GetClientConfig(ClientLanguages).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

int CClientConfigManager::GetVersionType() const { return GetClientConfig(VersionType).toInt(); }

int CClientConfigManager::GetWebServerPort() const
{
    bool ok = false;
    const int port = GetClientConfig(WebServerPort).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : -1;
}

bool CClientConfigManager::IsEnableWebServer() const
{
    const QString value = GetClientConfig(EnableWebServer).trimmed();
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
}

} // namespace UiDataController
