/*
 * Shows a capture as a page preview and prints it. LoadPrint reads the picture and paints the
 * preview; OnPrint asks for a printer and sends the page there through PrintTo. Both use
 * PaintPage, so a layout change reaches screen and paper together. The path, name and time must be
 * set before LoadPrint, and LoadPrint must run before printing, which draws the picture it loaded.
 */
#include "OrkaGUIToolkit/PrintCaptureDialog.h"

#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace OrkaGUIToolkit {

namespace {
// The page preview: A4 proportions at a size that fits the dialog.
const QSize kPreviewSize(420, 594);
} // namespace

CPrintCaptureDialog::CPrintCaptureDialog(QWidget* parent) : CBaseDialog(parent, true, true, true, false, true)
{
    setObjectName(QStringLiteral("CPrintCaptureDialog"));
    SetTitle(tr("Print Capture"));
    GetCloseBtn()->show();
    SetConfirmBtnText(tr("Print"));
    // Printing asks for a printer first; the dialog closes only once printed.
    SetConfirmBtnBehavior(false);
    auto* layout = new QVBoxLayout(GetSetUpUiWidget());
    layout->setContentsMargins(10, 10, 10, 4);
    m_pPreview = new QLabel(GetSetUpUiWidget());
    m_pPreview->setObjectName(QStringLiteral("m_pPreview"));
    m_pPreview->setFixedSize(kPreviewSize);
    m_pPreview->setFrameShape(QFrame::Box);
    m_pPreview->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pPreview, 0, Qt::AlignCenter);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CPrintCaptureDialog::OnPrint);
}

// The preview is painted even if the picture fails to load; it then carries the texts and an error
// line, and the result is false.
bool CPrintCaptureDialog::LoadPrint()
{
    m_picture = QImage(m_path);
    m_page = QImage(kPreviewSize, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before painting.
    m_page.fill(Qt::white);
    {
        // The block ends the painter before the image is converted to a pixmap.
        QPainter painter(&m_page);
        PaintPage(painter, m_page.rect());
    }
    m_pPreview->setPixmap(QPixmap::fromImage(m_page));
    return !m_picture.isNull();
}

void CPrintCaptureDialog::PaintPage(QPainter& painter, const QRect& area) const
{
    // Margins, the two text lines and the picture below them, in proportion
    // to the page so that preview and printout look alike.
    const int margin = area.width() / 12;
    const QRect inner = area.adjusted(margin, margin, -margin, -margin);
    QFont font = painter.font();
    // Set in pixels, not points, so that the text scales with the page: 420 wide gives 13, 4200
    // wide gives 131.
    font.setPixelSize(qMax(8, area.width() / 32));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int line = painter.fontMetrics().height() * 3 / 2;
    QRect text(inner.topLeft(), QSize(inner.width(), line));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, tr("Camera Name:") + QLatin1Char(' ') + m_name);
    text.translate(0, line);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, tr("Capture Time:") + QLatin1Char(' ') + m_time);
    const QRect pictureArea(inner.left(), text.bottom() + line / 2, inner.width(),
                            inner.bottom() - text.bottom() - line / 2);
    if (m_picture.isNull()) {
        painter.drawText(pictureArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         tr("The picture cannot be read."));
        return;
    }
    // Scales up as well as down. On the 420 wide preview the inner width is 350, so a 1920 by 1080
    // picture becomes 350 by 196, centred and aligned to the top.
    QRect fitted(QPoint(), m_picture.size().scaled(pictureArea.size(), Qt::KeepAspectRatio));
    fitted.moveTopLeft(QPoint(pictureArea.left() + (pictureArea.width() - fitted.width()) / 2, pictureArea.top()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fitted, m_picture);
}

bool CPrintCaptureDialog::PrintTo(QPagedPaintDevice* device) const
{
    QPainter painter;
    if (device == nullptr || !painter.begin(device))
        return false;
    // Taken from the device, so the page follows the paper and resolution chosen in the print
    // dialog.
    const QRect page(0, 0, device->width(), device->height());
    PaintPage(painter, page);
    return painter.end();
}

void CPrintCaptureDialog::OnPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Cancelling here, or a failed PrintTo below, leaves the capture dialog open for another try.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (PrintTo(&printer)) {
        emit SignalPrinted();
        accept();
    }
}

} // namespace OrkaGUIToolkit
