#pragma once

// Finding a row of an item model in tests.

#include <functional>

#include <QAbstractItemModel>

// The first row, depth first, that matches.
inline QModelIndex FindRow(QAbstractItemModel* model, const std::function<bool(const QModelIndex&)>& match,
                           const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (match(index))
            return index;
        const QModelIndex below = FindRow(model, match, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}
