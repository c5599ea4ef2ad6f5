#include "OrkaGUIToolkit/SnapShotDialog.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "OrkaGUIToolkit/GuiUtil.h"

namespace OrkaGUIToolkit {

namespace {
const QSize kMinimumSize(320, 240);
} // namespace

CSnapShotDialog::CSnapShotDialog(QWidget* parent) : CBaseDialog(parent, false, false, false, true, true)
{
    setObjectName(QStringLiteral("CSnapShotDialog"));
    SetTitle(tr("Picture"));
    GetCloseBtn()->show();
    auto* layout = new QVBoxLayout(GetSetUpUiWidget());
    layout->setContentsMargins(4, 4, 4, 4);
    m_pPicture = new QLabel(GetSetUpUiWidget());
    m_pPicture->setObjectName(QStringLiteral("m_pPicture"));
    m_pPicture->setAlignment(Qt::AlignCenter);
    m_pPicture->setMinimumSize(kMinimumSize);
    m_pPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pPicture->setStyleSheet(QStringLiteral("background-color: black; color: white;"));
    layout->addWidget(m_pPicture);
    m_pPicture->installEventFilter(this);
}

bool CSnapShotDialog::SetSnapFile(const QString& path)
{
    m_path = path;
    m_pixmap = QPixmap(path);
    SetTitle(QFileInfo(path).fileName().isEmpty() ? tr("Picture") : QFileInfo(path).fileName());
    if (m_pixmap.isNull()) {
        m_pPicture->setPixmap(QPixmap());
        m_pPicture->setText(tr("The picture cannot be opened."));
        resize(sizeHint().expandedTo(QSize(400, 300)));
        return false;
    }
    m_pPicture->setText(QString());
    // The picture at its own size, bounded to most of the screen.
    const QScreen* screen = parentWidget() != nullptr && parentWidget()->screen() != nullptr
                                ? parentWidget()->screen()
                                : QGuiApplication::primaryScreen();
    QSize room = screen != nullptr ? screen->availableGeometry().size() * 0.8 : QSize(1280, 960);
    // What the frame around the picture takes: the smallest dialog less the
    // smallest picture area.
    const QSize chrome = minimumSizeHint().expandedTo(kMinimumSize) - kMinimumSize;
    const QSize picture = m_pixmap.size().scaled(room - chrome, Qt::KeepAspectRatio).boundedTo(m_pixmap.size());
    resize((picture + chrome).expandedTo(kMinimumSize));
    ShowScaled();
    return true;
}

bool CSnapShotDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The picture follows its label's size, which the layout sets after the
    // dialog's own resize.
    if (watched == m_pPicture && event->type() == QEvent::Resize)
        ShowScaled();
    return CBaseDialog::eventFilter(watched, event);
}

void CSnapShotDialog::ShowScaled()
{
    if (m_pixmap.isNull())
        return;
    m_pPicture->setPixmap(m_pixmap.scaled(m_pPicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace OrkaGUIToolkit
