#pragma once

// The import of an exported configuration zip (or of one database file) for
// the next start.

#include <string>
#include <vector>

#include <QStringList>

#include "UiDataController/DBOperation.h"
#include "controller/DBOperation/PluginFiles.h"

namespace orka6300 {

class CDBImportImpl : public UiDataController::CBaseDBImportImpl,
                      public UiDataController::CDBImportImplHelper,
                      public UiDataController::CProfileImportImplHelper
{
public:
    void SetPath(const QString& path) override { m_path = path; }
    // A zip of exported files, or one database file of this or an earlier
    // version. Every accepted file waits in the import's own folder under
    // "maintain/" and the whole set is listed in one step at the end, so the
    // next start takes all of it (replacing what an earlier import left
    // waiting) or, when any file is refused, none: the program folder and
    // anything waiting stay as they were. A zip's secret key waits with its
    // "Entity"/"System", never alone; a damaged key, or a key that comes with
    // only some of the present stores holding sealed secrets ("Entity",
    // "System", the plug-ins' stores), fails the import. A zip is unpacked
    // within bounds. What the next start does with each waiting database is
    // done here first, into a scratch copy, and checked: a file the start
    // could not take fails the import. So does a store holding sealed
    // passwords of which none opens with the key that will be live (the
    // zip's, else the installation's). A failure names the chosen file and
    // says why.
    //
    // An import waiting for the next start is replaced only with the
    // caller's word (ReplaceWaiting, after the operator was asked): else the
    // new import is refused, naming the waiting one, which stays.
    bool Import() override;
    QString GetErrorMsg() override { return m_error; }
    // The waiting import (its list, PendingImport::WaitingImport::list) this
    // import may replace.
    void ReplaceWaiting(const std::string& list) { m_replaces = list; }

    // 1 imported, 0 failed, -1 not a known file.
    int ImportCurrentVersionFile(const QString& file);
    // True after an import that replaces the users (a "System" or an
    // earlier version's database).
    bool ReplacesUsers() const { return m_replacesUsers; }
    // The imported users left out as another user has their name (the
    // current super user the import keeps, or an imported user before
    // them), by name.
    QStringList LeftOutUsers() const { return m_leftOutUsers; }

private:
    bool Stage();
    // The steps of Stage, each false with m_error set.
    bool Unpack(QStringList& files, std::string& unpacked, std::string& key);
    bool StageFiles(const QStringList& files, const std::string& unpacked, std::vector<std::string>& sealed);
    bool StageKey(const std::string& key, const std::vector<std::string>& sealed);
    bool CheckAsTheStartWill(const std::vector<std::string>& waiting);
    bool CheckSealedOpen(const std::vector<std::string>& waiting, bool keyWaits);
    // Keeps where the import came from beside its files and syncs every one
    // of them, and their folders, to the disk before the list names them.
    bool Settle(const std::vector<std::string>& waiting);
    // False, with the error naming it, when an import waits that this one
    // was not allowed to replace.
    bool MayReplaceWaiting();
    bool ImportPluginStore(const QString& file, const std::string& name, IManagerPluginDatabase* store);

    QString m_path;
    QString m_error;
    std::string m_folder; // this import's folder, ending with "/"
    std::string m_replaces;
    bool m_replacesUsers = false;
    QStringList m_leftOutUsers;
};

} // namespace orka6300
