// The client's look in a test: its own style set-up for a scope, and the
// texts a list cuts in the client's font.

#pragma once

#include <algorithm>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>
#include <QStringList>
#include <QStyle>

#include "ui/OrkaApplication/OrkaApplication.h"

namespace clientlook {

// The client's style sheet, font and palette while it lives; the test program's own after.
class StyleScope
{
public:
    StyleScope() { Orka6300::COrkaApplication::LoadStyle(); }
    ~StyleScope()
    {
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
        QApplication::setPalette(m_palette);
    }
    StyleScope(const StyleScope&) = delete;
    StyleScope& operator=(const StyleScope&) = delete;

private:
    QFont m_font = QApplication::font();
    QPalette m_palette = QApplication::palette();
};

// The header texts (with the sort mark where it shows) and the cells of the
// first `rows` rows that are wider than their column in the application's
// font: "<header> <needed>/<width>" or "<header>: <cell> <needed>/<width>".
inline QStringList CutTexts(QAbstractItemView* view, QHeaderView* header, int rows)
{
    QStringList cut;
    QAbstractItemModel* model = view->model();
    const QFontMetrics metrics(QApplication::font());
    QStyle* style = view->style();
    const int headMargins = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    const int cellMargins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const auto note = [](const QString& what, int needed, int width) {
        return what + QStringLiteral(" %1/%2").arg(needed).arg(width);
    };
    for (int column = 0; column < model->columnCount(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int width = header->sectionSize(column);
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const bool sorted = header->isSortIndicatorShown() && header->sortIndicatorSection() == column;
        const int needed = metrics.horizontalAdvance(title) + headMargins + (sorted ? mark : 0);
        if (needed > width)
            cut << note(title, needed, width);
        for (int row = 0; row < std::min(model->rowCount(), rows); ++row) {
            const QString text = model->index(row, column).data().toString();
            const int cell = metrics.horizontalAdvance(text) + cellMargins;
            if (cell > width)
                cut << note(title + QStringLiteral(": ") + text, cell, width);
        }
    }
    cut.removeDuplicates();
    return cut;
}

} // namespace clientlook
