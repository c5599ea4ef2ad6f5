#pragma once

// CPrintCaptureDialog: one captured picture with its camera name and capture
// time, laid out as a printed page. Fill it (SetName, SetTime,
// SetPixmapPath), lay the page out (LoadPrint) and run it modally; its
// "Print" button asks for a printer and prints the page as shown.

#include <QImage>
#include <QString>

#include "OrkaGUIToolkit/BaseDialog.h"

class QLabel;
class QPagedPaintDevice;
class QPrinter;

namespace OrkaGUIToolkit {

class CPrintCaptureDialog : public CBaseDialog
{
    Q_OBJECT

public:
    explicit CPrintCaptureDialog(QWidget* parent = nullptr);

    void SetName(const QString& name) { m_name = name; }
    // The capture time as the caller formats it ("yyyy-MM-dd hh:mm:ss").
    void SetTime(const QString& time) { m_time = time; }
    void SetPixmapPath(const QString& path) { m_path = path; }
    QString GetName() const { return m_name; }
    QString GetTime() const { return m_time; }
    QString GetPixmapPath() const { return m_path; }
    // Reads the picture and lays the page out in the dialog; false, with a
    // notice on the page in place of the picture, when it cannot be read.
    bool LoadPrint();

    // The page as laid out by LoadPrint (null before).
    QImage GetPage() const { return m_page; }
    // Prints the page onto the device (one page); false when it cannot paint.
    bool PrintTo(QPagedPaintDevice* device) const;

signals:
    // After a printout was sent to the printer the operator chose.
    void SignalPrinted();

private:
    void OnPrint();
    void PaintPage(QPainter& painter, const QRect& area) const;

    QString m_name;
    QString m_time;
    QString m_path;
    QImage m_picture;
    QImage m_page;
    QLabel* m_pPreview = nullptr;
};

} // namespace OrkaGUIToolkit
