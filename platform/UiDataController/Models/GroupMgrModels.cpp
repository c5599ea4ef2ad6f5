/*
 * Carries out the operator's changes to groups and their elements, and builds the trees that show
 * them. A create, delete or rename goes to the entity model through GetGroupManager(), and the
 * answer leads to a failure notice or an operation log row by way of the helpers at the top; moves
 * and imports just hand their answer back. The tree models turn an index into an element ID and
 * look the element up from there. Their concrete constructors call LoadGroups() themselves,
 * because a call from the base constructor could not reach their overrides. The checkable variants
 * then work on rows that are already loaded.
 */
#include "GroupMgrModels.h"
#include "Base/QtMetaType.h"

#include <QCoreApplication>
#include <QSignalBlocker>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/InformationSink.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"

using namespace UiDataController;
using orka6300::GetGroupManager;

namespace {

// Names cross between the interface and the entity model through this function and FromEntityText
// below; text that skips the conversion would be stored or compared in the wrong form.
std::string ToEntityText(const QString& text) { return OrkaGUIToolkit::ConvertFromUnicode(text).toStdString(); }

QString FromEntityText(const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(text.c_str()); }

CPublicClientController* Controller() { return CPublicClientController::Instance(); }

// What turned the entity model's write down: its code, or the store's refusal.
void ShowFailure(const orka6300::WriteAnswer& answer, const QString& objectName, const char* failure)
{
    // The failure text is translated in the context of QObject, not of the calling class, so its
    // translation has to stand under that context.
    ShowInformation(LastErrorText(CPublicClientController::AnswerText(answer), objectName, QObject::tr(failure)),
                    nullptr, true);
}

void LogGroup(int type, const std::string& name)
{
    // Without a controller the log row is left out, but the operation that asked for it still
    // counts as done.
    if (CPublicClientController* controller = Controller())
        controller->WriteGroupManageLog(type, name);
}

// The three LogElement overloads differ by record type, which lets the templates below log
// whatever record they were given without knowing the kind of element.
void LogElement(int type, const orka6300::CameraStruct& camera)
{
    if (CPublicClientController* controller = Controller())
        controller->WriteEncodeCameraManageLog(type, camera);
}

void LogElement(int type, const orka6300::AlarmInputStruct& alarmInput)
{
    if (CPublicClientController* controller = Controller())
        controller->WriteAlarmInputManageLog(type, alarmInput);
}

void LogElement(int type, const orka6300::DecodeOutputStruct& decodeOutput)
{
    if (CPublicClientController* controller = Controller())
        controller->WriteDecodeOutputManageLog(type, decodeOutput);
}

std::vector<unsigned int> Unsigned(const std::vector<int>& ids)
{
    // A negative ID would wrap around here: -1 becomes the largest unsigned int.
    return std::vector<unsigned int>(ids.begin(), ids.end());
}

// Deletes the element after reading its record: the log names what went.
template <class Ref, class Info, class Delete>
bool DeleteElement(const Ref& element, Info info, Delete remove, const char* failure)
{
    // An unknown element answers false without a notice or a log row; the notice is kept for a
    // write that was refused.
    if (!element)
        return false;
    // The record is a copy, so it stays usable after remove() has taken the element out. The
    // member pointer info lets one template serve cameras, alarm inputs and decode outputs.
    const auto record = ((*element).*info)();
    if (const orka6300::WriteAnswer removed = remove(); !removed) {
        ShowFailure(removed, FromEntityText(element->GetName()), failure);
        return false;
    }
    LogElement(CGroupMgrInterface::ElementDeleted, record);
    return true;
}

template <class Ref, class Info>
bool RenameElement(const Ref& element, const QString& name, Info info, const char* failure)
{
    if (!element)
        return false;
    // The name is converted for the write. When that is refused, the notice shows the name the
    // element still has, not the one asked for.
    if (const orka6300::WriteAnswer renamed = element->SetName(ToEntityText(name)); !renamed) {
        ShowFailure(renamed, FromEntityText(element->GetName()), failure);
        return false;
    }
    // The record is read after the write, so the row describes the element as renamed. ModifyGroup
    // differs: it logs the name from before.
    LogElement(CGroupMgrInterface::ElementRenamed, ((*element).*info)());
    return true;
}

// Renames the element in every group that holds one of that ID; the last
// rename attempted decides.
template <class Lookup, class Info>
bool RenameInEveryGroup(int id, const QString& name, Lookup lookup, Info info, const char* failure)
{
    std::vector<orka6300::CGroupManager::GroupRef> groups;
    GetGroupManager()->GetGroupList(groups);
    // Stays false when no group holds the ID. With the element in groups A, B and C, a refusal in
    // B alone still gives true, while a refusal in C gives false; B's refusal has been shown by
    // then, and A and C have their log rows.
    bool result = false;
    for (const auto& group : groups) {
        auto element = lookup(*group, id);
        if (element)
            result = RenameElement(element, name, info, failure);
    }
    return result;
}

// An add into the group of a name: the group's ID and its log row, or the
// group that is not there told as CreateGroup tells it; each element's log
// row (logMade).
template <class Added, class LogMade>
std::vector<Added> NamedGroupAdded(const orka6300::CGroupManager::NamedGroupAdd& added, std::vector<Added> elements,
                                   LogMade logMade, int& groupID)
{
    // Set before the check, so that the caller's variable gets -1 on failure instead of keeping an
    // old ID.
    groupID = added.group ? added.group->GetID() : -1;
    if (!added.group) {
        // The elements go back even without a group, since each carries its own answer for the
        // caller to read.
        ShowFailure(added.answer, QString(), "create group failed!");
        return elements;
    }
    // A group that was already there gets no creation row. For a new one, the group's row is
    // written before the rows of its elements.
    if (added.made)
        LogGroup(CGroupMgrInterface::GroupCreated, added.group->GetName());
    // Entries that were turned down are passed along too, so logMade has to check for a missing
    // element itself.
    for (const Added& add : elements)
        logMade(add);
    return elements;
}

} // namespace

