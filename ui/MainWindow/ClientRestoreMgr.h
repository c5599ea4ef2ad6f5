#pragma once

// The keeper of the window layout: the frame records read from
// "ClientRestore.xml" at start, and the live records of the tab frames,
// written back when the main window closes.

#include <QList>
#include <QString>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "ui/MainWindow/State/ClientRestoreRecords.h"

class QObject;
class QSplitter;
class QWidget;

namespace Orka6300 {

class CClientRestoreMgr : public OrkaGUIToolkit::CUiSingleton<CClientRestoreMgr>
{
public:
    CClientRestoreMgr();
    ~CClientRestoreMgr() override;

    bool Load(const QString& path);
    bool IsLoaded() const { return m_loaded; }
    int GetReaderCount() const { return m_readers.size(); }
    // The record after the screen check; null outside the list.
    CClientReaderProperty* GetReader(int index);
    // Writes the live records whole or not at all; false when the file could
    // not be written (error, may be null, gets the errno).
    bool Save(const QString& path, int* error = nullptr);
    // The same at the program's exit: a file not written is logged and told
    // in a box over parent (the earlier layout comes back at the next start).
    bool SaveAtExit(const QString& path, QWidget* parent);

    void AddFrame(int frameId, QWidget* frame, QWidget* window);
    void RemoveFrame(int frameId);
    QObject* GetFrame(int frameId) const;
    int FindFrameOfView(const QString& frameId, const QString& pluginPid) const;
    void AddView(int frameId, int index, const QString& frameIdOfPage, const QString& pluginPid);
    void RemoveView(int frameId, const QString& frameIdOfPage, const QString& pluginPid);
    void SetCurrentView(int frameId, const QString& frameIdOfPage, const QString& pluginPid);
    void MoveView(int frameId, int from, int to);

    const CClientLiveRecords& LiveRecords() const { return m_live; }

    // The width a page's side column was left at (read by Load, written by
    // Save with the frames); -1 when none was kept.
    int GetSideWidth(const QString& page) const { return m_sideWidths.value(page, -1); }
    void SetSideWidth(const QString& page, int width);

    // The screens present now.
    static ScreenLayout CurrentScreens();

private:
    bool m_loaded;
    QList<CClientReaderProperty> m_readers;
    CClientLiveRecords m_live;
    SideWidths m_sideWidths;
};

// The side column's width until the operator moves it: the demo's camera
// names ("Recorder-8CH_Camera 01") show whole in the trees.
constexpr int kSideColumnWidth = 340;

// The page's side column (widget 0 of each splitter, the rest of the page
// widget 1) is as wide as it was left in the last run, or `defaultWidth`,
// and keeps its width when the page is resized. Moving one splitter's handle
// moves the others' too (the tabs of one page) and is kept for the next run.
void KeepSideColumn(const QList<QSplitter*>& splitters, const QString& page, int defaultWidth = kSideColumnWidth);

} // namespace Orka6300
