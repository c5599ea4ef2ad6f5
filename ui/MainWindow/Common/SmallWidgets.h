#pragma once

// Small widgets other pages share: the log filter bar's picture button, the
// e-mail address edit and the picture browser's floating label.

#include <QLabel>
#include <QPixmap>

#include "OrkaGUIToolkit/BasicWidgets.h"

// An icon above a text, with a hover picture and frame.
class CDrawButton : public OrkaGUIToolkit::CPushButton
{
    Q_OBJECT

public:
    explicit CDrawButton(QWidget* parent = nullptr);
    void SetPixmap(const QPixmap& pixmap);
    void SetText(const QString& text);
    QString GetText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    QString m_text;
};

// Mail addresses are separated by semicolons elsewhere: the key is refused.
class CEmailEdit : public OrkaGUIToolkit::CLineEdit
{
    Q_OBJECT

public:
    explicit CEmailEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A frameless floating label whose window shows only its text and icon.
class CTransparentLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CTransparentLabel(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Draw(QPainter& painter, const QColor& color);
};
