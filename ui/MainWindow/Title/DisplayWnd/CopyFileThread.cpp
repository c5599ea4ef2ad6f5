/*
 * Copies a list of files to matching destinations on a worker thread and emits one signal at the
 * end. The caller fills both lists with SetCopyFiles and then starts the thread. run hands them to
 * CopyFiles, which gives LocalFiles::CopyFileList the step that copies a single file. The atomic
 * stop flag may be set from another thread meanwhile.
 */
#include "ui/MainWindow/Title/DisplayWnd/CopyFileThread.h"

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "ui/MainWindow/State/LocalFileRules.h"
#include "zut/zut.h"

namespace {
// One hook shared by all CCopyFileThread objects, built on the first call.
std::function<void(const QString&)>& BeforeEachFile()
{
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

CCopyFileThread::CCopyFileThread() = default;

// A QThread must not be destroyed while it runs. The wait itself requests no stop.
CCopyFileThread::~CCopyFileThread() { wait(); }

void CCopyFileThread::SetCopyFiles(const QStringList& sources, const QStringList& destinations, bool overwrite)
{
    m_listSrcFiles = sources;
    // Clearing first keeps an earlier call's destinations from being paired with the new sources.
    m_listDstFiles.clear();
    // Unequal lists are kept apart, so that run reports every source as not
    // copied instead of a success.
    m_bUnequal = sources.size() != destinations.size();
    if (m_bUnequal)
        return;
    m_listDstFiles = destinations;
    m_bOverwrite = overwrite;
}

bool CCopyFileThread::CopyFiles(const QStringList& sources, const QStringList& destinations, QStringList& failed,
                                bool overwrite)
{
    // Paths of any length go to the copy whole; one the file system refuses
    // fails that file only.
    auto copy = [](const QString& from, const QString& to, bool replace) {
        if (BeforeEachFile())
            BeforeEachFile()(from);
        // Named arrays keep the bytes behind constData alive until the copy returns.
        const QByteArray source = OrkaGUIToolkit::ConvertFromUnicode(from);
        const QByteArray destination = OrkaGUIToolkit::ConvertFromUnicode(to);
        // The last argument is the inverse of replace: 0 to overwrite, 1 otherwise. A negative
        // result counts as failure.
        return ZUT_CopyFile(source.constData(), destination.constData(), replace ? 0 : 1) >= 0;
    };
    return LocalFiles::CopyFileList(sources, destinations, failed, overwrite, m_bStop, copy);
}

void CCopyFileThread::SetBeforeEachFile(std::function<void(const QString&)> hook)
{
    BeforeEachFile() = std::move(hook);
}

void CCopyFileThread::OnStopCopyFileThread() { m_bStop = true; }

void CCopyFileThread::run()
{
    const QStringList sources = m_listSrcFiles;
    const QStringList destinations = m_listDstFiles;
    QStringList failed;
    if (m_bUnequal) {
        emit SendSaveFinish(false, sources);
        return;
    }
    const bool result = CopyFiles(sources, destinations, failed, m_bOverwrite);
    emit SendSaveFinish(result, failed);
}
