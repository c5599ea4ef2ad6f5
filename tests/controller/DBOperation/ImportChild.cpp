// The child of the import kill test: imports one file into a program folder.
//   <folder> <file>   prints "ready", imports, prints "done <result>".

#include <cstdio>
#include <string>

#include <QString>

#include "Base/FileUtil.h"
#include "UiDataController/DBOperation.h"
#include "controller/DBOperation/DBExportImpl.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    Base::FileUtil::InitCurExeDirUtf8(std::string(argv[1]) + "/");
    UiDataController::CDBImportOperation operation(new orka6300::CDBImportImpl);
    operation.SetImportedFile(QString::fromLocal8Bit(argv[2]));
    std::puts("ready");
    std::fflush(stdout);
    const int result = operation.Exec();
    std::printf("done %d\n", result);
    return 0;
}
