// Runs one database operation on a program folder, for tests that need it in
// a process of its own (the import kill test, the program folder's check):
//   <folder> <file>     imports the file;
//   <folder> --check    runs the database check of the start;
//   <folder> --export <zip> <step>   exports into the zip and, at the step
//                       ("copied", "zipping" or "zipped"), prints "at <step>"
//                       and waits to be killed.
// The encoding-device plug-in's store is known as the loaded plug-in makes
// it known (tests/support/PluginStoreFake.h).
// Prints "ready", runs, prints "done <result>" and, on a failure, the error
// text on the next line.

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include "Base/FileUtil.h"
#include "UiDataController/DBOperation.h"
#include "controller/DBOperation/DBCheckImpl.h"
#include "controller/DBOperation/DBExportImpl.h"
#include "controller/DBOperation/DBImportImpl.h"
#include "tests/support/PluginStoreFake.h"
#include "zut/zut.h"

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[2], "--export") == 0))
        return 2;
    Base::FileUtil::InitCurExeDirUtf8(std::string(argv[1]) + "/");
    testsupport::CPluginStoreSource plugin;
    std::puts("ready");
    std::fflush(stdout);
    int result = 0;
    QString error;
    if (argc == 5) {
        // The export's steps as the file layer sees them on the zip's part:
        // made once the copies are done, grown, renamed once whole and synced.
        const std::string zip = argv[3], at = argv[4];
        ZUT_WatchFileOps([zip, at](ZUT_FileOp op, const std::string& path) {
            const bool part = path.compare(0, zip.size() + 1, zip + ".") == 0 && path.size() > zip.size() + 5 &&
                              path.compare(path.size() - 5, 5, ".part") == 0;
            struct stat st;
            const bool reached =
                part && ((at == "copied" && op == ZUT_OP_CREATE) ||
                         (at == "zipping" && op == ZUT_OP_GROW && ::stat(path.c_str(), &st) == 0 && st.st_size > 0) ||
                         (at == "zipped" && op == ZUT_OP_REMOVE));
            if (!reached)
                return;
            std::printf("at %s\n", at.c_str());
            std::fflush(stdout);
            for (;;)
                ::pause();
        });
        UiDataController::CDBExportOperation operation(new orka6300::CDBExportImpl);
        operation.SetExportedFile(QString::fromLocal8Bit(argv[3]));
        result = operation.Exec();
        error = operation.GetLastErrorMsg();
    } else if (std::strcmp(argv[2], "--check") == 0) {
        UiDataController::CDBCheckOperation operation(new orka6300::CDBCheckImpl);
        result = operation.Exec();
        error = operation.GetLastErrorMsg();
    } else {
        UiDataController::CDBImportOperation operation(new orka6300::CDBImportImpl);
        operation.SetImportedFile(QString::fromLocal8Bit(argv[2]));
        result = operation.Exec();
        error = operation.GetLastErrorMsg();
    }
    std::printf("done %d\n", result);
    if (result != 0)
        std::printf("%s\n", error.toUtf8().constData());
    return 0;
}
