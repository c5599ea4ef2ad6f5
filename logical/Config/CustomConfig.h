#pragma once

// The customisation of a build ("Config.xml" in the program folder): branding
// items, resource limits and the application key, each a name with a value
// that the file holds in Base64. Read once at start-up, never written.

#include <QByteArray>
#include <QString>
#include <QVector>

#include "Base/Noncopyable.h"

namespace orka6300 {

class CustomConfig
{
public:
    CustomConfig(const QString& name, const QByteArray& value) : m_name(name), m_value(value) {}
    virtual ~CustomConfig() = default;

    const QString& GetName() const { return m_name; }
    const QByteArray& GetValue() const { return m_value; }

private:
    QString m_name;
    QByteArray m_value;
};

} // namespace orka6300

enum CustomConfigKey
{
    CustomLogoChNetu = 0,
    CustomLogoChStd = 1,
    CustomLogoEnNetu = 2,
    CustomLogoEnStd = 3,
    CustomEye = 4,
    CustomDeskIco = 5,
    CustomAppName = 6,
    CustomVersion = 7,
    CustomHelpDoc = 8,
    CustomMaxUsers = 9,
    CustomMaxGroups = 10,
    CustomMaxGroupStreams = 11,
    CustomMaxStreams = 12,
    CustomMaxMedias = 13,
    CustomMaxTolvas = 14,
    CustomMaxDecodes = 15,
    CustomMaxEncodes = 16,
    CustomMaxMemry = 17,
    CustomMaxLiveView = 18,
    CustomAppKey = 19,
};

// The element name of a CustomConfigKey; empty outside the table.
QString GetCustomConfigKeyName(int key);

class CCustomConfigManager : private Base::CNoncopyable
{
public:
    CCustomConfigManager() = default;
    ~CCustomConfigManager();

    // Appends every child of the root as an item; false when the file is
    // missing or not XML (nothing is added then).
    bool Load(const QString& path);
    // The first item named as the CustomConfigKey (case-sensitive), or null; owned here.
    const orka6300::CustomConfig* GetItem(int key) const;

private:
    QVector<orka6300::CustomConfig*> m_items;
};

// The process-wide store, created on first call; never null.
CCustomConfigManager* GetCustomConfigManager();
