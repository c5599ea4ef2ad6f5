#pragma once

// The database check at start: converts the earlier version's databases,
// makes sure "Entity", "System" and "Local" exist and are sound databases
// of their kind (a damaged one stops the start, named in the error and the
// log, and is left as it is) and installs an imported secret key once its
// databases are in place.

#include "UiDataController/DBOperation.h"

namespace orka6300 {

class CDBCheckImpl : public UiDataController::CBaseDBCheckImpl, public UiDataController::CDBCheckImplHelper
{
public:
    bool Check() override;
    QString GetErrorMsg() override { return m_error; }
    // The damaged store or waiting import the error names, for a box that
    // keeps its path whole; empty for any other error.
    QString GetErrorFile() const { return m_errorFile; }
    bool ImportData(QString& error, const std::string& source, const std::string& target) override;

private:
    bool Run();
    QString m_error;
    QString m_errorFile;
};

} // namespace orka6300
