/*
 * Keeps the window layout across program runs. Load fills the records of the last session and the
 * side column widths, while the frame and view calls maintain a separate live record of what is
 * open now. Save writes the live record, not the loaded one, so reading old records never alters
 * what is stored next. The side widths are shared by both directions: loaded, changed when a
 * splitter is dragged, and written back. Load must therefore come before KeepSideColumn if a
 * stored width is to be used.
 */
#include "ui/MainWindow/ClientRestoreMgr.h"

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

#include "Base/Log.h"
#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/StorageProblem.h"

namespace Orka6300 {

CClientRestoreMgr::CClientRestoreMgr() : m_loaded(false) {}

CClientRestoreMgr::~CClientRestoreMgr() = default;

ScreenLayout CClientRestoreMgr::CurrentScreens()
{
    ScreenLayout layout;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        layout.geometries.append(screen->geometry());
    // indexOf gives -1 when the primary screen is not in the list; the first index then stands in
    // for it.
    layout.primary = qMax(0, screens.indexOf(QGuiApplication::primaryScreen()));
    return layout;
}

bool CClientRestoreMgr::Load(const QString& path)
{
    m_loaded = LoadRestoreRecords(path, CurrentScreens(), m_readers);
    // Read whether or not the records loaded; the return value speaks only for the records.
    m_sideWidths = LoadSideWidths(path);
    return m_loaded;
}

void CClientRestoreMgr::SetSideWidth(const QString& page, int width)
{
    // Zero and negative widths are dropped, so the last usable width survives; KeepSideColumn
    // treats such values as not stored.
    if (width > 0)
        m_sideWidths.insert(page, width);
}

CClientReaderProperty* CClientRestoreMgr::GetReader(int index)
{
    if (index < 0 || index >= m_readers.size())
        return nullptr;
    // Checked at each request, because screens may have been plugged in or removed since Load. The
    // pointer returned refers into m_readers, so it must not be kept across another Load.
    CheckRecordScreen(m_readers[index], CurrentScreens());
    return &m_readers[index];
}

bool CClientRestoreMgr::Save(const QString& path, int* error)
{
    QList<RestoreFrameValues> frames;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const CClientWriterProperty& record : m_live.Records()) {
        RestoreFrameValues values;
        auto* window = qobject_cast<QWidget*>(record.window);
        // A record whose window is gone keeps the default geometry, but its views and current
        // index are still saved.
        if (window != nullptr) {
            values.screen = qMax(0, screens.indexOf(window->screen()));
            values.fullScreen = OrkaGUIToolkit::CWidgetSizeFactory::IsFullScreen(window);
            values.pos = window->pos();
            values.size = window->size();
        }
        values.currentIndex = record.currentIndex;
        values.views = record.views;
        frames.append(values);
    }
    return SaveRestoreRecords(path, frames, m_sideWidths, error);
}

bool CClientRestoreMgr::SaveAtExit(const QString& path, QWidget* parent)
{
    int error = 0;
    if (Save(path, &error))
        return true;
    const std::string file = QFile::encodeName(path).toStdString();
    // An error of 0 means the write reported no cause, so the text falls back to the general I/O
    // error.
    const char* failure = std::strerror(error != 0 ? error : EIO);
    ORKA_LOG_ERROR("Kelm", "The window layout is not saved in %s: %s", file.c_str(), failure);
    const auto tr = [](const char* text) { return QCoreApplication::translate("CClientRestoreMgr", text); };
    // The cause the write met; without one, the cause the volume shows now.
    const QString text =
        UiDataController::StorageFailureText(tr("The window layout is not saved:"), file,
                                             orka6300::StoreFailure{0, error, failure}, tr("the next exit saves it")) +
        QLatin1Char(' ') + tr("The next start shows the layout saved before.");
    OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(tr("Exit"), text, parent, QStringList{path});
    return false;
}

namespace {

// Keeps the sum of the two parts: sizes 200 and 600 with a width of 300 become 300 and 500. The
// second part stays at least 1, even when the splitter has no size yet or the width exceeds the
// total.
void SetSideColumn(QSplitter* splitter, int width)
{
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    splitter->setSizes({width, qMax(1, total - width)});
}

} // namespace

void KeepSideColumn(const QList<QSplitter*>& splitters, const QString& page, int defaultWidth)
{
    const int stored = CClientRestoreMgr::Instance()->GetSideWidth(page);
    const int width = stored > 0 ? stored : defaultWidth;
    // Completed before the second loop, because each lambda copies the list and needs all the
    // splitters in it. QPointer turns null when a splitter is destroyed, so a drag can skip those
    // already gone.
    QList<QPointer<QSplitter>> all;
    for (QSplitter* splitter : splitters)
        all << splitter;
    for (QSplitter* splitter : splitters) {
        splitter->setChildrenCollapsible(false);
        // A wider or narrower page changes the rest, not the column.
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
        SetSideColumn(splitter, width);
        // The splitter is also the context object, so the connection ends with it. setSizes does
        // not emit splitterMoved, so adjusting the others does not set off further rounds.
        QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [all, page, splitter] {
            const int moved = splitter->sizes().value(0);
            CClientRestoreMgr::Instance()->SetSideWidth(page, moved);
            for (const QPointer<QSplitter>& other : all)
                if (!other.isNull() && other != splitter)
                    SetSideColumn(other, moved);
        });
    }
}

void CClientRestoreMgr::AddFrame(int frameId, QWidget* frame, QWidget* window)
{
    m_live.AddFrame(frameId, frame, window);
}

void CClientRestoreMgr::RemoveFrame(int frameId) { m_live.RemoveFrame(frameId); }

QObject* CClientRestoreMgr::GetFrame(int frameId) const { return m_live.GetFrame(frameId); }

int CClientRestoreMgr::FindFrameOfView(const QString& frameId, const QString& pluginPid) const
{
    // A page is identified by the frame id and the plug-in id together, here and in the view calls
    // below.
    return m_live.FindFrameOfView(PageId{frameId, pluginPid});
}

void CClientRestoreMgr::AddView(int frameId, int index, const QString& frameIdOfPage, const QString& pluginPid)
{
    m_live.AddView(frameId, index, PageId{frameIdOfPage, pluginPid});
}

void CClientRestoreMgr::RemoveView(int frameId, const QString& frameIdOfPage, const QString& pluginPid)
{
    m_live.RemoveView(frameId, PageId{frameIdOfPage, pluginPid});
}

void CClientRestoreMgr::SetCurrentView(int frameId, const QString& frameIdOfPage, const QString& pluginPid)
{
    m_live.SetCurrentView(frameId, PageId{frameIdOfPage, pluginPid});
}

void CClientRestoreMgr::MoveView(int frameId, int from, int to) { m_live.MoveView(frameId, from, to); }

} // namespace Orka6300
