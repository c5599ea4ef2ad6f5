#pragma once

// CPhotoBrowser: a strip of picture thumbnails with a paging button at each
// end. A press frames the thumbnail under the pointer and shows the caption
// under it until the release. The strip is painted into a back buffer.

#include "ui/MainWindow/State/LocalPlayerState.h"

#include <QFrame>
#include <QList>
#include <QPixmap>

class CTransparentLabel;
class QPainter;
namespace OrkaGUIToolkit {
class CPushButton;
}

class CPhotoBrowser : public QFrame
{
    Q_OBJECT

public:
    explicit CPhotoBrowser(QWidget* parent = nullptr);
    ~CPhotoBrowser() override;

    void AddPhoto(const QPixmap& photo);
    void SetCaption(const QString& caption);
    void ClearPhotos();

    const LocalPlayer::PhotoStrip& Strip() const { return m_strip; }
    int PhotoCount() const { return m_listPhotos.size(); }
    const QPixmap& Cache() const { return m_pixCache; }

public slots:
    void MoveLeft();
    void MoveRight();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RenderCache();
    void DrawBackground(QPainter* painter);
    void DrawThumbnails(QPainter* painter);

    QPixmap m_pixCache;
    OrkaGUIToolkit::CPushButton* m_pBtnLeft = nullptr;
    OrkaGUIToolkit::CPushButton* m_pBtnRight = nullptr;
    QList<QPixmap> m_listPhotos;
    LocalPlayer::PhotoStrip m_strip;
    CTransparentLabel* m_pCaption = nullptr;
};
