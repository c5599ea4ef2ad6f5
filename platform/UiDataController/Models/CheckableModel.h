#pragma once

// Check boxes on every item of a model: the check state lives in role 136,
// so rows whose state was never written show the base model's answer.

#include <QList>
#include <QModelIndex>

#include "UiDataController/ItemRoles.h"

namespace DeviceManagement {

template <class Base>
class CCheckableModel : public Base
{
public:
    using Base::Base;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (role == Qt::CheckStateRole) {
            const QVariant stored = Base::data(index, UiDataController::CheckStateStoreRole);
            if (stored.isValid())
                return stored;
        }
        return Base::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override
    {
        return Base::setData(index, value,
                             role == Qt::CheckStateRole ? int(UiDataController::CheckStateStoreRole) : role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return Base::flags(index) | Qt::ItemIsUserCheckable;
    }

    // Writes the state into every top-level row.
    void SetAllCheckState(int state)
    {
        for (int row = 0; row < this->rowCount(); ++row)
            setData(this->index(row, 0), state, Qt::CheckStateRole);
    }

    // The checked top-level rows of the item kind, in row order.
    QList<QModelIndex> GetCheckedItemsOfKind(int kind) const
    {
        QList<QModelIndex> checked;
        for (int row = 0; row < this->rowCount(); ++row) {
            const QModelIndex index = this->index(row, 0);
            if (index.data(UiDataController::ItemKindRole).toInt() == kind &&
                data(index, Qt::CheckStateRole).toInt() == Qt::Checked)
                checked.append(index);
        }
        return checked;
    }
};

} // namespace DeviceManagement
