/*
 * Reads named values from an XML file and finds them by number. Load turns each child of the root
 * into an item with its value decoded from Base64; GetItem turns the number into an element name
 * and searches the items for it. Load has to run first, since an empty list answers null for any
 * key.
 */
#include "logical/Config/CustomConfig.h"

#include "Base/Singleton.h"
#include "OrkaGUIToolkit/Core/GenericDS.h"

QString GetCustomConfigKeyName(int key)
{
    // The enum value is the index, so the order must follow CustomConfigKey: 19 gives "appkey",
    // while 20 is outside and gives an empty name.
    static const char* const kNames[] = {
        "logochnetu", "logochstd",       "logoennetu", "logoenstd",   "eye",
        "deskico",    "appname",         "version",    "helpdoc",     "maxusers",
        "maxgroups",  "maxgroupstreams", "maxstreams", "maxmedias",   "maxtolvas",
        "maxdecodes", "maxencodes",      "maxmemry",   "maxliveview", "appkey",
    };
    if (key < 0 || key >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return QString();
    return QString::fromLatin1(kNames[key]);
}

CCustomConfigManager::~CCustomConfigManager() { qDeleteAll(m_items); }

bool CCustomConfigManager::Load(const QString& path)
{
    OrkaGUIToolkit::CGenericDS ds;
    if (!ds.LoadXML(path))
        return false;
    const OrkaGUIToolkit::CGenericDS::Node root = ds.GetRoot();
    const int count = ds.GetChildCount(root);
    for (int i = 0; i < count; ++i) {
        const OrkaGUIToolkit::CGenericDS::Node child = ds.GetChild(root, i);
        // Appending keeps the file's order, so of two elements with the same name GetItem finds
        // the first.
        m_items.append(
            new orka6300::CustomConfig(ds.GetName(child), QByteArray::fromBase64(ds.GetValue(child).toLatin1())));
    }
    return true;
}

const orka6300::CustomConfig* CCustomConfigManager::GetItem(int key) const
{
    const QString name = GetCustomConfigKeyName(key);
    if (name.isEmpty())
        return nullptr;
    for (const orka6300::CustomConfig* item : m_items)
        if (item->GetName() == name)
            return item;
    return nullptr;
}

CCustomConfigManager* GetCustomConfigManager() { return &Base::CSingleton<CCustomConfigManager>::Instance(); }
