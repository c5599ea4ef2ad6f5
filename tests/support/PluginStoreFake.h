#pragma once

// The encoding-device plug-in's store ("EncodeDevice") as the loaded
// plug-in makes it known to the export and the import: a store is a sound
// database, taken by a copy over the live store.

#include <QString>

#include <fstream>
#include <string>
#include <vector>

#include "Base/FileUtil.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "controller/DBOperation/PluginFiles.h"

namespace testsupport {

class CPluginStore : public orka6300::IManagerPluginDatabase
{
public:
    bool ImportFile(const QString& path) override
    {
        std::string why;
        if (!IsStoreFile(path, why))
            return false;
        std::ifstream in(path.toStdString(), std::ios::binary);
        std::ofstream out(Base::FileUtil::GetCurExeDirUtf8() + "EncodeDevice", std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        return static_cast<bool>(out);
    }
    bool IsStoreFile(const QString& path, std::string& why) override
    {
        DatabaseUpdate::CDBUpdate update;
        if (update.IsSound(path.toStdString()))
            return true;
        why = update.GetLastErrorMsg();
        return false;
    }
    void GetFileNames(std::vector<std::string>& names) override { names = {"EncodeDevice"}; }
};

// Known while it lives.
class CPluginStoreSource
{
public:
    CPluginStoreSource()
    {
        orka6300::SetManagerPluginFileSource(
            [this](orka6300::ManagerPluginFileMap& files) { files["EncodeDevice"] = &m_store; });
    }
    ~CPluginStoreSource() { orka6300::SetManagerPluginFileSource(nullptr); }
    CPluginStoreSource(const CPluginStoreSource&) = delete;
    CPluginStoreSource& operator=(const CPluginStoreSource&) = delete;

private:
    CPluginStore m_store;
};

} // namespace testsupport
