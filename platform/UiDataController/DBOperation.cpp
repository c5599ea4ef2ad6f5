/*
 * Brings database and profile files into the program folder in two stages. An import checks a
 * file, lays it whole in a waiting folder and marks it pending; the check at start later finds the
 * mark, creates a missing live database or imports the waiting one over it, and clears the mark.
 * The mark is the only link between the stages, so it is set after the file is complete and
 * cleared after its data has arrived. The operation classes at the end run an Impl object and
 * carry its error text out through Exec.
 */
#include "UiDataController/DBOperation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cstring>

#include "Base/FileUtil.h"
#include "Base/XmlScreen.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "UiDataController/StorageProblem.h"
#include "zut/zut.h"

namespace UiDataController {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("UiDataController", text); }

bool IsFile(const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); }

// Copies through the whole-file writer so the target is either the whole
// copy or untouched. The copy is the owner's alone whatever the source's
// mode: the stores hold password hashes and sealed credentials.
bool CopyWhole(const std::string& source, const std::string& target)
{
    return ZUT_CopyFile(source.c_str(), target.c_str(), 0, 0600 | ZUT_MODE_EXACT) == 0;
}

} // namespace

QString ChooseExportedText() { return Tr("Choose a zip this program exported, then import again."); }

QString ImportRefusedText(const QString& first, const std::string& failure)
{
    return first + QLatin1Char(' ') +
           StorageFailureText(Tr("The import's files could not be written in"),
                              Base::FileUtil::GetCurExeDirUtf8() + "maintain", failure, Tr("import again"));
}

bool CDBCheckImplHelper::CheckSingleDBExisted(QString& error, const std::string& name)
{
    const std::string dir = Base::FileUtil::GetCurExeDirUtf8();
    const std::string live = dir + name;
    const std::string waiting = dir + "maintain/" + name;
    const std::string benchmark = waiting + ".benchmark";

    // A mark whose file is gone has nothing to import, so it is dropped before the decisions below
    // rely on it.
    bool pending = DatabaseUpdate::IsPendingImport(waiting);
    if (pending && !IsFile(waiting)) {
        DatabaseUpdate::ClearPendingImport(waiting);
        pending = false;
    }
    if (!IsFile(live)) {
        // The benchmark comes first even when an import waits: the live file is then made from the
        // benchmark and the waiting data is imported over it further down.
        const std::string& source = IsFile(benchmark) ? benchmark : waiting;
        if (!IsFile(benchmark) && !pending) {
            error = Tr("Failed to copy benchmark database, benchmark database is not existed.");
            return false;
        }
        // What a removed file left beside it is no part of the new one.
        DatabaseUpdate::RemoveDatabaseCompanions(live);
        if (!CopyWhole(source, live)) {
            error = Tr("Failed to replace database, unable to copy database.");
            return false;
        }
        // Both branches of the choice above are variables of one type, so source refers to one of
        // them directly and its address tells which. If the waiting file itself became the live
        // one, there is nothing left to import.
        if (&source == &waiting) {
            DatabaseUpdate::ClearPendingImport(waiting);
            return true;
        }
    }
    if (!pending)
        return true;
    if (!ImportData(error, waiting, live))
        return false;
    // Cleared only after ImportData succeeded; after a failure the mark stays and the next check
    // tries the same file again.
    DatabaseUpdate::ClearPendingImport(waiting);
    return true;
}

bool CDBImportImplHelper::ImportSingleDB2x(QString& error, const QString& file, const QString& name,
                                           const std::string& folder)
{
    const std::string dir = Base::FileUtil::GetCurExeDirUtf8();
    // The file is compared with the benchmark, or with the live database where no benchmark
    // exists, to tell that it is of the right kind.
    std::string reference = dir + "maintain/" + name.toStdString() + ".benchmark";
    if (!IsFile(reference))
        reference = dir + name.toStdString();

    DatabaseUpdate::CDBUpdate update;
    if (!update.IsSameKind(file.toStdString(), reference)) {
        error = Tr("Failed to import database, the file is not a valid database:") + " " + name + " (" +
                QString::fromStdString(update.GetLastErrorMsg()) + "). " + ChooseExportedText();
        return false;
    }
    const std::string waiting = folder + name.toStdString();
    // The mark comes second, and only after a complete copy, so a copy that failed is not marked
    // as waiting by this call.
    if (!CopyWhole(file.toStdString(), waiting) || !DatabaseUpdate::MarkPendingImport(waiting)) {
        error = ImportRefusedText(Tr("Failed to replace database, unable to copy database."),
                                  std::strerror(ZUT_GetLastError()));
        return false;
    }
    return true;
}

QString ProfileFault(const QByteArray& content)
{
    // The attribute count is checked before the parser sees the content; a line number other than
    // 0 means an element was refused.
    if (const int line = Base::XmlScreen::OverfullElementLine(content.toStdString()))
        return QStringLiteral("line %1: too many attributes").arg(line);
    QXmlStreamReader reader(content);
    bool hasRoot = false;
    // The whole document is read, not just its root, so a fault near the end is found too.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            hasRoot = true;
    }
    if (reader.hasError()) {
        QString why = reader.errorString();
        if (why.endsWith(QLatin1Char('.'))) // the caller ends the sentence
            why.chop(1);
        return QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(why);
    }
    return hasRoot ? QString() : QStringLiteral("no root element");
}

bool CProfileImportImplHelper::ImportSingleProfile2x(QString& error, const QString& file, const QString& name,
                                                     const std::string& folder)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        error = Tr("Failed to import profile, unable to read the file:") + " " + name;
        return false;
    }
    // Read once and kept: the bytes that passed the check are the bytes written below, even if the
    // chosen file changes in between.
    const QByteArray content = in.readAll();
    if (!ProfileFault(content).isEmpty()) {
        error =
            Tr("Failed to import profile, the file is not a valid profile:") + " " + name + ". " + ChooseExportedText();
        return false;
    }
    const std::string waiting = folder + name.toStdString();
    int written = 0;
    if (!DatabaseUpdate::WriteFileWhole(waiting, content.toStdString(), &written) ||
        !DatabaseUpdate::MarkPendingImport(waiting)) {
        error = ImportRefusedText(Tr("Failed to import profile, unable to write the file:") + " " + name + ".",
                                  std::strerror(written));
        return false;
    }
    return true;
}

int CDBBaseOperation::Exec()
{
    // An operation can run again; the text of an earlier failure must not outlive a later success.
    m_error.clear();
    return Run(m_error) ? 0 : 1;
}

bool CDBCheckOperation::Run(QString& error)
{
    if (!m_impl)
        return false;
    if (m_impl->Check())
        return true;
    error = m_impl->GetErrorMsg();
    return false;
}

bool CDBExportOperation::Run(QString& error)
{
    if (!m_impl)
        return false;
    // Export takes no argument, so the path has to be set first.
    m_impl->SetPath(m_file);
    if (m_impl->Export())
        return true;
    error = m_impl->GetErrorMsg();
    return false;
}

bool CDBImportOperation::Run(QString& error)
{
    if (!m_impl)
        return false;
    m_impl->SetPath(m_file);
    if (m_impl->Import())
        return true;
    error = m_impl->GetErrorMsg();
    return false;
}

} // namespace UiDataController
