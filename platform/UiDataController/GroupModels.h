#pragma once

// Bases of the group models. The entity model tells its observers on its
// notification thread; these bases copy each notification into an event
// record and hand it to the GUI thread, where the models change their rows
// and emit their signals. A model stops observing (waiting for a running
// notification) before it is destroyed, and records queued for it then die
// with it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Base/QtMetaType.h"
#include <QObject>
#include <QStandardItem>
#include <QStandardItemModel>

#include "Base/Error.h"
#include "Base/PostedQueue.h"
#include "OrkaGUIToolkit/Models/CombinationModel.h"
#include "logical/Common/ElementStruct.h"
#include "logical/Entity/EntityObservers.h"

namespace orka6300 {
class IGroupManager;
class IGroup;
class ICamera;
class IAlarmInput;
class IDecodeOutput;
} // namespace orka6300

namespace UiDataController {

// A group manager notification on the GUI thread: groups added, deleted,
// moved, and the results of device imports.
class CGroupMgrEvent
{
public:
    enum StateType
    {
        GroupAdded = 0,
        GroupDeleted = 1,
        GroupMoved = 2,
        // The states an import result arrives with.
        DeviceImported = 4,
        DeviceImportFailed = 5,
    };

    CGroupMgrEvent() = default;
    explicit CGroupMgrEvent(const orka6300::IGroupManagerObserver::Param& param);

    int GetStateType() const { return m_stateType; }
    int GetGroupID() const { return m_param.groupID; }
    int GetSequence() const { return m_param.sequence; }
    unsigned int DeviceId() const { return static_cast<unsigned int>(m_param.deviceID); }
    std::string DevicePID() const { return m_param.devicePID; }
    std::string GetCreateGroupName() const { return m_param.createdGroupName; }
    std::vector<int> GetImportedCameras() const { return m_param.importedCameras; }
    std::vector<int> GetImportedAlarmInputs() const { return m_param.importedAlarmInputs; }
    std::vector<int> GetImportedDecodeOutputs() const { return m_param.importedDecodeOutputs; }
    std::vector<orka6300::AbstractChannelStruct> GetFailedImportCameras() const { return m_param.failedCameras; }
    std::vector<orka6300::AbstractAlarmInputStruct> GetFailedImportedAlarmInputs() const
    {
        return m_param.failedAlarmInputs;
    }
    std::vector<orka6300::AbstractDecodeOutputStruct> GetFailedImportedDecodeOutputs() const
    {
        return m_param.failedDecodeOutputs;
    }
    void GetErrorCode(int& kind, int& code) const
    {
        kind = m_param.errorCode.kind;
        code = m_param.errorCode.code;
    }

private:
    int m_stateType = -1;
    orka6300::IGroupManagerObserver::Param m_param{-1};
};

// An entity notification on the GUI thread: a copy of the observer's record.
template <class Param>
class CEntityEvent
{
public:
    CEntityEvent() = default;
    explicit CEntityEvent(const Param& param) : m_param(param) {}
    int GetStateType() const { return m_param.kind; }
    std::string GetName() const { return m_param.name; }
    const Param& GetParam() const { return m_param; }

protected:
    Param m_param{-1, -1};
};

// A group: renamed, elements added, removed, moved.
class CGroupEvent : public CEntityEvent<orka6300::IGroupObserver::Param>
{
public:
    using CEntityEvent::CEntityEvent;
    int GetGroupID() const { return m_param.groupID; }
    int GetCameraID() const { return m_param.cameraID; }
    int GetAlarmInputID() const { return m_param.alarmInputID; }
    int GetDecodeOutputID() const { return m_param.decodeOutputID; }
    int GetPosition() const { return m_param.position; }
};

class CCameraEvent : public CEntityEvent<orka6300::ICameraObserver::Param>
{
public:
    using CEntityEvent::CEntityEvent;
    int GetCameraID() const { return m_param.cameraID; }
};

class CAlarmInputEvent : public CEntityEvent<orka6300::IAlarmInputObserver::Param>
{
public:
    using CEntityEvent::CEntityEvent;
    int GetAlarmInputID() const { return m_param.alarmInputID; }
};

class CDecodeOutputEvent : public CEntityEvent<orka6300::IDecodeOutputObserver::Param>
{
public:
    using CEntityEvent::CEntityEvent;
    int GetDecodeOutputID() const { return m_param.decodeOutputID; }
};

// Takes an entity's notifications on the notification loop and hands them to
// its owner's handler. A member of its own: complete before it is registered
// and unchanged until it is removed, so the notifying thread never meets an
// owner under construction or destruction.
template <class Observer>
class CObserverRelay;

#define ORKA_OBSERVER_RELAY(Observer, Method)                                                                          \
    template <>                                                                                                        \
    class CObserverRelay<Observer> : public Observer                                                                   \
    {                                                                                                                  \
    public:                                                                                                            \
        using Handler = std::function<void(const Observer::Param&)>;                                                   \
        explicit CObserverRelay(Handler handler) : m_handler(std::move(handler)) {}                                    \
        void Method(const Observer::Param& param) override { m_handler(param); }                                       \
                                                                                                                       \
    private:                                                                                                           \
        const Handler m_handler;                                                                                       \
    };

ORKA_OBSERVER_RELAY(orka6300::ICameraObserver, UpdateCameraState)
ORKA_OBSERVER_RELAY(orka6300::IAlarmInputObserver, UpdateAlarmInputState)
ORKA_OBSERVER_RELAY(orka6300::IDecodeOutputObserver, UpdateDecodeOutputState)
ORKA_OBSERVER_RELAY(orka6300::IGroupObserver, UpdateGroupState)
ORKA_OBSERVER_RELAY(orka6300::IGroupManagerObserver, GroupManagerStateChanged)

#undef ORKA_OBSERVER_RELAY

// What one group shows under its row in a group manager model: its rows
// are the group row's children. Made when the group's children are first
// asked for; the manager model hands it the group's events on the GUI thread.
class CAbstractGroupModel : public OrkaGUIToolkit::CCombinationModel
{
    Q_OBJECT

public:
    // The group is fetched from the manager and given back at the end.
    CAbstractGroupModel(orka6300::IGroupManager* manager, int groupID, QObject* parent = nullptr);
    ~CAbstractGroupModel() override;