// Groups

CGroupMgrInterface::GroupRef CGroupMgrInterface::CreateGroup(const QString& name, int position)
{
    const std::string text = ToEntityText(name);
    // AddGroup returns the group itself, so the reason for a refusal comes back through this
    // separate answer. The notice names no object, as no group came into being.
    orka6300::WriteAnswer answer;
    GroupRef group = GetGroupManager()->AddGroup(text, position, &answer);
    if (!group) {
        ShowFailure(answer, QString(), "create group failed!");
        return GroupRef();
    }
    LogGroup(GroupCreated, text);
    return group;
}

bool CGroupMgrInterface::DeleteGroup(int groupID)
{
    GroupRef group = GetGroupManager()->GetGroup(groupID);
    if (!group)
        return false;
    // Read before the delete, because both the notice and the log row need the name and the group
    // may no longer be there to ask.
    const std::string name = group->GetName();
    if (const orka6300::WriteAnswer deleted = GetGroupManager()->DeleteGroup(groupID); !deleted) {
        ShowFailure(deleted, FromEntityText(name), "delete group failed!");
        return false;
    }
    LogGroup(GroupDeleted, name);
    return true;
}

bool CGroupMgrInterface::ModifyGroup(int groupID, const QString& name)
{
    GroupRef group = GetGroupManager()->GetGroup(groupID);
    if (!group)
        return false;
    // Kept from before the write: the log row records the old name, and the notice on a refusal
    // uses it as well.
    const std::string old = group->GetName();
    if (const orka6300::WriteAnswer renamed = group->SetName(ToEntityText(name)); !renamed) {
        ShowFailure(renamed, FromEntityText(old), "modify group failed!");
        return false;
    }
    LogGroup(GroupRenamed, old);
    return true;
}

bool CGroupMgrInterface::SetGroupSequence(int groupID, int position)
{
    GroupRef group = GetGroupManager()->GetGroup(groupID);
    if (!group)
        return false;
    if (const orka6300::WriteAnswer moved = GetGroupManager()->SetGroupSequence(groupID, position); !moved) {
        ShowFailure(moved, FromEntityText(group->GetName()), "move group failed!");
        return false;
    }
    // LogType has no value for a changed order, so a successful move writes no log row.
    return true;
}

bool CGroupMgrInterface::FindGroupByName(const QString& name, int& groupID)
{
    GroupRef group = GetGroupManager()->FindGroupByName(ToEntityText(name));
    // On a miss groupID keeps whatever the caller had in it, so the return value must be checked
    // first.
    if (!group)
        return false;
    groupID = group->GetID();
    return true;
}

