/*
 * Loads a picture file and shows it in a dialog sized to suit both the picture and the screen.
 * SetSnapFile passes either the pixmap or a notice to the picture area and then resizes the
 * dialog. The area keeps the picture at full resolution and fits it on each paint, so later
 * resizing needs no reload. The dialog's getters for picture, notice and rectangle read straight
 * from that area.
 */
#include "OrkaGUIToolkit/SnapShotDialog.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace OrkaGUIToolkit {

namespace {
const QSize kMinimumSize(320, 240);
} // namespace

// Paints the picture fitted to its size at paint time, so that no scaled
// copy is kept and the scaling needs no worker threads.
class CSnapShotDialog::CPictureArea : public QWidget
{
public:
    explicit CPictureArea(QWidget* parent) : QWidget(parent) {}

    void SetPicture(const QPixmap& pixmap, const QString& notice)
    {
        m_pixmap = pixmap;
        m_notice = notice;
        update();
    }
    const QPixmap& Pixmap() const { return m_pixmap; }
    const QString& Notice() const { return m_notice; }

    // Computed anew from the present size. A 200 by 100 picture in a 400 by 300 area becomes 400
    // by 200 with its top at 50, so small pictures are enlarged too.
    QRect PictureRect() const
    {
        if (m_pixmap.isNull())
            return QRect();
        QRect fitted(QPoint(), m_pixmap.size().scaled(size(), Qt::KeepAspectRatio));
        fitted.moveCenter(rect().center());
        return fitted;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_pixmap.isNull()) {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_notice);
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(PictureRect(), m_pixmap);
    }

private:
    QPixmap m_pixmap;
    QString m_notice;
};

CSnapShotDialog::CSnapShotDialog(QWidget* parent) : CBaseDialog(parent, false, false, false, true, true)
{
    setObjectName(QStringLiteral("CSnapShotDialog"));
    SetTitle(tr("Picture"));
    GetCloseBtn()->show();
    auto* layout = new QVBoxLayout(GetSetUpUiWidget());
    layout->setContentsMargins(4, 4, 4, 4);
    m_pPicture = new CPictureArea(GetSetUpUiWidget());
    m_pPicture->setObjectName(QStringLiteral("m_pPicture"));
    m_pPicture->setMinimumSize(kMinimumSize);
    m_pPicture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_pPicture);
}

const QPixmap& CSnapShotDialog::GetPixmap() const { return m_pPicture->Pixmap(); }

QString CSnapShotDialog::GetNotice() const { return m_pPicture->Notice(); }

QRect CSnapShotDialog::GetPictureRect() const { return m_pPicture->PictureRect(); }

bool CSnapShotDialog::SetSnapFile(const QString& path)
{
    // Kept even when loading fails, so GetSnapFile names the last file asked for.
    m_path = path;
    const QPixmap pixmap(path);
    const QString name = QFileInfo(path).fileName();
    SetTitle(name.isEmpty() ? tr("Picture") : name);
    if (pixmap.isNull()) {
        m_pPicture->SetPicture(QPixmap(), tr("The picture cannot be opened."));
        resize(sizeHint().expandedTo(QSize(400, 300)));
        return false;
    }
    m_pPicture->SetPicture(pixmap, QString());
    // The picture at its own size, bounded to most of the screen.
    const QScreen* screen = parentWidget() != nullptr && parentWidget()->screen() != nullptr
                                ? parentWidget()->screen()
                                : QGuiApplication::primaryScreen();
    const QSize room = screen != nullptr ? screen->availableGeometry().size() * 0.8 : QSize(1280, 960);
    // What the frame around the picture takes: the smallest dialog less the
    // smallest picture area.
    const QSize chrome = minimumSizeHint().expandedTo(kMinimumSize) - kMinimumSize;
    // With a room of 1536 by 864 and a frame of 8 by 40, 1528 by 824 remains. A 4000 by 3000
    // picture shrinks to 1098 by 824, while a 640 by 480 one would grow to that size but is held
    // at its own by boundedTo.
    const QSize picture = pixmap.size().scaled(room - chrome, Qt::KeepAspectRatio).boundedTo(pixmap.size());
    resize((picture + chrome).expandedTo(kMinimumSize));
    return true;
}

} // namespace OrkaGUIToolkit