    int GroupID() const { return m_groupID; }
    // The group, owned by the model; null when the manager had none.
    orka6300::IGroup* GetGroup() const { return m_group; }
    std::string GroupName() const;
    bool IsValid() const { return m_group != nullptr; }
    // A group row: the name, item kind 0, group ID and name roles, unchecked.
    static QStandardItem* NewGroupItem(int groupID, const std::string& name);
    // One of the group's events, on the GUI thread: OnGroupEvent, then the signal.
    void TakeGroupEvent(const UiDataController::CGroupEvent& event);

signals:
    void SignalGroupEvent(UiDataController::CGroupEvent event);

protected:
    // On the GUI thread, before the signal.
    virtual void OnGroupEvent(const CGroupEvent& event) {}
    orka6300::IGroupManager* GroupManager() const { return m_manager; }

private:
    orka6300::IGroupManager* const m_manager;
    const int m_groupID;
    orka6300::IGroup* m_group = nullptr;
};

// The groups of the group manager in the manager's order, a light row each
// (the row alone, observing its group); the rows under a group come from its
// group model (CreateGroupModel). That is made with the row for a group that
// holds elements (HoldsElements), and for an empty one when the notice of an
// element arriving comes, told as rows inserted, so that whoever follows the
// rows hears of every element arriving and leaving; or when a caller asks
// for it, or a view for the rows under the group's row where the model has
// rows of its own there (RowsBeforeElements).
class CAbstractGroupManagerModel : public OrkaGUIToolkit::CCombinationModel
{
    Q_OBJECT

public:
    ~CAbstractGroupManagerModel() override;