orka6300::WriteAnswer CGroupMgrInterface::ImportGroup(int deviceID, const std::string& devicePID, int deviceCategory,
                                                      bool flag)
{
    // The category arrives as a plain int and is cast unchecked, so the caller has to pass a value
    // of DeviceCategory. Nothing is shown or logged here; the answer is left to the caller.
    return GetGroupManager()->ImportGroup(deviceID, devicePID,
                                          static_cast<orka6300::Device::DeviceCategory>(deviceCategory), flag);
}

// Cameras

CGroupMgrInterface::CameraRef CGroupMgrInterface::AddCamera(orka6300::IAbstractChannel* channel, int groupID,
                                                            int position)
{
    // front() relies on AddCameras returning an entry for the one channel passed in. It does so
    // for an unknown group too, as the result is sized by the channels.
    return AddCameras({channel}, groupID, position).front().camera;
}

std::vector<orka6300::CameraAdd>
CGroupMgrInterface::AddCameras(const std::vector<orka6300::IAbstractChannel*>& channels, int groupID, int position)
{
    GroupRef group = GetGroupManager()->GetGroup(groupID);
    // One empty entry per channel keeps the result in step with the input: five channels for an
    // unknown group give five entries.
    if (!group)
        return std::vector<orka6300::CameraAdd>(channels.size());
    std::vector<orka6300::CameraAdd> added = group->AddCameras(channels, position);
    // Only cameras that were really added are logged: if two of five channels are turned down,
    // three rows are written. No notice is shown here; the caller finds the reasons in the
    // entries.
    for (const orka6300::CameraAdd& add : added)
        if (add.camera)
            LogElement(ElementAdded, add.camera->GetCameraInfo());
    return added;
}

std::vector<orka6300::CameraAdd>
CGroupMgrInterface::AddCamerasToNamedGroup(const std::vector<orka6300::IAbstractChannel*>& channels,
                                           const QString& name, int& groupID)
{
    // The first list takes the channels and the last one alarm inputs, as
    // AddAlarmInputsToNamedGroup shows; an empty list adds nothing of its kind.
    orka6300::CGroupManager::NamedGroupAdd added =
        GetGroupManager()->AddToNamedGroup(ToEntityText(name), orka6300::AsTheySay(channels), {}, {});
    // The cameras are moved out of added while added itself is passed by reference. That holds as
    // long as NamedGroupAdded reads just its group, answer and made flag, and takes the elements
    // from its second argument.
    return NamedGroupAdded(
        added, std::move(added.cameras),
        [](const orka6300::CameraAdd& add) {
            if (add.camera)
                LogElement(ElementAdded, add.camera->GetCameraInfo());
        },
        groupID);
}

bool CGroupMgrInterface::DeleteCamera(int cameraID)
{
    // The lookup comes first and gives the record for the log; the lambda that deletes runs inside
    // DeleteElement after that record has been copied.
    return DeleteElement(
        GetGroupManager()->GetCamera(cameraID), &orka6300::CCamera::GetCameraInfo,
        [cameraID] { return GetGroupManager()->DeleteCamera(cameraID); }, "delete camera failed!");
}

bool CGroupMgrInterface::DeleteCameraFromGroup(int groupID, int cameraID)
{
    GroupRef group = GetGroupManager()->GetGroup(groupID);
    if (!group)
        return false;
    // Looked up in this group rather than in the manager, so a camera that stands only in another
    // group answers false and is left alone.
    return DeleteElement(
        group->GetCamera(cameraID), &orka6300::CCamera::GetCameraInfo,
        [groupID, cameraID] { return GetGroupManager()->DeleteCameraFromGroup(groupID, cameraID); },
        "delete camera failed!");
}

bool CGroupMgrInterface::ModifyCamera(int cameraID, const QString& name)
{
    // One lookup by ID and one rename, whereas alarm inputs and decode outputs are renamed group
    // by group through RenameInEveryGroup.
    return RenameElement(GetGroupManager()->GetCamera(cameraID), name, &orka6300::CCamera::GetCameraInfo,
                         "modify camera failed!");
}

orka6300::WriteAnswer CGroupMgrInterface::MoveCamera(int cameraID, int sourceGroupID, int targetGroupID, int position)
{
    // Neither a notice nor a log row is written for a move, here or for the other two kinds; a
    // caller that drops the answer leaves a refusal unseen.
    return GetGroupManager()->MoveCamera(cameraID, sourceGroupID, targetGroupID, position);
}

