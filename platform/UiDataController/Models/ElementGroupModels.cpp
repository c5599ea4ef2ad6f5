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
    : CAbstractGroupModel(GroupManagerFacade(), groupID, parent),
      m_group(orka6300::GetGroupManager()->GetGroup(groupID))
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

namespace {

QStandardItem* CategoryRow(const QString& text, int kind)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(kind, ItemKindRole);
    return item;
}

} // namespace

CGroupWholeModel::CGroupWholeModel(int groupID, QObject* parent) : CGroupModel(groupID, parent)
{
    // The category rows are this model's own, each list mirrored once, straight under its row.
    QStandardItem* group = item(0, 0);
    QStandardItem* cameras = CategoryRow(tr("Encode Channel"), CameraCategoryKind);
    QStandardItem* alarmInputs = CategoryRow(tr("Alarm Input"), AlarmInputCategoryKind);
    group->appendRow(cameras);
    group->appendRow(alarmInputs);
    m_cameras = new CEncodeCameraListModel(this, this);
    m_alarmInputs = new CAlarmInputModel(this, this);
    SetRootIndex(cameras->index());
    AddModel(m_cameras);
    SetRootIndex(alarmInputs->index());
    AddModel(m_alarmInputs);
}

CGroupElementListModel* CGroupWholeModel::GetListModel(const QModelIndex& index) const
{
    // A category row of this group (a row of this model of its own).
    if (!index.isValid() || index.model() != this || !index.parent().isValid() || index.parent().parent().isValid() ||
        GetSourceModel(index) != nullptr)
        return nullptr;
    switch (index.data(ItemKindRole).toInt()) {
    case CameraCategoryKind:
        return m_cameras;
    case AlarmInputCategoryKind:
        return m_alarmInputs;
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
