#include "ElementListModels.h"

#include <QCoreApplication>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/ItemRoles.h"
#include "logical/Entity/GroupManager.h"

using namespace UiDataController;

namespace {

QStandardItem* SerialItem(const std::string& serial)
{
    auto* item = new QStandardItem(OrkaGUIToolkit::ConvertToUnicode(serial.c_str()));
    item->setEditable(false);
    return item;
}

void SetRowButtons(QStandardItem* item, const char* context)
{
    item->setData(CGroupIcon::GetDeletePixmap(), FirstButtonPixmapRole);
    item->setData(QCoreApplication::translate(context, "Delete"), FirstButtonToolTipRole);
    item->setData(CGroupIcon::GetEditPixmap(), SecondButtonPixmapRole);
    item->setData(QCoreApplication::translate(context, "Modify"), SecondButtonToolTipRole);
}

template <class Ref>
std::vector<int> IDsOf(const std::vector<Ref>& list)
{
    std::vector<int> ids;
    for (const Ref& element : list)
        ids.push_back(element->GetID());
    return ids;
}

QStandardItem* CategoryRow(const QString& text, int kind)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(kind, ItemKindRole);
    return item;
}

} // namespace

// One kind of element

CGroupElementListModel::CGroupElementListModel(CAbstractGroupModel* group, const Kinds& kinds, QObject* parent)
    : CAbstractElementListModel(group, parent), m_group(orka6300::GetGroupManager()->GetGroup(group->GroupID())),
      m_kinds(kinds)
{
}

void CGroupElementListModel::Load()
{
    if (!m_group)
        return;
    for (int id : ElementIDs())
        Insert(id, -1);
}

int CGroupElementListModel::RowOf(int elementID) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const QVariant id = index(row, 0).data(m_kinds.idRole);
        if (id.isValid() && id.toInt() == elementID)
            return row;
    }
    return -1;
}

void CGroupElementListModel::Insert(int elementID, int row)
{
    // A notice of a change the first listing already showed adds nothing.
    if (!m_group || RowOf(elementID) >= 0)
        return;
    const QList<QStandardItem*> items = MakeRow(elementID);
    if (items.isEmpty())
        return;
    insertRow(row < 0 || row > rowCount() ? rowCount() : row, items);
}

void CGroupElementListModel::Remove(int elementID)
{
    const int row = RowOf(elementID);
    if (row >= 0)
        removeRow(row);
}

void CGroupElementListModel::OnGroupEvent(const CGroupEvent& event)
{
    const int kind = event.GetStateType();
    if (kind == m_kinds.added) {
        Insert(EventElementID(event), event.GetPosition());
    } else if (kind == m_kinds.removed) {
        Remove(EventElementID(event));
    } else if (kind == m_kinds.moved) {
        Remove(EventElementID(event));
        Insert(EventElementID(event), event.GetPosition());
    }
}

// Cameras

CEncodeCameraListModel::CEncodeCameraListModel(CAbstractGroupModel* group, QObject* parent)
    : CGroupElementListModel(group,
                             {CameraIDRole, orka6300::IGroupObserver::CameraAdded,
                              orka6300::IGroupObserver::CameraRemoved, orka6300::IGroupObserver::CameraMoved},
                             parent)
{
    Load();
}

std::vector<int> CEncodeCameraListModel::ElementIDs() const
{
    std::vector<orka6300::CGroup::CameraRef> list;
    m_group->GetCameraList(list);
    return IDsOf(list);
}

QList<QStandardItem*> CEncodeCameraListModel::MakeRow(int cameraID)
{
    orka6300::CGroup::CameraRef camera = m_group->GetCamera(cameraID);
    if (!camera)
        return {};
    auto* name = new CCameraNickNameItem(camera);
    SetRowButtons(name, "CEncodeCameraListModel");
    return {name, new CCameraIPAddressItem(camera), SerialItem(camera->GetDeviceText())};
}

// Alarm inputs