// Alarm inputs

std::vector<orka6300::AlarmInputAdd>
CGroupMgrInterface::AddAlarmInputs(const std::vector<orka6300::IAbstractAlarmInput*>& alarmInputs, int groupID,
                                   int position)
{
    GroupRef group = GetGroupManager()->GetGroup(groupID);
    if (!group)
        return std::vector<orka6300::AlarmInputAdd>(alarmInputs.size(),
                                                    orka6300::AlarmInputAdd{nullptr, orka6300::WriteAnswer::Code(211)});
    std::vector<orka6300::AlarmInputAdd> added = group->AddAlarmInputs(alarmInputs, position);
    // Entries without an alarm input were turned down and get no log row; their answers go back to
    // the caller with the rest.
    for (const orka6300::AlarmInputAdd& add : added)
        if (add.alarmInput)
            LogElement(ElementAdded, add.alarmInput->GetAlarmInputInfo());
    return added;
}

std::vector<orka6300::AlarmInputAdd>
CGroupMgrInterface::AddAlarmInputsToNamedGroup(const std::vector<orka6300::IAbstractAlarmInput*>& alarmInputs,
                                               const QString& name, int& groupID)
{
    orka6300::CGroupManager::NamedGroupAdd added =
        GetGroupManager()->AddToNamedGroup(ToEntityText(name), {}, {}, orka6300::AsTheySay(alarmInputs));
    return NamedGroupAdded(
        added, std::move(added.alarmInputs),
        [](const orka6300::AlarmInputAdd& add) {
            if (add.alarmInput)
                LogElement(ElementAdded, add.alarmInput->GetAlarmInputInfo());
        },
        groupID);
}

bool CGroupMgrInterface::DeleteAlarmInputFromGroup(int groupID, int alarmInputID)
{
    GroupRef group = GetGroupManager()->GetGroup(groupID);
    if (!group)
        return false;
    // Capturing group by reference works because DeleteElement calls the lambda before it returns,
    // while the local reference still holds the group.
    return DeleteElement(
        group->GetAlarmInput(alarmInputID), &orka6300::CAlarmInputNode::GetAlarmInputInfo,
        [&group, alarmInputID] { return group->DeleteAlarmInput(alarmInputID); }, "delete alarm input failed!");
}

bool CGroupMgrInterface::DeleteAlarmInput(int alarmInputID)
{
    // Goes by the ID through the manager, without naming a group. A successful call writes a
    // single log row.
    return DeleteElement(
        GetGroupManager()->GetAlarmInput(alarmInputID), &orka6300::CAlarmInputNode::GetAlarmInputInfo,
        [alarmInputID] { return GetGroupManager()->DeleteAlarmInput(alarmInputID); }, "delete alarm input failed!");
}

bool CGroupMgrInterface::ModifyAlarmInput(int alarmInputID, const QString& name)
{
    // The lookup asks each group for its own node of that ID, so an alarm input standing in three
    // groups is renamed three times, with a log row for each success.
    return RenameInEveryGroup(
        alarmInputID, name, [](orka6300::CGroup& group, int id) { return group.GetAlarmInput(id); },
        &orka6300::CAlarmInputNode::GetAlarmInputInfo, "modify alarm input failed!");
}

orka6300::WriteAnswer CGroupMgrInterface::MoveAlarmInput(int alarmInputID, int sourceGroupID, int targetGroupID,
                                                         int position)
{
    return GetGroupManager()->MoveAlarmInput(alarmInputID, sourceGroupID, targetGroupID, position);
}

// Decode outputs

CGroupMgrInterface::DecodeOutputRef CGroupMgrInterface::AddDecodeOutput(orka6300::IAbstractDecodeOutput* decodeOutput,
                                                                        int groupID, int position)
{
    GroupRef group = GetGroupManager()->GetGroup(groupID);
    // An empty reference is returned both for an unknown group and for a decode output that was
    // not added, and no notice is shown in either case.
    if (!group)
        return DecodeOutputRef();
    DecodeOutputRef node = group->AddDecodeOutput(decodeOutput, position);
    if (node)
        LogElement(ElementAdded, node->GetDecodeOutputInfo());
    return node;
}

