#pragma once

// The data-controller library's database operations: the check at start,
// the export and the import. The application implements the Impl
// interfaces; an operation owns the Impl object it is built over and drives
// it when Exec runs.

#include <string>

#include <QByteArray>
#include <QString>

namespace UiDataController {

class CBaseDBCheckImpl
{
public:
    virtual ~CBaseDBCheckImpl() = default;
    virtual bool Check() = 0;
    virtual QString GetErrorMsg() = 0;
};

// Makes sure one live database of the program folder exists and carries the
// data a conversion or an import left for it under "maintain/".
class CDBCheckImplHelper
{
public:
    virtual ~CDBCheckImplHelper() = default;
    // Imports source into target (both UTF-8 paths); false with the error text set.
    [[nodiscard]] virtual bool ImportData(QString& error, const std::string& source, const std::string& target) = 0;

protected:
    // name is "Entity", "System" or "Local". A missing live file is made from
    // "maintain/<name>.benchmark" (or, without one, from a waiting
    // "maintain/<name>"); a "maintain/<name>" that waits to be imported is
    // then imported over it through ImportData. False, with the error text
    // set, when neither a live file nor a way to make one exists, or when
    // the copy or the import fails; a waiting file then stays waiting.
    [[nodiscard]] bool CheckSingleDBExisted(QString& error, const std::string& name);
};

class CBaseDBExportImpl
{
public:
    virtual ~CBaseDBExportImpl() = default;
    virtual void SetPath(const QString& path) = 0;
    virtual bool Export() = 0;
    virtual QString GetErrorMsg() = 0;
};

class CBaseDBImportImpl
{
public:
    virtual ~CBaseDBImportImpl() = default;
    virtual void SetPath(const QString& path) = 0;
    [[nodiscard]] virtual bool Import() = 0;
    virtual QString GetErrorMsg() = 0;
};

// What to do about a file an import refuses for what it holds.
QString ChooseExportedText();

// An import whose files the program folder's volume refused: first (the
// step's own text), then the cause the volume tells for "maintain", where
// the import's files wait, and what to do; or, when it tells none, failure
// (the system's or the library's text).
QString ImportRefusedText(const QString& first, const std::string& failure);

// Both helpers lay an accepted file, under its name, in the import's own
// folder (folder, ending with "/") and mark it waiting: the import's files
// take effect together at the next start, or none does.
class CDBImportImplHelper
{
public:
    // Takes a current-version database file ("Entity" or "System") for the
    // program folder: it must be an undamaged database of that kind. False
    // with the error text set.
    [[nodiscard]] bool ImportSingleDB2x(QString& error, const QString& file, const QString& name,
                                        const std::string& folder);
};

// Why content is no profile the program takes (a well-formed XML document
// with a root element), or "" when it is one.
QString ProfileFault(const QByteArray& content);

class CProfileImportImplHelper
{
public:
    // Takes file for the program folder's profile (name: "Setup.xml") when
    // it is a well-formed XML document. False with the error text set.
    [[nodiscard]] bool ImportSingleProfile2x(QString& error, const QString& file, const QString& name,
                                             const std::string& folder);
};

class CDBBaseOperation
{
public:
    virtual ~CDBBaseOperation() = default;
    // 0 on success, any other value on failure (text in GetLastErrorMsg).
    int Exec();
    QString GetLastErrorMsg() const { return m_error; }

protected:
    virtual bool Run(QString& error) = 0;

private:
    QString m_error;
};

class CDBCheckOperation : public CDBBaseOperation
{
public:
    explicit CDBCheckOperation(CBaseDBCheckImpl* impl) : m_impl(impl) {}
    ~CDBCheckOperation() override { delete m_impl; }

protected:
    bool Run(QString& error) override;

private:
    CBaseDBCheckImpl* m_impl;
};

class CDBExportOperation : public CDBBaseOperation
{
public:
    explicit CDBExportOperation(CBaseDBExportImpl* impl) : m_impl(impl) {}
    ~CDBExportOperation() override { delete m_impl; }
    void SetExportedFile(const QString& file) { m_file = file; }

protected:
    bool Run(QString& error) override;

private:
    CBaseDBExportImpl* m_impl;
    QString m_file;
};

class CDBImportOperation : public CDBBaseOperation
{
public:
    explicit CDBImportOperation(CBaseDBImportImpl* impl) : m_impl(impl) {}
    ~CDBImportOperation() override { delete m_impl; }
    void SetImportedFile(const QString& file) { m_file = file; }

protected:
    bool Run(QString& error) override;

private:
    CBaseDBImportImpl* m_impl;
    QString m_file;
};

} // namespace UiDataController
