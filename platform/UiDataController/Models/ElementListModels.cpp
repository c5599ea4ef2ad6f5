/*
 * Keeps one row per element of a group in step with that group. A derived constructor calls Load,
 * which inserts a row for each listed ID; later group events reach OnGroupEvent and become Insert
 * and Remove calls. The base class holds this logic, and the derived classes supply the ID role,
 * the event numbers and the making of rows. Both paths share m_rows, which maps an element ID to
 * the first cell of its row and must lose an entry before that cell is deleted.
 */
#include "ElementListModels.h"

#include <algorithm>

#include <QCoreApplication>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/ItemRoles.h"
#include "logical/Entity/GroupManager.h"

using namespace UiDataController;

namespace {

// A plain cell without a reference to the entity: its text is taken once and does not follow later
// changes.
QStandardItem* SerialItem(const std::string& serial)
{
    auto* item = new QStandardItem(OrkaGUIToolkit::ConvertToUnicode(serial.c_str()));
    item->setEditable(false);
    return item;
}

// The buttons go on the name cell, with tooltips looked up in the given translation context.
// Decode output rows do not call this and so have no buttons.
void SetRowButtons(QStandardItem* item, const char* context)
{
    item->setData(CGroupIcon::GetDeletePixmap(), FirstButtonPixmapRole);
    item->setData(QCoreApplication::translate(context, "Delete"), FirstButtonToolTipRole);
    item->setData(CGroupIcon::GetEditPixmap(), SecondButtonPixmapRole);
    item->setData(QCoreApplication::translate(context, "Modify"), SecondButtonToolTipRole);
}

// Keeps the order of the list, which becomes the row order. Each reference is dereferenced
// unchecked, so the list must hold no null ones.
template <class Ref>
std::vector<int> IDsOf(const std::vector<Ref>& list)
{
    std::vector<int> ids;
    for (const Ref& element : list)
        ids.push_back(element->GetID());
    return ids;
}

} // namespace

// One kind of element

CGroupElementListModel::CGroupElementListModel(CAbstractGroupModel* group, const Kinds& kinds, QObject* parent)
    : CAbstractElementListModel(group, parent), m_group(orka6300::GetGroupManager()->GetGroup(group->GroupID())),
      m_kinds(kinds)
{
    // First of the slots, so that no other one meets a row already gone in the map.
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CGroupElementListModel::ForgetRows);
    // A reset deletes the items without announcing row removals, so ForgetRows would not run and
    // the map would keep dangling pointers.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_rows.clear(); });
}

// Cannot be called from the base constructor: ElementIDs and MakeRow are pure virtual until the
// derived object is under construction.
void CGroupElementListModel::Load()
{
    // An ID without a group leaves the model empty. The ElementIDs overrides use m_group unchecked
    // and rely on this test.
    if (!m_group)
        return;
    for (int id : ElementIDs())
        Insert(id, -1);
}

// The row is asked of the cell rather than stored, so it stays right as other rows come and go:
// after row 0 is removed, the cell that was in row 3 reports 2.
int CGroupElementListModel::RowOf(int elementID) const
{
    auto it = m_rows.find(elementID);
    return it == m_rows.end() ? -1 : it->second->row();
}

void CGroupElementListModel::Insert(int elementID, int row)
{
    // A notice of a change the first listing already showed adds nothing.
    if (!m_group || m_rows.count(elementID) != 0)
        return;
    // Empty when the element has already left the group, for example between the listing and this
    // call.
    const QList<QStandardItem*> items = MakeRow(elementID);
    if (items.isEmpty())
        return;
    // Entered before the row is inserted, so that slots run by the insertion already find the
    // element through RowOf.
    m_rows[elementID] = items.first();
    // With 5 rows, a position of -1 or 7 becomes 5, which appends; a position of 2 is used as
    // given.
    insertRow(row < 0 || row > rowCount() ? rowCount() : row, items);
}

// The map is not touched here: removeRow announces the removal and ForgetRows drops the entry. An
// element without a row is ignored.
void CGroupElementListModel::Remove(int elementID)
{
    const int row = RowOf(elementID);
    if (row >= 0)
        removeRow(row);
}

void CGroupElementListModel::ForgetRows(const QModelIndex& parent, int first, int last)
{
    // Only top-level rows are recorded in the map.
    if (parent.isValid())
        return;
    // Qt passes an inclusive range: first 2 and last 4 means three rows.
    for (int row = first; row <= last; ++row) {
        QStandardItem* cell = item(row, 0);
        const QVariant id = cell == nullptr ? QVariant() : cell->data(m_kinds.idRole);
        auto it = id.isValid() ? m_rows.find(id.toInt()) : m_rows.end();
        // The ID in the cell may be missing or changed, or may belong to another cell's entry. The
        // search by pointer then finds the right entry, so none is left pointing at a deleted
        // item. A null cell matches nothing.
        if (it == m_rows.end() || it->second != cell)
            it = std::find_if(m_rows.begin(), m_rows.end(), [cell](const auto& entry) { return entry.second == cell; });
        if (it != m_rows.end())
            m_rows.erase(it);
    }
}

// Numbers that match none of this list's three kinds are ignored, so the notices of other element
// kinds pass by.
void CGroupElementListModel::OnGroupEvent(const CGroupEvent& event)
{
    const int kind = event.GetStateType();
    if (kind == m_kinds.added) {
        Insert(EventElementID(event), event.GetPosition());
    } else if (kind == m_kinds.removed) {
        Remove(EventElementID(event));
    } else if (kind == m_kinds.moved) {
        // Removal has to come first, as Insert refuses an element that already has a row. The
        // position thus counts without the element: moving A to 2 in A, B, C leaves B, C and then
        // appends A. The row is made of new cells, so pointers to the old ones do not survive a
        // move.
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
    // By now the overrides of this class are in effect, which Load depends on.
    Load();
}

std::vector<int> CEncodeCameraListModel::ElementIDs() const
{
    std::vector<orka6300::CGroup::CameraRef> list;
    m_group->GetCameraList(list);
    return IDsOf(list);
}

// The name cell must stay first: the map points to column 0, and ForgetRows reads the element ID
// there.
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

// Looks the element up among the rows. The returned reference keeps the node alive even if its row
// is removed afterwards.
orka6300::CGroup::AlarmInputRef CAlarmInputModel::GetAlarmInput(int alarmInputID) const
{
    const int row = RowOf(alarmInputID);
    // QStandardItem is not a QObject, so dynamic_cast is needed here; it also gives null for a
    // cell of another type.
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

// Differs from the other two kinds in setting no button roles on the name cell.
QList<QStandardItem*> CDecodeOutputListModel::MakeRow(int decodeOutputID)
{
    orka6300::CGroup::DecodeOutputRef node = m_group->GetDecodeOutput(decodeOutputID);
    if (!node)
        return {};
    return {new CDecodeOutputNickNameItem(node), new CDecodeOutputNodeIPAddressItem(node),
            SerialItem(node->GetDeviceText())};
}

// Gives an empty reference for an ID without a row, even if the group knows the output.
orka6300::CGroup::DecodeOutputRef CDecodeOutputListModel::GetDecodeOutput(int decodeOutputID) const
{
    const int row = RowOf(decodeOutputID);
    auto* item = row < 0 ? nullptr : dynamic_cast<CDecodeOutputNickNameItem*>(this->item(row, 0));
    return item == nullptr ? orka6300::CGroup::DecodeOutputRef() : item->ElementRef();
}