bool CGroupMgrInterface::DeleteDecodeOutputFromGroup(int groupID, int decodeOutputID)
{
    GroupRef group = GetGroupManager()->GetGroup(groupID);
    if (!group)
        return false;
    // As with alarm inputs, the node has to be in this very group; one found elsewhere is not
    // touched.
    return DeleteElement(
        group->GetDecodeOutput(decodeOutputID), &orka6300::CDecodeOutputNode::GetDecodeOutputInfo,
        [&group, decodeOutputID] { return group->DeleteDecodeOutput(decodeOutputID); }, "delete decode output failed!");
}

bool CGroupMgrInterface::DeleteDecodeOutput(int decodeOutputID)
{
    return DeleteElement(
        GetGroupManager()->GetDecodeOutput(decodeOutputID), &orka6300::CDecodeOutputNode::GetDecodeOutputInfo,
        [decodeOutputID] { return GetGroupManager()->DeleteDecodeOutput(decodeOutputID); },
        "delete decode output failed!");
}

bool CGroupMgrInterface::ModifyDecodeOutput(int decodeOutputID, const QString& name)
{
    // Follows the same path as ModifyAlarmInput: false when no group holds the ID, otherwise the
    // outcome of the last group tried.
    return RenameInEveryGroup(
        decodeOutputID, name, [](orka6300::CGroup& group, int id) { return group.GetDecodeOutput(id); },
        &orka6300::CDecodeOutputNode::GetDecodeOutputInfo, "modify decode output failed!");
}

orka6300::WriteAnswer CGroupMgrInterface::MoveDecodeOutput(int decodeOutputID, int sourceGroupID, int targetGroupID,
                                                           int position)
{
    return GetGroupManager()->MoveDecodeOutput(decodeOutputID, sourceGroupID, targetGroupID, position);
}

// The models

CBaseGroupMgrModel::CBaseGroupMgrModel(QObject* parent) : CIGroupManagerModel(GroupManagerFacade(), parent, NoGroups())
{
    // Qt has to know these types by name before they can travel as arguments of queued signals.
    // The names are spelled with their scope, as in the signal and slot declarations.
    Base::RegisterMetaType<DeviceImportGroupResult>("CBaseGroupMgrModel::DeviceImportGroupResult");
    Base::RegisterMetaType<CGroupMgrEvent>("UiDataController::CGroupMgrEvent");
    // The model listens to its own event signal, so that import results can be passed on as the
    // two typed signals below.
    connect(this, &CAbstractGroupManagerModel::SignalGroupMgrEvent, this,
            &CBaseGroupMgrModel::OnDeviceImportGroupEvent);
}

void CBaseGroupMgrModel::OnDeviceImportGroupEvent(CGroupMgrEvent event)
{
    // The same signal carries other kinds of group events as well; they end here and cause no
    // import signal.
    const int state = event.GetStateType();
    if (state != CGroupMgrEvent::DeviceImported && state != CGroupMgrEvent::DeviceImportFailed)
        return;
    DeviceImportGroupResult result;
    result.deviceID = event.DeviceId();
    result.devicePID = event.DevicePID();
    result.createdGroupName = event.GetCreateGroupName();
    // The event lists imported IDs as int while the result holds unsigned ones. The failed
    // elements keep their full records, since they have no ID in a group to be found by.
    result.importedCameras = Unsigned(event.GetImportedCameras());
    result.failedCameras = event.GetFailedImportCameras();
    result.importedAlarmInputs = Unsigned(event.GetImportedAlarmInputs());
    result.failedAlarmInputs = event.GetFailedImportedAlarmInputs();
    result.importedDecodeOutputs = Unsigned(event.GetImportedDecodeOutputs());
    result.failedDecodeOutputs = event.GetFailedImportedDecodeOutputs();
    // The lists and both error values are filled in before the state is looked at, so a receiver
    // of the failure signal also learns what did come in.
    event.GetErrorCode(result.errorKind, result.errorCode);
    if (state == CGroupMgrEvent::DeviceImported)
        emit SignalDeviceImportGroupSucceed(result);
    else
        emit SignalDeviceImportGroupFailed(result);
}