    // Adds the group's row at the position (-1: last). False when there is
    // no such group or it is shown already.
    bool AddGroupModel(int groupID, int position = -1);
    bool RemoveGroupModel(int groupID);
    // Every group's model, each made now when not yet.
    QList<CAbstractGroupModel*> GetAllGroupModels() const;
    // The group's model, made now when not yet; null when no row shows the group.
    CAbstractGroupModel* GetGroupModel(int groupID) const;
    QModelIndex GetGroupIndexByGroupID(int groupID) const;
    orka6300::IGroupManager* GroupManager() const { return m_manager; }

    // Asking for a group row's children makes them where the model has rows of its own there.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;

signals:
    void SignalGroupMgrEvent(UiDataController::CGroupMgrEvent event);

protected:
    // Observes the manager; the derived constructor then adds the groups
    // (LoadGroups) once its virtual functions can answer.
    CAbstractGroupManagerModel(orka6300::IGroupManager* manager, QObject* parent);
    void LoadGroups();
    // A new model for the group with this as parent, or null when there is none.
    virtual CAbstractGroupModel* CreateGroupModel(int groupID) = 0;
    // The group's row (NewGroupItem by default).
    virtual QStandardItem* NewGroupRow(int groupID, const std::string& name);
    // Whether the group holds elements its model shows: its rows are then made with its row.
    virtual bool HoldsElements(int groupID) const { return false; }
    // Whether the group's model has rows of its own (categories) under the
    // group's row before any element: those are made when first asked for.
    virtual bool RowsBeforeElements() const { return false; }
    // The group of the row, owned here; null when no row shows it.
    orka6300::IGroup* GroupOf(int groupID) const;

private:
    struct GroupRow;

    void GroupManagerStateChanged(const orka6300::IGroupManagerObserver::Param& param);
    // On the GUI thread, invoked by name so the event is copied through Qt's
    // argument hand-over, which the thread sanitizer sees, not in a functor.
    Q_INVOKABLE void Apply(const UiDataController::CGroupMgrEvent& event);
    Q_INVOKABLE void TakeGroupEvent(const UiDataController::CGroupEvent& event);
    // Where the group's row goes: after the shown groups the manager puts before it.
    int RowInManagerOrder(int groupID) const;
    // A row for the group observing it, with its model when it holds
    // elements; null when the manager has no such group.
    std::unique_ptr<GroupRow> NewRow(int groupID, const std::string& name, bool withName);
    // Inserts the rows at the row, each with its model's rows under it.
    void InsertRows(int row, std::vector<std::unique_ptr<GroupRow>> rows);
    // The group's model under its row, made now when not yet: quietly when a
    // view asks for the rows, else told as rows inserted.
    CAbstractGroupModel* MakeChildren(GroupRow& row, bool quietly) const;
    // Makes the children of the row the index is, when it is a group row
    // whose children a view may ask for (RowsBeforeElements) and are not made yet.
    void MakeAskedFor(const QModelIndex& index) const;

    orka6300::IGroupManager* const m_manager;
    std::vector<GroupRow*> m_groups; // in row order
    std::map<int, std::unique_ptr<GroupRow>> m_byID;
    CObserverRelay<orka6300::IGroupManagerObserver> m_observer{
        [this](const orka6300::IGroupManagerObserver::Param& param) { GroupManagerStateChanged(param); }};
};

// The cameras of every group, for the pages that list and stop them.
class CIGroupManagerModel : public CAbstractGroupManagerModel
{
    Q_OBJECT

public:
    CIGroupManagerModel(orka6300::IGroupManager* manager, QObject* parent = nullptr);
    ~CIGroupManagerModel() override;

