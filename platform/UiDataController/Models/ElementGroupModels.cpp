#include "ElementGroupModels.h"

#include <QCoreApplication>

#include "UiDataController/ItemRoles.h"
#include "logical/Delegate/GroupManagerDelegate.h"

using namespace UiDataController;

orka6300::IGroupManager* GroupManagerFacade()
{
    static orka6300::CGroupManagerDeletage facade;
    return &facade;
}

CGroupModel::CGroupModel(int groupID, QObject* parent)
    : CAbstractGroupModel(GroupManagerFacade(), groupID, parent), m_group(orka6300::GetGroupManager()->GetGroup(groupID))
{
    QStandardItem* row = NewGroupItem(groupID, GroupName());
    row->setIcon(GetGroupIcon());
    row->setData(GetDeletePixmap(), FirstButtonPixmapRole);
    row->setData(tr("Delete"), FirstButtonToolTipRole);
    SetGroupRow(row);
}

void CGroupModel::ShowElements(const QString& category, int kind, bool modifyButton, QAbstractItemModel* list)
{
    const QModelIndex row = index(0, 0);
    setData(row, QStringLiteral("-") + category, GroupCategoryRole);
    setData(row, kind, ItemKindRole);
    setData(row, Qt::Unchecked, CheckStateStoreRole);
    if (modifyButton) {
        setData(row, GetEditPixmap(), SecondButtonPixmapRole);
        setData(row, QCoreApplication::translate(metaObject()->className(), "Modify"), SecondButtonToolTipRole);
    }
    SetRootIndex(row);
    AddModel(list);
}

// The whole group

CGroupWholeModel::CGroupWholeModel(int groupID, QObject* parent) : CGroupModel(groupID, parent)
{
    SetRootIndex(index(0, 0));
    AddModel(new CEncodeCameraTreeModel(this, this));
    AddModel(new CAlarmInputTreeModel(this, this));
}

CGroupElementListModel* CGroupWholeModel::GetListModel(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    QAbstractItemModel* source = GetSourceModel(index);
    switch (index.data(ItemKindRole).toInt()) {
    case CameraCategoryKind:
        if (auto* tree = qobject_cast<CEncodeCameraTreeModel*>(source))
            return tree->GetListModel();
        return nullptr;
    case AlarmInputCategoryKind:
        if (auto* tree = qobject_cast<CAlarmInputTreeModel*>(source))
            return tree->GetListModel();
        return nullptr;
    default:
        return nullptr;
    }
}

// One kind of element

CEncodeGroupModel::CEncodeGroupModel(int groupID, QObject* parent) : CGroupModel(groupID, parent)
{
    ShowElements(tr("Encode Channel"), CameraCategoryKind, true, new CEncodeCameraListModel(this, this));
}

CEncodeCameraListModel* CEncodeGroupModel::GetListModel() const
{
    return qobject_cast<CEncodeCameraListModel*>(GetModel(0));
}

CAlarmInputGroupModel::CAlarmInputGroupModel(int groupID, QObject* parent) : CGroupModel(groupID, parent)
{
    ShowElements(tr("AlarmInput"), AlarmInputCategoryKind, true, new CAlarmInputModel(this, this));
}

orka6300::CGroup::AlarmInputRef CAlarmInputGroupModel::GetAlarmInput(int alarmInputID) const
{
    auto* list = qobject_cast<CAlarmInputModel*>(GetModel(0));
    return list == nullptr ? orka6300::CGroup::AlarmInputRef() : list->GetAlarmInput(alarmInputID);
}

CDecodeOutputGroupModel::CDecodeOutputGroupModel(int groupID, QObject* parent) : CGroupModel(groupID, parent)
{
    ShowElements(tr("Decode Channel"), DecodeOutputCategoryKind, false, new CDecodeOutputListModel(this, this));
}

orka6300::CGroup::DecodeOutputRef CDecodeOutputGroupModel::GetDecodeOutput(int decodeOutputID) const
{
    auto* list = qobject_cast<CDecodeOutputListModel*>(GetModel(0));
    return list == nullptr ? orka6300::CGroup::DecodeOutputRef() : list->GetDecodeOutput(decodeOutputID);
}
