#pragma once

// The picture, text and picture-frame widgets of the first-use guide.

#include <QColor>
#include <QFrame>

#include "OrkaGUIToolkit/BasicWidgets.h"

// A thumbnail with a one-pixel frame that lights up while selected or under
// the mouse; a click emits SignalMouseClicked.
class CPicLabel : public OrkaGUIToolkit::CLabel
{
    Q_OBJECT

public:
    explicit CPicLabel(QWidget* parent = nullptr);
    // The owner repaints (update) after a change.
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }
    bool IsHovered() const { return m_hovered; }

signals:
    void SignalMouseClicked();

public slots:
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    bool m_hovered = false;
};

// Paints a large title above a description; a single text is centred.
class CDrawLabel : public OrkaGUIToolkit::CLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor m_qColor READ GetTitleColor WRITE SetTitleColor)

public:
    explicit CDrawLabel(QWidget* parent = nullptr);
    void SetTitle(const QString& title);
    void SetDescription(const QString& description);
    QString GetTitle() const { return m_title; }
    QString GetDescription() const { return m_description; }
    QColor GetTitleColor() const { return m_qColor; }
    void SetTitleColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_description;
    QColor m_qColor;
};

// Paints one picture file scaled over the whole frame; nothing for an empty
// path or a file that cannot be read.
class CGuideFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CGuideFrame(QWidget* parent = nullptr);
    void SetImage(const QString& path);
    QString GetImage() const { return m_path; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
};