CAlarmInputModel::CAlarmInputModel(CAbstractGroupModel* group, QObject* parent)
    : CGroupElementListModel(group,
                             {AlarmInputIDRole, orka6300::IGroupObserver::AlarmInputAdded,
                              orka6300::IGroupObserver::AlarmInputRemoved, orka6300::IGroupObserver::AlarmInputMoved},
                             parent)
{
    Load();
}

std::vector<int> CAlarmInputModel::ElementIDs() const
{
    std::vector<orka6300::CGroup::AlarmInputRef> list;
    m_group->GetAlarmInputList(list);
    return IDsOf(list);
}

QList<QStandardItem*> CAlarmInputModel::MakeRow(int alarmInputID)
{
    orka6300::CGroup::AlarmInputRef node = m_group->GetAlarmInput(alarmInputID);
    if (!node)
        return {};
    auto* name = new CAlarmInputNickNameItem(node);
    SetRowButtons(name, "CAlarmInputModel");
    return {name, new CAlarmInputIPAddressItem(node), SerialItem(node->GetDeviceText())};
}

orka6300::CGroup::AlarmInputRef CAlarmInputModel::GetAlarmInput(int alarmInputID) const
{
    const int row = RowOf(alarmInputID);
    auto* item = row < 0 ? nullptr : dynamic_cast<CAlarmInputNickNameItem*>(this->item(row, 0));
    return item == nullptr ? orka6300::CGroup::AlarmInputRef() : item->ElementRef();
}

// Decode outputs

CDecodeOutputListModel::CDecodeOutputListModel(CAbstractGroupModel* group, QObject* parent)
    : CGroupElementListModel(group,
                             {DecodeOutputIDRole, orka6300::IGroupObserver::DecodeOutputAdded,
                              orka6300::IGroupObserver::DecodeOutputRemoved,
                              orka6300::IGroupObserver::DecodeOutputMoved},
                             parent)
{
    Load();
}

std::vector<int> CDecodeOutputListModel::ElementIDs() const
{
    std::vector<orka6300::CGroup::DecodeOutputRef> list;
    m_group->GetDecodeOutputList(list);
    return IDsOf(list);
}

QList<QStandardItem*> CDecodeOutputListModel::MakeRow(int decodeOutputID)
{
    orka6300::CGroup::DecodeOutputRef node = m_group->GetDecodeOutput(decodeOutputID);
    if (!node)
        return {};
    return {new CDecodeOutputNickNameItem(node), new CDecodeOutputNodeIPAddressItem(node),
            SerialItem(node->GetDeviceText())};
}

orka6300::CGroup::DecodeOutputRef CDecodeOutputListModel::GetDecodeOutput(int decodeOutputID) const
{
    const int row = RowOf(decodeOutputID);
    auto* item = row < 0 ? nullptr : dynamic_cast<CDecodeOutputNickNameItem*>(this->item(row, 0));
    return item == nullptr ? orka6300::CGroup::DecodeOutputRef() : item->ElementRef();
}

// Category trees

CEncodeCameraTreeModel::CEncodeCameraTreeModel(CAbstractGroupModel* group, QObject* parent) : CCombinationModel(parent)
{
    QStandardItem* root = CategoryRow(tr("Encode Channel"), CameraCategoryKind);
    appendRow(root);
    SetRootIndex(root->index());
    AddModel(new CEncodeCameraListModel(group, this));
}

CEncodeCameraListModel* CEncodeCameraTreeModel::GetListModel() const
{
    return qobject_cast<CEncodeCameraListModel*>(GetModel(0));
}

CAlarmInputTreeModel::CAlarmInputTreeModel(CAbstractGroupModel* group, QObject* parent) : CCombinationModel(parent)
{
    QStandardItem* root = CategoryRow(tr("Alarm Input"), AlarmInputCategoryKind);
    appendRow(root);
    SetRootIndex(root->index());
    AddModel(new CAlarmInputModel(group, this));
}

CAlarmInputModel* CAlarmInputTreeModel::GetListModel() const { return qobject_cast<CAlarmInputModel*>(GetModel(0)); }