int CBaseGroupMgrModel::ElementIDAt(const QModelIndex& index, int kind, int idRole)
{
    // The kind is checked before the ID is read, so a group row or a row of another element kind
    // gives -1 and not an ID of the wrong sort.
    if (!index.isValid() || index.data(ItemKindRole).toInt() != kind)
        return -1;
    const QVariant id = index.data(idRole);
    // A missing role has to be caught here: toInt() on an invalid QVariant gives 0, which a caller
    // testing for a negative ID would take for a real element.
    return id.isValid() ? id.toInt() : -1;
}

template <class GroupModel>
static CAbstractGroupModel* NewGroupModel(int groupID, QObject* parent)
{
    // A group that has gone from the entity model gets no model, so the caller of CreateGroupModel
    // has to cope with null.
    if (!GetGroupManager()->GetGroup(groupID))
        return nullptr;
    return new GroupModel(groupID, parent);
}

// Whether the group holds any element of the counted kinds.
template <class... Counts>
static bool Holds(int groupID, Counts... counts)
{
    const CGroupMgrInterface::GroupRef group = GetGroupManager()->GetGroup(groupID);
    // The fold calls one counter after another and stops at the first above zero: with 0 cameras
    // and 3 alarm inputs it gives true after the second. An unknown group gives false before a
    // counter is called. Holding the reference in group keeps it valid throughout.
    return group && ((((*group).*counts)() > 0) || ...);
}

// Groups with both categories

CGroupMgrModel::CGroupMgrModel(QObject* parent) : CBaseGroupMgrModel(parent) { LoadGroups(); }

CAbstractGroupModel* CGroupMgrModel::CreateGroupModel(int groupID)
{
    // This model is passed as the parent of the group model it creates.
    return NewGroupModel<CGroupWholeModel>(groupID, this);
}

QStandardItem* CGroupMgrModel::NewGroupRow(int groupID, const std::string& name)
{
    // NewRow is a static call, so the row is made from the ID and the name alone and needs no
    // group model yet.
    return CGroupModel::NewRow(groupID, name);
}

bool CGroupMgrModel::HoldsElements(int groupID) const
{
    // Decode outputs are left out, in line with the two categories this tree shows: a group
    // holding nothing but decode outputs answers false.
    return Holds(groupID, &orka6300::CGroup::GetCameraCount, &orka6300::CGroup::GetAlarmInputCount);
}

CGroupMgrInterface::CameraRef CGroupMgrModel::GetCameraByIndex(const QModelIndex& index) const
{
    // Both a category row and an alarm input row give -1 here and so an empty reference. The
    // camera itself comes from the manager, by its ID.
    const int id = ElementIDAt(index, CameraKind, CameraIDRole);
    return id < 0 ? CameraRef() : GetGroupManager()->GetCamera(id);
}

CGroupMgrInterface::AlarmInputRef CGroupMgrModel::GetAlarmInputByIndex(const QModelIndex& index) const
{
    const int id = ElementIDAt(index, AlarmInputKind, AlarmInputIDRole);
    return id < 0 ? AlarmInputRef() : GetGroupManager()->GetAlarmInput(id);
}

CGroupMgrInterface::DecodeOutputRef CGroupMgrModel::GetDecodeOutputByIndex(const QModelIndex& index) const
{
    const int id = ElementIDAt(index, DecodeOutputKind, DecodeOutputIDRole);
    return id < 0 ? DecodeOutputRef() : GetGroupManager()->GetDecodeOutput(id);
}

CGroupElementListModel* CGroupMgrModel::GetElementListModel(const QModelIndex& index) const
{
    // The cast gives null when there is no group model behind the index or it is of another type.
    // The index belongs to the combined tree, so it has to be mapped to the group's own model
    // before that model can use it.
    auto* whole = qobject_cast<CGroupWholeModel*>(GetSourceModel(index));
    return whole == nullptr ? nullptr : whole->GetListModel(MapToSource(index));
}

// Groups with their cameras

CEncodeGroupMgrModel::CEncodeGroupMgrModel(QObject* parent) : CBaseGroupMgrModel(parent) { LoadGroups(); }

CEncodeGroupMgrModel* SharedCameraGroupModel(QObject* owner)
{
    // The controller holds the model by its base type, so the cast checks that it really is the
    // camera tree. A shared model does not belong to owner and must not be deleted by the page.
    if (CPublicClientController* controller = Controller())
        if (auto* shared = qobject_cast<CEncodeGroupMgrModel*>(controller->GetEncodeGroupMgrModel()))
            return shared;
    // This one is not handed to the controller, so a further call without a shared model builds
    // another.
    return new CEncodeGroupMgrModel(owner);
}

