#pragma once

// The client configuration "Setup.xml": numbered items, each an element of
// the root named by its key with a "Value" child holding the text. Read once
// at start-up, changed by the pages, written back on request. Any thread.

#include <map>
#include <mutex>

#include <QString>
#include <QStringList>

#include "logical/Common/StoreResult.h"

namespace UiDataController {

class CClientConfigManager
{
public:
    enum Item
    {
        Language = 0,
        VersionType = 1,
        WebServerPort = 2,
        StartPicture = 3,
        ClientLanguages = 4,
        EnabledDeviceTypes = 5,
        Skin = 6,
        LayoutPlugin = 7,
        StatusBarPicture = 8,
        EnableWebServer = 9,
        ItemCount = 10,
    };

    static CClientConfigManager& Instance();

    // The element name of an item; empty outside the table.
    static QString GetKeyName(int item);

    // Replaces the items by the file's; false when it does not load.
    bool LoadConfigXml(const QString& path);
    // Writes the items back to the loaded file, whole or not at all. Refused
    // when nothing was loaded, the file no longer reads or holds an item, or
    // it cannot be written (with the system's errno).
    [[nodiscard]] orka6300::StoreResult SaveConfigXml();
    // The item set to value and the file written with it, whole or not at
    // all (refused as SaveConfigXml is); refused, the item keeps its value.
    [[nodiscard]] orka6300::StoreResult SaveClientConfig(int item, const QString& value);
    // The file loaded; empty when none.
    QString GetConfigPath() const;

    // The item's text; empty when the file does not hold it.
    QString GetClientConfig(int item) const;
    bool HasClientConfig(int item) const;
    void SetClientConfig(int item, const QString& value);

    // The languages offered, as the file lists them (comma-separated).
    QStringList GetClientLanguages() const;
    int GetVersionType() const;
    // The web server's port; -1 when none is configured.
    int GetWebServerPort() const;
    // Whether the client runs the web server ("true" or "1").
    bool IsEnableWebServer() const;

private:
    CClientConfigManager() = default;
    // Writes items to the loaded file; m_mutex is held.
    orka6300::StoreResult WriteLocked(const std::map<int, QString>& items) const;

    mutable std::mutex m_mutex;
    QString m_path;
    QString m_version;
    std::map<int, QString> m_items;
};

} // namespace UiDataController
