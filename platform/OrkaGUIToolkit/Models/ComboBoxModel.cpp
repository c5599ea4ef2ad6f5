/*
 * Puts an own, non-editable row first, so the rows of added models follow it.
 */
#include "OrkaGUIToolkit/Models/ComboBoxModel.h"

namespace OrkaGUIToolkit {

CComboBoxModel::CComboBoxModel(QObject* parent) : CCombinationModel(parent)
{
    auto* all = new QStandardItem(tr("All"));
    all->setEditable(false);
    appendRow(all);
}

} // namespace OrkaGUIToolkit