CAbstractGroupModel* CEncodeGroupMgrModel::CreateGroupModel(int groupID)
{
    return NewGroupModel<CEncodeGroupModel>(groupID, this);
}

QStandardItem* CEncodeGroupMgrModel::NewGroupRow(int groupID, const std::string& name)
{
    return CEncodeGroupModel::NewRow(groupID, name);
}

bool CEncodeGroupMgrModel::HoldsElements(int groupID) const
{
    // Only cameras count for this tree: a group with two alarm inputs and no camera answers false.
    return Holds(groupID, &orka6300::CGroup::GetCameraCount);
}

CGroupMgrInterface::CameraRef CEncodeGroupMgrModel::GetCameraByIndex(const QModelIndex& index) const
{
    // The -1 for an index that is no camera goes straight on to GetCamera, which turns it into an
    // empty reference.
    return GetCamera(ElementIDAt(index, CameraKind, CameraIDRole));
}

CGroupMgrInterface::CameraRef CEncodeGroupMgrModel::GetCamera(int cameraID) const
{
    return cameraID == -1 ? CameraRef() : GetGroupManager()->GetCamera(cameraID);
}

// Groups with their alarm inputs

CAlarmInputGroupMgrModel::CAlarmInputGroupMgrModel(QObject* parent) : CBaseGroupMgrModel(parent) { LoadGroups(); }

CAbstractGroupModel* CAlarmInputGroupMgrModel::CreateGroupModel(int groupID)
{
    return NewGroupModel<CAlarmInputGroupModel>(groupID, this);
}

QStandardItem* CAlarmInputGroupMgrModel::NewGroupRow(int groupID, const std::string& name)
{
    return CAlarmInputGroupModel::NewRow(groupID, name);
}

bool CAlarmInputGroupMgrModel::HoldsElements(int groupID) const
{
    // Has to count the same kind of element that CreateGroupModel shows, or the answer would not
    // fit the rows under the group.
    return Holds(groupID, &orka6300::CGroup::GetAlarmInputCount);
}

CGroupMgrInterface::AlarmInputRef CAlarmInputGroupMgrModel::GetAlarmInputByIndex(const QModelIndex& index) const
{
    const int id = ElementIDAt(index, AlarmInputKind, AlarmInputIDRole);
    // The node is taken from the group model behind the row, not from the manager. Where one alarm
    // input stands in several groups, the caller thus gets the node of the group it pointed at.
    auto* group = qobject_cast<CAlarmInputGroupModel*>(GetSourceModel(index));
    return id < 0 || group == nullptr ? AlarmInputRef() : group->GetAlarmInput(id);
}

CGroupMgrInterface::AlarmInputRef CAlarmInputGroupMgrModel::GetAlarmInput(int alarmInputID) const
{
    // No group is given here, so the manager's lookup by ID decides which node comes back.
    return alarmInputID == -1 ? AlarmInputRef() : GetGroupManager()->GetAlarmInput(alarmInputID);
}

// Groups with their decode outputs

CDecodeGroupMgrModel::CDecodeGroupMgrModel(QObject* parent) : CBaseGroupMgrModel(parent) { LoadGroups(); }

CAbstractGroupModel* CDecodeGroupMgrModel::CreateGroupModel(int groupID)
{
    return NewGroupModel<CDecodeOutputGroupModel>(groupID, this);
}

QStandardItem* CDecodeGroupMgrModel::NewGroupRow(int groupID, const std::string& name)
{
    return CDecodeOutputGroupModel::NewRow(groupID, name);
}

bool CDecodeGroupMgrModel::HoldsElements(int groupID) const
{
    // Counts decode outputs alone, so a group that holds just cameras is reported as empty in this
    // tree.
    return Holds(groupID, &orka6300::CGroup::GetDecodeOutputCount);
}

CGroupMgrInterface::DecodeOutputRef CDecodeGroupMgrModel::GetDecodeOutputByIndex(const QModelIndex& index) const
{
    const int id = ElementIDAt(index, DecodeOutputKind, DecodeOutputIDRole);
    // Asks the group behind the row, for the same reason as the alarm input tree. An index without
    // a group model gives an empty reference.
    auto* group = qobject_cast<CDecodeOutputGroupModel*>(GetSourceModel(index));
    return id < 0 || group == nullptr ? DecodeOutputRef() : group->GetDecodeOutput(id);
}

