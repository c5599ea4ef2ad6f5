#pragma once

// The window layout file "ClientRestore.xml": the frame records read at start
// (with the Y fitting and the screen check, screens passed in), the live
// records the tab frames keep current during a run, and the pages' side
// column widths.

#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include "ui/MainWindow/State/MainWindowState.h"

class QObject;

namespace Orka6300 {

// The screens present: their geometries and the primary one's number.
struct ScreenLayout
{
    QVector<QRect> geometries;
    int primary = 0;

    // Screen s's geometry; the primary's for a number that does not exist.
    QRect Geometry(int screen) const;
};

// One frame record read from the file.
class CClientReaderProperty
{
public:
    virtual ~CClientReaderProperty() = default;

    int GetScreen() const { return m_screen; }
    QPoint GetPos() const { return QPoint(m_x, m_y); }
    QSize GetSize() const { return QSize(m_width, m_height); }
    bool IsFullScreen() const { return m_fullScreen; }
    PageList GetViews() const { return m_views; }
    int GetCurrentIndex() const { return m_currentIndex; }

private:
    friend bool LoadRestoreRecords(const QString&, const ScreenLayout&, QList<CClientReaderProperty>&);
    friend void CheckRecordScreen(CClientReaderProperty&, const ScreenLayout&);

    int m_screen = 0;
    int m_x = -1;
    int m_y = -1;
    int m_width = -1;
    int m_height = -1;
    bool m_fullScreen = false;
    PageList m_views;
    int m_currentIndex = 0;
};

// Reads the file's records into the list (emptied first). True only when at
// least one page was read and none was rejected; a damaged file, a foreign
// root or a page without FrameID gives false.
bool LoadRestoreRecords(const QString& path, const ScreenLayout& screens, QList<CClientReaderProperty>& records);

// A window lying wholly off its screen, or of no size, goes to (0, 0) on screen 0.
void CheckRecordScreen(CClientReaderProperty& record, const ScreenLayout& screens);

// One frame's values as they are written.
struct RestoreFrameValues
{
    int screen = 0;
    int currentIndex = 0;
    bool fullScreen = false;
    QPoint pos;
    QSize size;
    PageList views;
};

// The widths of the pages' side columns (the tree beside a page's splitter),
// by the page's name: "SideColumn" elements under the root, apart from the
// frame records (readers of the frame records skip them).
using SideWidths = QMap<QString, int>;

// The side widths of the file; a width that is no positive number is left out.
SideWidths LoadSideWidths(const QString& path);

// Writes the records and the side widths whole or not at all; false only
// when the file cannot be written (error, may be null, gets the errno).
bool SaveRestoreRecords(const QString& path, const QList<RestoreFrameValues>& frames,
                        const SideWidths& sides = SideWidths(), int* error = nullptr);

// One live frame record: the frame, the window whose geometry is saved for
// it, its pages in tab order and the current page's position.
class CClientWriterProperty
{
public:
    virtual ~CClientWriterProperty() = default;

    int frameId = -1;
    QObject* window = nullptr;
    QObject* frame = nullptr;
    PageList views;
    int currentIndex = 0;
};

// The live records in order of frame registration.
class CClientLiveRecords
{
public:
    void AddFrame(int frameId, QObject* frame, QObject* window);
    void RemoveFrame(int frameId);
    QObject* GetFrame(int frameId) const;
    int FindFrameOfView(const PageId& page) const;
    // Takes the page out of every frame, then puts it at the clamped index
    // of the frame.
    void AddView(int frameId, int index, const PageId& page);
    void RemoveView(int frameId, const PageId& page);
    void SetCurrentView(int frameId, const PageId& page);
    void MoveView(int frameId, int from, int to);

    const QList<CClientWriterProperty>& Records() const { return m_records; }

private:
    CClientWriterProperty* First(int frameId);

    QList<CClientWriterProperty> m_records;
};

} // namespace Orka6300
