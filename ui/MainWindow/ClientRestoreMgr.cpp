#include "ui/MainWindow/ClientRestoreMgr.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "OrkaGUIToolkit/BaseDialog.h"

namespace Orka6300 {

CClientRestoreMgr::CClientRestoreMgr() : m_loaded(false) {}

CClientRestoreMgr::~CClientRestoreMgr() = default;

ScreenLayout CClientRestoreMgr::CurrentScreens()
{
    ScreenLayout layout;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        layout.geometries.append(screen->geometry());
    layout.primary = qMax(0, screens.indexOf(QGuiApplication::primaryScreen()));
    return layout;
}

bool CClientRestoreMgr::Load(const QString& path)
{
    m_loaded = LoadRestoreRecords(path, CurrentScreens(), m_readers);
    return m_loaded;
}

CClientReaderProperty* CClientRestoreMgr::GetReader(int index)
{
    if (index < 0 || index >= m_readers.size())
        return nullptr;
    CheckRecordScreen(m_readers[index], CurrentScreens());
    return &m_readers[index];
}

bool CClientRestoreMgr::Save(const QString& path)
{
    QList<RestoreFrameValues> frames;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const CClientWriterProperty& record : m_live.Records()) {
        RestoreFrameValues values;
        auto* window = qobject_cast<QWidget*>(record.window);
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
    SaveRestoreRecords(path, frames);
    return true;
}

void CClientRestoreMgr::AddFrame(int frameId, QWidget* frame, QWidget* window)
{
    m_live.AddFrame(frameId, frame, window);
}

void CClientRestoreMgr::RemoveFrame(int frameId) { m_live.RemoveFrame(frameId); }

QObject* CClientRestoreMgr::GetFrame(int frameId) const { return m_live.GetFrame(frameId); }

int CClientRestoreMgr::FindFrameOfView(const QString& frameId, const QString& pluginPid) const
{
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
