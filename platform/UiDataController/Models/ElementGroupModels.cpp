/*
 * These models put a group's elements below it in a group tree: each is built for one group ID,
 * and the derived ones add one or two element list models in their constructors. The group is
 * looked up by ID through the entity model's manager, while the abstract base works on the
 * interface from GroupManagerFacade(). The group's own row comes from static NewRow factories, so
 * it can be made without a model. Element getters of the single-kind models ask the list at
 * position 0, so that list has to be added first.
 */
#include "ElementGroupModels.h"

#include <QCoreApplication>

#include "UiDataController/ItemRoles.h"
#include "logical/Delegate/GroupManagerDelegate.h"

using namespace UiDataController;

// The facade is built on the first call and shared from then on; callers get a plain pointer they
// must not delete.
orka6300::IGroupManager* GroupManagerFacade()
{
    static orka6300::CGroupManagerDeletage facade;
    return &facade;
}

CGroupModel::CGroupModel(int groupID, QObject* parent)
    : CAbstractGroupModel(GroupManagerFacade(), groupID, parent),
      m_group(orka6300::GetGroupManager()->GetGroup(groupID))
{}

// Static, so the NewRow of a derived class hides this one rather than overriding it: the class
// named in the call decides which category roles the row carries.
QStandardItem* CGroupModel::NewRow(int groupID, const std::string& name)
{
    QStandardItem* row = NewGroupItem(groupID, name);
    row->setIcon(GetGroupIcon());
    row->setData(GetDeletePixmap(), FirstButtonPixmapRole);
    row->setData(QCoreApplication::translate("CGroupModel", "Delete"), FirstButtonToolTipRole);
    return row;
}

QStandardItem* CGroupModel::NewCategoryRow(int groupID, const std::string& name, const QString& category, int kind,
                                           const char* modifyContext)
{
    QStandardItem* row = NewRow(groupID, name);
    // The category is stored with a leading dash, so an untranslated "Encode Channel" becomes
    // "-Encode Channel".
    row->setData(QStringLiteral("-") + category, GroupCategoryRole);
    row->setData(kind, ItemKindRole);
    // A null context leaves both second-button roles unset, so the row gets no Modify button.
    if (modifyContext != nullptr) {
        row->setData(GetEditPixmap(), SecondButtonPixmapRole);
        row->setData(QCoreApplication::translate(modifyContext, "Modify"), SecondButtonToolTipRole);
    }
    return row;
}

// The whole group

namespace {

// The item has no owner until it is appended to a model. Its kind is what GetListModel later
// switches on.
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
    QStandardItem* cameras = CategoryRow(tr("Encode Channel"), CameraCategoryKind);
    QStandardItem* alarmInputs = CategoryRow(tr("Alarm Input"), AlarmInputCategoryKind);
    // Both rows must be in the model before index() is called below, because an item without a
    // model yields an invalid index.
    appendRow(cameras);
    appendRow(alarmInputs);
    m_cameras = new CEncodeCameraListModel(this, this);
    m_alarmInputs = new CAlarmInputModel(this, this);
    // The root index is set before each AddModel, so that the list goes under its own category row
    // and not at the top level.
    SetRootIndex(cameras->index());
    AddModel(m_cameras);
    SetRootIndex(alarmInputs->index());
    AddModel(m_alarmInputs);
}

// Element rows are rejected twice over, by having a parent and by having a source model, so only
// the two category rows reach the switch.
CGroupElementListModel* CGroupWholeModel::GetListModel(const QModelIndex& index) const
{
    // A category row of this group (a top-level row of this model of its own).
    if (!index.isValid() || index.model() != this || index.parent().isValid() || GetSourceModel(index) != nullptr)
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
    AddModel(new CEncodeCameraListModel(this, this));
}

QStandardItem* CEncodeGroupModel::NewRow(int groupID, const std::string& name)
{
    return NewCategoryRow(groupID, name, tr("Encode Channel"), CameraCategoryKind, "CEncodeGroupModel");
}

// Gives null if there is no model at position 0 or it is of another type.
CEncodeCameraListModel* CEncodeGroupModel::GetListModel() const
{
    return qobject_cast<CEncodeCameraListModel*>(GetModel(0));
}

CAlarmInputGroupModel::CAlarmInputGroupModel(int groupID, QObject* parent) : CGroupModel(groupID, parent)
{
    AddModel(new CAlarmInputModel(this, this));
}

QStandardItem* CAlarmInputGroupModel::NewRow(int groupID, const std::string& name)
{
    return NewCategoryRow(groupID, name, tr("AlarmInput"), AlarmInputCategoryKind, "CAlarmInputGroupModel");
}

// Answers from the rows shown, not from the group itself: an alarm input without a row gives an
// empty reference.
orka6300::CGroup::AlarmInputRef CAlarmInputGroupModel::GetAlarmInput(int alarmInputID) const
{
    auto* list = qobject_cast<CAlarmInputModel*>(GetModel(0));
    return list == nullptr ? orka6300::CGroup::AlarmInputRef() : list->GetAlarmInput(alarmInputID);
}

CDecodeOutputGroupModel::CDecodeOutputGroupModel(int groupID, QObject* parent) : CGroupModel(groupID, parent)
{
    AddModel(new CDecodeOutputListModel(this, this));
}

QStandardItem* CDecodeOutputGroupModel::NewRow(int groupID, const std::string& name)
{
    // With a null context, decode output groups get Delete as their one button.
    return NewCategoryRow(groupID, name, tr("Decode Channel"), DecodeOutputCategoryKind, nullptr);
}

orka6300::CGroup::DecodeOutputRef CDecodeOutputGroupModel::GetDecodeOutput(int decodeOutputID) const
{
    auto* list = qobject_cast<CDecodeOutputListModel*>(GetModel(0));
    return list == nullptr ? orka6300::CGroup::DecodeOutputRef() : list->GetDecodeOutput(decodeOutputID);
}
