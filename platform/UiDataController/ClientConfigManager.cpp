/*
 * Holds the client's settings as a map from item number to text, filled from an XML file and read
 * through typed getters. LoadConfigXml has to succeed before either save, because the saves write
 * to the path it remembered. Both saves go through WriteLocked, which reads the file again, puts
 * the items into that tree and writes it back. One mutex guards the path, the version and the map,
 * and it is not recursive, so a method that holds it must not call a public getter.
 */
#include "ClientConfigManager.h"

#include "OrkaGUIToolkit/Core/GenericDS.h"

namespace UiDataController {

namespace {
// Indexed by the Item value, so the order here has to follow the enum: kKeyNames[2] is
// "WebServerPort", as WebServerPort is 2. A new item needs its name at the same position.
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
    // Collected without the lock, so readers keep the old items while the file is parsed.
    std::map<int, QString> items;
    for (int item = 0; item < ItemCount; ++item) {
        OrkaGUIToolkit::CGenericDS::Node value = ds.GetChild(ds.GetChild(ds.GetRoot(), GetKeyName(item)), "Value");
        QString text;
        // An item without a "Value" child stays out of the map and HasClientConfig is false for
        // it; one with an empty "Value" is kept as present with empty text.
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

orka6300::StoreResult CClientConfigManager::SaveConfigXml()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return WriteLocked(m_items);
}

orka6300::StoreResult CClientConfigManager::SaveClientConfig(int item, const QString& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The change goes into a copy, so a refused write leaves m_items as it was.
    std::map<int, QString> items = m_items;
    if (item >= 0 && item < ItemCount)
        items[item] = value;
    orka6300::StoreResult stored = WriteLocked(items);
    if (stored)
        m_items.swap(items);
    return stored;
}

orka6300::StoreResult CClientConfigManager::WriteLocked(const std::map<int, QString>& items) const
{
    const auto refused = [](int systemErrno, const char* why) {
        return orka6300::StoreResult::Refused({orka6300::kNotTheLibrary, systemErrno, why});
    };
    OrkaGUIToolkit::CGenericDS ds;
    // Starting from the file's present content keeps the elements and attributes that are not in
    // the item table.
    if (m_path.isEmpty() || !ds.LoadXML(m_path))
        return refused(0, "the file does not read as XML");
    for (const auto& entry : items) {
        // An item the file lacks is added: the whole set is written.
        OrkaGUIToolkit::CGenericDS::Node item = ds.GetChild(ds.GetRoot(), GetKeyName(entry.first));
        if (item == nullptr)
            item = ds.AddChild(ds.GetRoot(), GetKeyName(entry.first));
        OrkaGUIToolkit::CGenericDS::Node value = item == nullptr ? nullptr : ds.GetChild(item, "Value");
        if (item != nullptr && value == nullptr)
            value = ds.AddChild(item, "Value");
        // Leaving here changes only the tree in memory; the file is first touched by SaveXML
        // below.
        if (value == nullptr || !ds.SetValue(value, entry.second))
            return refused(0, "an item could not be set in the file");
    }
    int error = 0;
    if (!ds.SaveXML(m_path, &error))
        return refused(error, "the file could not be written");
    return orka6300::StoreResult();
}

QString CClientConfigManager::GetConfigPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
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
    // Empty parts are dropped but blanks are kept: "en,,de" gives "en" and "de".
    return GetClientConfig(ClientLanguages).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

int CClientConfigManager::GetVersionType() const { return GetClientConfig(VersionType).toInt(); }

int CClientConfigManager::GetWebServerPort() const
{
    bool ok = false;
    const int port = GetClientConfig(WebServerPort).toInt(&ok);
    // "8080" gives 8080; "0", "65536", "abc" and a missing item all give -1.
    return ok && port > 0 && port < 65536 ? port : -1;
}

bool CClientConfigManager::IsEnableWebServer() const
{
    const QString value = GetClientConfig(EnableWebServer).trimmed();
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
}

} // namespace UiDataController
