#pragma once

// The database check at start: takes what an import left waiting (all of it
// or none; one it cannot take is told and left out), converts the earlier
// version's databases, makes sure "Entity", "System" and "Local" exist and
// are sound databases of their kind (one the volume will not let the program
// read or write, or a damaged one, stops the start, named in the error and
// the log with its cause, and is left as it is) and installs an imported
// secret key once its databases are in place.

#include <QStringList>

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
    // Imports into a copy of target renamed over it: a stop leaves target
    // whole; "System" keeps exactly one super user.
    bool ImportData(QString& error, const std::string& source, const std::string& target) override;
    // What the operator is to be told of the check that passed: each earlier
    // database converted, with the name it is kept under; a waiting import
    // set aside or left waiting, and why.
    QStringList GetNotices() const { return m_notices; }
    // The files the notices name, for a box that keeps them whole.
    QStringList GetNoticeFiles() const { return m_noticeFiles; }

private:
    bool Run();
    QString m_error;
    QString m_errorFile;
    QStringList m_notices;
    QStringList m_noticeFiles;
};

} // namespace orka6300