    // The group of the row at the index; null for a row that stands for none.
    orka6300::IGroup* GetGroup(const QModelIndex& groupIndex) const;
    // The cameras of the group at the index, in group order; owned here.
    bool GetCameras(const QModelIndex& groupIndex, std::vector<orka6300::ICamera*>& cameras);
    orka6300::ICamera* GetCamera(int cameraID);

protected:
    struct NoGroups
    {};
    // For models that show other group models: they call LoadGroups.
    CIGroupManagerModel(orka6300::IGroupManager* manager, QObject* parent, NoGroups);
    CAbstractGroupModel* CreateGroupModel(int groupID) override;

private:
    std::map<int, orka6300::ICamera*> m_cameras;
};

// The GUI-thread end of an element item's notices: a call invoked by name
// that carries nothing drains what waits in the item's queue.
class CElementNoticeRelay : public QObject
{
    Q_OBJECT

public:
    explicit CElementNoticeRelay(std::function<void()> drain) : m_drain(std::move(drain)) {}
    Q_INVOKABLE void Drain() { m_drain(); }

private:
    const std::function<void()> m_drain;
};

// An element row that follows its entity: observes it for its life and
// turns its notifications into calls of OnEvent on the GUI thread, in order.
// Each notification's copy waits in a locked queue (the hand-over a thread
// checker sees); one posted call drains it.
template <class Entity, class Observer, class Event>
class CAbstractElementItem : public QStandardItem
{
public:
    ~CAbstractElementItem() override
    {
        if (m_entity != nullptr)
            m_entity->RemoveObserverAndWait(&m_observer);
        delete m_relay;
    }
    Entity* GetEntity() const { return m_entity; }

protected:
    // The item does not own the entity, which must outlive it.
    explicit CAbstractElementItem(Entity* entity)
        : m_entity(entity), m_relay(new CElementNoticeRelay([this] { TakeEvents(); })),
          m_observer([this](const typename Observer::Param& param) { Post(param); })
    {
        if (m_entity != nullptr)
            m_entity->AddObserver(&m_observer);
    }
    virtual void OnEvent(const Event& event) = 0;

private:
    // On the notification loop.
    void Post(const typename Observer::Param& param)
    {
        if (m_pending.Push(Event(param)))
            QMetaObject::invokeMethod(m_relay, "Drain", Qt::QueuedConnection);
    }
    // On the GUI thread.
    void TakeEvents()
    {
        for (const Event& event : m_pending.TakeAll())
            OnEvent(event);
    }

    Entity* const m_entity;
    CElementNoticeRelay* const m_relay; // a queued drain dies with it
    Base::CPostedQueue<Event> m_pending;
    CObserverRelay<Observer> m_observer;
};

// The element items over the logic interfaces (the default) or over the
// entities themselves.
template <class Entity = orka6300::ICamera>
using CAbstractCameraItem = CAbstractElementItem<Entity, orka6300::ICameraObserver, CCameraEvent>;
template <class Entity = orka6300::IAlarmInput>
using CAbstractAlarmInputItem = CAbstractElementItem<Entity, orka6300::IAlarmInputObserver, CAlarmInputEvent>;
template <class Entity = orka6300::IDecodeOutput>
using CAbstractDecodeOutputItem = CAbstractElementItem<Entity, orka6300::IDecodeOutputObserver, CDecodeOutputEvent>;

// The element rows of one group as a list: group events add and remove them.
class CAbstractElementListModel : public QStandardItemModel
{
    Q_OBJECT

public:
    CAbstractElementListModel(CAbstractGroupModel* group, QObject* parent = nullptr);
    CAbstractGroupModel* GetGroupModel() const { return m_group; }

protected:
    virtual void OnGroupEvent(const CGroupEvent& event) = 0;

private:
    CAbstractGroupModel* const m_group;
};

} // namespace UiDataController

ORKA_DECLARE_METATYPE(UiDataController::CGroupMgrEvent)
ORKA_DECLARE_METATYPE(UiDataController::CGroupEvent)
