#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace OrkaScreens {

// Every picture of the registered resources below the given roots, with its
// name under it, on one background: the whole set in one image.
class CContactSheet : public QWidget
{
public:
    CContactSheet(const QColor& background, const QColor& ink, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Cell
    {
        QString path;
        int x = 0;
        int y = 0;
    };
    struct Heading
    {
        QString text;
        int y = 0;
    };

    void Lay();

    QColor m_background;
    QColor m_ink;
    QVector<Cell> m_cells;
    QVector<Heading> m_headings;
};

} // namespace OrkaScreens
