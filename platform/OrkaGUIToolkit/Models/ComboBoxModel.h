#pragma once

// CComboBoxModel: the model of a choice combo box. Row 0 stands for every
// entry ("All"); the top-level rows of the added models follow, in the order
// the models were added, and follow their insertions and removals.

#include "OrkaGUIToolkit/Models/CombinationModel.h"

namespace OrkaGUIToolkit {

class CComboBoxModel : public CCombinationModel
{
    Q_OBJECT

public:
    explicit CComboBoxModel(QObject* parent = nullptr);

    // Appends the model's rows; false for null or a model already added.
    bool AddComboBoxModel(QAbstractItemModel* model) { return AddModel(model); }
};

} // namespace OrkaGUIToolkit