// Checkable group models

namespace {

void SetAllHeader(QStandardItemModel* model)
{
    // Called from the constructor bodies of the checkable classes, where metaObject() already
    // answers for that class; "All" is therefore looked up under its name. The model takes
    // ownership of the header item.
    model->setHorizontalHeaderItem(
        0, new QStandardItem(QCoreApplication::translate(model->metaObject()->className(), "All")));
    model->setHeaderData(0, Qt::Horizontal, Qt::Unchecked, Qt::CheckStateRole);
    model->setHeaderData(0, Qt::Horizontal, 1u, HeaderCheckableRole);
    model->setHeaderData(0, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
}

template <class Model, class Ref, class Lookup>
void CheckedChildren(const Model& model, std::vector<Ref>& out, Lookup lookup)
{
    // Cleared first, so that a vector used again does not keep the references of the last call.
    out.clear();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex group = model.index(row, 0);
        // Just the rows directly below a group are read, which is where the trees used here keep
        // their elements; the group row's own check mark is not looked at.
        for (int child = 0; child < model.rowCount(group); ++child) {
            const QModelIndex index = model.index(child, 0, group);
            // Compared with Qt::Checked itself, so a partly checked row does not count.
            if (model.data(index, Qt::CheckStateRole).toInt() == Qt::Checked)
                if (Ref ref = lookup(index))
                    out.push_back(ref);
        }
    }
}

} // namespace

CCheckedEncodeGroupModel::CCheckedEncodeGroupModel(QObject* parent) : CCheckableModel(parent) { SetAllHeader(this); }

void CCheckedEncodeGroupModel::GetCheckedCameras(std::vector<CameraRef>& cameras) const
{
    CheckedChildren(*this, cameras, [this](const QModelIndex& index) { return GetCameraByIndex(index); });
}

CCheckedAlarmInModel::CCheckedAlarmInModel(QObject* parent) : CCheckableModel(parent)
{
    SetAllHeader(this);
    // The base constructors have loaded the groups before this body runs, so those rows reach no
    // slot of this class and get their states here. An empty group gives the range 0 to -1, for
    // which SetStates does nothing.
    for (int row = 0; row < rowCount(); ++row)
        SetStates(index(row, 0), 0, rowCount(index(row, 0)) - 1);
    // Connected after the loop above; from here on the slot sets the states of new rows.
    connect(this, &QAbstractItemModel::rowsInserted, this, &CCheckedAlarmInModel::OnModelRowsInserted);
}

void CCheckedAlarmInModel::GetCheckedAlarmInputs(std::vector<AlarmInputRef>& alarmInputs) const
{
    CheckedChildren(*this, alarmInputs, [this](const QModelIndex& index) { return GetAlarmInputByIndex(index); });
}

void CCheckedAlarmInModel::OnModelRowsInserted(const QModelIndex& parent, int first, int last)
{
    // An invalid parent means that the new rows are groups. Otherwise the rows are alarm inputs
    // under the group given as parent, and the range can be used as it is.
    if (!parent.isValid()) {
        // A group arriving brings its alarm inputs along.
        for (int row = first; row <= last; ++row)
            SetStates(index(row, 0), 0, rowCount(index(row, 0)) - 1);
        return;
    }
    SetStates(parent, first, last);
}

void CCheckedAlarmInModel::SetStates(const QModelIndex& group, int first, int last)
{
    // setData would announce a change for each row. The blocker holds back all signals of this
    // model, for every receiver, until the function returns, so nothing that others must hear of
    // may be added here.
    const QSignalBlocker blocker(this);
    for (int row = first; row <= last; ++row) {
        // this-> is needed: the new variable hides the method of the same name even within its own
        // initializer.
        const QModelIndex index = this->index(row, 0, group);
        // A row whose alarm input cannot be found is left without a state. The value is the state
        // at the time the row arrived; this class does not refresh it later.
        if (AlarmInputRef node = GetAlarmInputByIndex(index))
            setData(index, node->GetAlarmInputState(), AlarmInputStateRole);
    }
}
