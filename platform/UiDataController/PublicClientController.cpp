/*
 * Joins the client's windows to the managers below them: it finds cameras, inputs and devices by
 * ID, checks rights, writes log rows, maps keys to functions and keeps the voice talks. Alarms
 * come in on the alarm center's thread, wait in the listener's queue and are drained on the GUI
 * thread, where IDs, names and linkage are filled in before one signal carries them on.
 * InitController sets the shared managers that most methods test for null; InitAlarmListener then
 * builds the device models and StartListenAlarm begins the alarms. Teardown goes the other way,
 * the listener before the managers. Delegates handed out stay valid until the matching uninit,
 * even when their element has since been replaced.
 */
#include "PublicClientController.h"
#include "Base/QtMetaType.h"

#include <algorithm>
#include <mutex>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWindow>

#include "Base/Log.h"
#include "Base/PostedQueue.h"
#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "AlarmStoreNotice.h"
#include "ClientAlarmEvent.h"
#include "ClientConfigManager.h"
#include "DeviceModels.h"
#include "InformationSink.h"
#include "StorageProblem.h"
#include "logical/Alarm/Alarm.h"
#include "logical/Alarm/AlarmListener.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/KeyMapConfig.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/DeviceRecord.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Config/EmailConfig.h"
#include "logical/Local/LocalFile.h"
#include "logical/Local/LocalLogInterface.h"
#include "VexNetSDK/VexMedia.h"

namespace UiDataController {

namespace {

// Object types of the operation log rows.
enum LogElementType
{
    // These values are written into the log rows, so changing one would change the meaning of rows
    // already stored.
    LogCamera = 0,
    LogAlarmInput = 1,
    LogDecodeOutput = 2,
    LogUser = 7,
    LogGroup = 13,
};
} // namespace

// Takes the alarm center's starts and stops on its thread and hands copies
// of their values to the controller on the GUI thread.
class CClientAlarmListener : public orka6300::IAlarmListener
{
public:
    // The controller owns the listener and removes it from the alarm center before destroying it,
    // so the plain pointer stays valid for as long as alarms come.
    explicit CClientAlarmListener(CPublicClientController* controller) : m_controller(controller) {}
    virtual ~CClientAlarmListener() = default;

    // None of the four filters holds anything back: every alarm offered is posted, and choosing
    // among them is left to the receivers of the signal.
    bool IsAlarmTypeFiltered(int) override { return false; }
    bool IsDeviceFiltered(int, const std::string&) override { return false; }
    bool IsChannelFiltered(int) override { return false; }
    bool IsAlarmInputFiltered(int) override { return false; }
    void OnAlarmStart(orka6300::IAlarm* alarm) override { Post(alarm, true); }
    void OnAlarmStop(orka6300::IAlarm* alarm) override { Post(alarm, false); }

private:
    // Copies everything needed while the alarm center's call is still running, so the GUI thread
    // never touches the alarm object itself. The entity IDs, the name and the linkage are left for
    // DeliverAlarm, which may use the controller's caches.
    void Post(orka6300::IAlarm* alarm, bool start)
    {
        ClientAlarmValues values;
        values.alarmID = alarm->GetAlarmID();
        values.pluginID = alarm->GetSourceKey();
        values.deviceID = alarm->GetSourceID();
        values.deviceCategory = alarm->GetSourceCategory();
        values.alarmType = alarm->GetAlarmType();
        values.objectType = alarm->GetObjectType();
        values.objectID = alarm->GetObjectID();
        const std::vector<int> related = alarm->GetRelatedChannels();
        // Only the first related channel is kept as the linked one. With channels 4 and 7 the
        // value is 4; with none it is -1, which DeliverAlarm takes as no link.
        values.linkChannelID = related.empty() ? -1 : related.front();
        values.start = start;
        // The extra text wins over the object's name, which stands in only when that text is
        // empty.
        values.detail = alarm->GetExtraText().empty() ? alarm->GetObjectName() : alarm->GetExtraText();
        values.time = alarm->GetAlarmTime();
        // One posted call drains what waits; it carries nothing itself.
        if (m_pending.Push(std::move(values)))
            QMetaObject::invokeMethod(m_controller, "DrainAlarms", Qt::QueuedConnection);
    }

public:
    // On the GUI thread: the values posted so far, in order.
    std::vector<ClientAlarmValues> Take() { return m_pending.TakeAll(); }

private:
    // Used only as the target of the queued call. The controller's data is not read here, because
    // this code runs on the alarm center's thread.
    CPublicClientController* const m_controller;
    // The values wait here for the GUI thread.
    Base::CPostedQueue<ClientAlarmValues> m_pending;
};

// Hears the user configuration's notices on the notification loop and hands
// those about the logged-in user to the controller on the GUI thread.
class CCurrentUserWatch : public orka6300::CUserConfigObserver
{
public:
    // Registers itself at once, so both pointers are set first: a notice may arrive on the other
    // thread as soon as the observer is added.
    CCurrentUserWatch(CPublicClientController* controller, orka6300::IUserConfig* users)
        : m_controller(controller), m_users(users)
    {
        m_users->AddObserver(this);
    }
    // The waiting form of removal is needed because notices run on another thread, and one still
    // in progress would otherwise use a destroyed watch.
    ~CCurrentUserWatch() override { m_users->RemoveObserverAndWait(this); }

    // Only the kind crosses to the GUI thread, as a plain int that a queued call can carry without
    // registering a type. The method is found by its name as text, so renaming it there must be
    // matched here.
    void OnUserConfigChanged(const Param& param) override
    {
        if (param.current)
            QMetaObject::invokeMethod(m_controller, "OnCurrentUserNotice", Qt::QueuedConnection,
                                      Q_ARG(int, param.kind));
    }

private:
    // The controller holds this watch in m_userWatch and drops it in UninitController, so the
    // pointer outlives the watch.
    CPublicClientController* const m_controller;
    // Needed again in the destructor, so the user configuration must live until the watch is gone.
    orka6300::IUserConfig* const m_users;
};

} // namespace UiDataController

using namespace UiDataController;

// The key holds are a child of the controller and are freed with it by Qt's parent rule.
CPublicClientController::CPublicClientController(QObject* parent) : QObject(parent), m_keyHolds(new CKeyHolds(this))
{
    // Queued connections can carry this value type only once it is registered under the name used
    // in the signal.
    Base::RegisterMetaType<ClientAlarmValues>("UiDataController::ClientAlarmValues");
    // The end of a hold, whether by release, by Ctrl or by loss of focus, reaches the performer
    // here as the same function number with false. Without a performer the end is dropped.
    connect(m_keyHolds, &CKeyHolds::SignalEnded, this, [this](int function) {
        if (m_keyPerformer != nullptr)
            m_keyPerformer->PerformKeyFunction(function, false);
    });
    // The release of a key held while another window or program took the
    // focus never comes here.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
            // Native child windows (the pictures') take the focus within their window.
            while (focus != nullptr && focus->parent() != nullptr)
                focus = focus->parent();
            // Only a change of top-level window ends the holds. Going from one child of window A
            // to another climbs to A both times and changes nothing; going from A to another
            // program gives null, which differs from A and ends them.
            if (focus != m_focusTopLevel)
                m_keyHolds->EndAll();
            // Remembered after the comparison, so that the next change is measured against this
            // window. It is compared as an address and never dereferenced.
            m_focusTopLevel = focus;
        });
}

// The order matters: UninitAlarmListener needs m_alarmCenter to take the listener out, and
// UninitController sets that pointer to null. Reversed, the listener would be freed while still
// registered.
CPublicClientController::~CPublicClientController()
{
    UninitAlarmListener();
    UninitController();
}

// The four managers are borrowed, not owned, and must live until UninitController. Any of them may
// be null; the methods that use one test it first. Each call must be paired with an
// UninitController, since each creates an alarm notice and the uninit deletes one.
void CPublicClientController::InitController(orka6300::ISystemManager* systemManager,
                                             orka6300::ILocalDataManager* localDataManager,
                                             orka6300::IAlarmCenter* alarmCenter, orka6300::IGroupManager* groupManager)
{
    m_systemManager = systemManager;
    m_localDataManager = localDataManager;
    m_alarmCenter = alarmCenter;
    m_groupManager = groupManager;
    // The operator hears of alarms the local log cannot store; the notice
    // is the controller's child, watching the store until uninit.
    if (orka6300::ILogcalLog* log = localDataManager != nullptr ? localDataManager->GetLocalLog() : nullptr)
        new UiDataController::CAlarmStoreNotice(log, this);
    // A voice talk whose connection breaks is stopped from the SDK's thread.
    orka6300::CSDKException::SetVoiceTalkStopper(this);
    // Changes of the logged-in account take effect at once, wherever they are made.
    if (orka6300::IUserConfig* users = systemManager != nullptr ? systemManager->GetUserConfig() : nullptr)
        m_userWatch.reset(new CCurrentUserWatch(this, users));
}

// Observers go first, then the borrowed delegates, and the manager pointers last, because each
// step uses what the next one drops. A second call finds everything empty and does nothing more.
void CPublicClientController::UninitController()
{
    // Removes the observer while the user configuration it is registered with still exists.
    m_userWatch.reset();
    // The notice is kept in no member, so it is found by its type among the direct children.
    // Deleting null when there is none is harmless.
    delete findChild<UiDataController::CAlarmStoreNotice*>(QString(), Qt::FindDirectChildrenOnly);
    orka6300::CSDKException::SetVoiceTalkStopper(nullptr);
    // Delegates fetched from the group manager are given back to it, not deleted. The stale ones
    // count too: they left the cache but were kept for callers that might still hold them. After
    // this no camera or alarm input pointer handed out may be used.
    if (m_groupManager != nullptr) {
        for (auto& entry : m_cameras)
            m_groupManager->ReleaseCamera(entry.second);
        for (orka6300::ICamera* camera : m_staleCameras)
            m_groupManager->ReleaseCamera(camera);
        for (auto& entry : m_alarmInputs)
            m_groupManager->ReleaseAlarmInput(entry.second);
        for (orka6300::IAlarmInput* input : m_staleAlarmInputs)
            m_groupManager->ReleaseAlarmInput(input);
    }
    // Emptied even without a group manager, so that no pointer can be released twice or found by a
    // later look-up.
    m_cameras.clear();
    m_staleCameras.clear();
    m_alarmInputs.clear();
    m_staleAlarmInputs.clear();
    // The managers belong to the caller of InitController, so they are only forgotten here.
    m_systemManager = nullptr;
    m_localDataManager = nullptr;
    m_alarmCenter = nullptr;
    m_groupManager = nullptr;
}

// Builds one model for each manager given; GetIDeviceByID answers from these models. Listening
// does not begin here.
void CPublicClientController::InitAlarmListener(orka6300::IAbstractEncodeDeviceManager* encodeManager,
                                                orka6300::IAbstractDecodeDeviceManager* decodeManager,
                                                orka6300::IAbstractCascadingServerManager* cascadingManager,
                                                orka6300::ISMSManager* smsManager,
                                                orka6300::IStorageServerManager* storageManager)
{
    // A repeated call starts from nothing, which keeps the old models from leaking. It also ends
    // any listening, so StartListenAlarm has to be called again afterwards.
    UninitAlarmListener();
    m_encodeManager = encodeManager;
    m_decodeManager = decodeManager;
    m_cascadingManager = cascadingManager;
    // A null manager leaves its model null, and look-ups in that category then find nothing. The
    // same holds for the managers below.
    if (encodeManager != nullptr) {
        EncodeDeviceParam param;
        param.showDevice = true;
        param.showChannel = true;
        m_encodeModel = new CIEncodeDeviceMgrModel(param, encodeManager, this);
    }
    if (decodeManager != nullptr) {
        DecodeDeviceParam param;
        param.showDevice = true;
        m_decodeModel = new CIDecodeDeviceMgrModel(param, decodeManager, this);
    }
    if (cascadingManager != nullptr) {
        CascadeServerParam param;
        param.showServer = true;
        m_cascadeModel = new CICascadeServerManagerModel(param, cascadingManager, this);
    }
    if (storageManager != nullptr) {
        StorageServerParam param;
        param.showServer = true;
        m_storageModel = new CIStorageServerManagerModel(param, storageManager, this);
    }
    if (smsManager != nullptr)
        m_smsModel = new CISMSManagerModel(smsManager, this);
    // Sent after all managers are set, because the answers about supported encode, decode and
    // cascade devices depend on those pointers.
    emit SignalSupportDeviceTypeUpdated();
}

// Calling it twice is harmless, and without an alarm center it does nothing.
void CPublicClientController::StartListenAlarm()
{
    if (m_listening || m_alarmCenter == nullptr)
        return;
    // The listener exists in the member before it is registered, because an alarm may be posted at
    // once and DrainAlarms reads it from there. If registering fails, m_listening stays false and
    // a later call makes a new listener.
    m_alarmListener.reset(new CClientAlarmListener(this));
    m_listening = m_alarmCenter->AddAlarmListener(m_alarmListener.get());
}

// Undoes both InitAlarmListener and StartListenAlarm, and can run when neither was called.
void CPublicClientController::UninitAlarmListener()
{
    if (m_listening && m_alarmCenter != nullptr)
        m_alarmCenter->RemoveAlarmListener(m_alarmListener.get()); // waits for a call in progress
    m_listening = false;
    // Alarms posted but not yet drained are lost with the listener. A DrainAlarms call still in
    // the event queue finds the pointer null and returns.
    m_alarmListener.reset();
    // The models go before the manager pointers are dropped. They are children of the controller
    // too, and deleting them here takes them off its child list, so they are not freed again.
    delete m_encodeModel;
    delete m_decodeModel;
    delete m_cascadeModel;
    delete m_storageModel;
    delete m_smsModel;
    m_encodeModel = nullptr;
    m_decodeModel = nullptr;
    m_cascadeModel = nullptr;
    m_storageModel = nullptr;
    m_smsModel = nullptr;
    m_encodeManager = nullptr;
    m_decodeManager = nullptr;
    m_cascadingManager = nullptr;
    // The boards are owned here, both the current and the replaced ones, so every board pointer
    // given out by GetIDeviceByID ends with this.
    m_subsystemBoards.clear();
    m_staleBoards.clear();
}

// Only kept; ShowRemoteConfig passes it on each time it opens a configuration.
void CPublicClientController::InitRemoteConfig(int language) { m_language = language; }

// Closes what is open but keeps the object, so a configuration can be shown again later.
void CPublicClientController::UninitRemoteConfig()
{
    if (m_remoteConfig != nullptr)
        m_remoteConfig->CloseAll();
}

namespace {

// The Print Screen key's index in the PC keyboard map.
const int kPrintScreenKey = 4;

// A key typed into a text field is the field's.
bool TextFieldHasFocus()
{
    // Asks in two ways: first by class name, which covers the common widgets, then by the input
    // method, which covers other items that take text.
    QObject* focus = QGuiApplication::focusObject();
    if (focus == nullptr)
        return false;
    // The names are matched through the whole class hierarchy, so a subclass of a listed widget
    // counts as well.
    for (const char* kind : {"QLineEdit", "QTextEdit", "QPlainTextEdit", "QAbstractSpinBox", "QKeySequenceEdit"})
        if (focus->inherits(kind))
            return true;
    // An object that does not answer the query leaves the value invalid, and that reads as false.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// Gives 0 for a negative index and when there is no keyboard map. The callers treat 0 and below as
// a key without a function.
int MappedFunction(int keyIndex)
{
    orka6300::CKeyboardConfig* map = GetConfigManager()->GetKeyboardConfig();
    return map != nullptr && keyIndex >= 0 ? map->GetKey(keyIndex) : 0;
}

} // namespace

// Turns a key with Ctrl into its place in the keyboard map, or -1 for any other key. The indexes
// run from 0 to 20 and address stored settings, so they must not be renumbered.
int UiDataController::PcKeyboardKeyIndex(int key, Qt::KeyboardModifiers modifiers)
{
    // Exactly Ctrl is wanted, with the keypad flag ignored: Ctrl+1 on the number block counts,
    // Ctrl+Shift+1 does not.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return -1;
    switch (key) {
    case Qt::Key_Up:
        return 0;
    case Qt::Key_Right:
        return 1;
    case Qt::Key_Down:
        return 2;
    case Qt::Key_Left:
        return 3;
    case Qt::Key_Print:
        return kPrintScreenKey;
    // Zero comes after the nine other digits in the map, so it cannot share their formula below.
    case Qt::Key_0:
        return 14;
    case Qt::Key_Minus:
        return 15;
    // On many layouts plus is typed as Shift with the equals key, but Shift is rejected above.
    // Taking both keys lets Ctrl with that key work without it.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return 16;
    case Qt::Key_Home:
        return 17;
    case Qt::Key_End:
        return 18;
    case Qt::Key_PageUp:
        return 19;
    case Qt::Key_PageDown:
        return 20;
    default:
        break;
    }
    // Digits 1 to 9 have consecutive key codes: Key_1 gives 5 + 0 = 5 and Key_9 gives 5 + 8 = 13,
    // just before the 14 of zero.
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return 5 + (key - Qt::Key_1);
    return -1;
}

// Returns true when the event is used up. A press goes through the holds, the key map and the
// performer in turn; once accepted it becomes a hold, whose end reaches the performer through
// SignalEnded.
bool CPublicClientController::InputPCKeyboardEvent(QEvent* event)
{
    if (m_keyPerformer == nullptr || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyRelease) {
        // The mapped keys work only with Ctrl, so letting go of Ctrl ends all of them even if the
        // other key is still down. The release itself is left for others to handle.
        if (key->key() == Qt::Key_Control) {
            m_keyHolds->EndAll();
            return false;
        }
        // Releases are matched against the holds and not against the key map, so the function that
        // ends is the one that began, even if the map changed in between.
        return m_keyHolds->Release(*key);
    }
    // A press that the holds take is used up here and does not start the function a second time.
    if (m_keyHolds->Press(*key))
        return true;
    const int index = UiDataController::PcKeyboardKeyIndex(key->key(), key->modifiers());
    // Print Screen acts on its release, through InputPCPrintScreen.
    if (index < 0 || index == kPrintScreenKey || TextFieldHasFocus())
        return false;
    const int function = MappedFunction(index);
    if (function <= 0)
        return false;
    // The repeat of a key whose press was not taken (typed elsewhere) does not act.
    if (key->isAutoRepeat())
        return true;
    // The performer may decline, and then the event stays free for others and no hold is recorded.
    if (!m_keyPerformer->PerformKeyFunction(function, true))
        return false;
    // Recorded only after the performer accepted, so it never gets an end for a function it did
    // not begin.
    m_keyHolds->Hold(*key, function);
    return true;
}

// Holds are forgotten before the swap: a key pressed under the old performer must not be ended at
// the new one.
void CPublicClientController::SetKeyFunctionPerformer(UiDataController::IKeyFunctionPerformer* performer)
{
    m_keyHolds->Forget();
    m_keyPerformer = performer;
}

// Only the performer now in use can be removed. If A was set and B then replaced it, a late
// removal by A changes nothing and B keeps the keys.
void CPublicClientController::RemoveKeyFunctionPerformer(UiDataController::IKeyFunctionPerformer* performer)
{
    if (m_keyPerformer != performer)
        return;
    m_keyHolds->Forget();
    m_keyPerformer = nullptr;
}

// Sends a start without recording a hold, so no end follows for this key. Neither the modifiers
// nor the focused field is checked here; that is up to the caller.
bool CPublicClientController::InputPCPrintScreen()
{
    const int function = MappedFunction(kPrintScreenKey);
    return m_keyPerformer != nullptr && function > 0 && m_keyPerformer->PerformKeyFunction(function, true);
}

void CPublicClientController::StartWorkAfterGuide() {}

// Client alarm events

void CPublicClientController::DrainAlarms()
{
    // The call was queued and may run after UninitAlarmListener destroyed the listener.
    if (!m_alarmListener)
        return;
    // Take hands over the whole list at once, so the loop works on its own values and stays valid
    // even if a receiver of the signal stops the listening.
    for (ClientAlarmValues& values : m_alarmListener->Take())
        DeliverAlarm(std::move(values));
}

// Takes the value as its own copy, because the missing IDs and texts are filled in before it is
// sent. The alarm speaks in device-side numbers; receivers also get the client's entity IDs.
void CPublicClientController::DeliverAlarm(ClientAlarmValues values)
{
    // Each entity is looked up here once, and what it says of the alarm read
    // where it is found; the receivers take the value as it is.
    if (values.linkChannelID != -1) {
        // When no camera stands for the linked channel, the channel is cleared too. A link to
        // channel 3 that no group holds leaves both fields at -1, so receivers never see a channel
        // without its camera.
        values.linkCameraID = FindCameraID(values.pluginID, values.linkChannelID);
        if (values.linkCameraID == -1)
            values.linkChannelID = -1;
    }
    if (values.objectType == orka6300::IAlarm::ChannelObject)
        values.cameraID = FindCameraID(values.pluginID, values.objectID);
    else if (values.objectType == orka6300::IAlarm::AlarmInputObject)
        values.alarmInputID = FindAlarmInputID(values.pluginID, values.objectID);
    // Must follow the look-ups above, since it chooses its source by the camera and alarm input
    // IDs they set.
    ReadAlarmSource(values);
    emit SignalClientAlarmEvent(values);
}

// The name and the client linkage of the alarm's camera, alarm input or
// device; left empty and cleared for one that is not found. A camera's or
// alarm input's alarm links to the event's linked camera first.
void CPublicClientController::ReadAlarmSource(ClientAlarmValues& values)
{
    // The linkage is stored by kind, so the alarm type is translated once and used for whichever
    // source is found.
    const int kind = orka6300::Alarm::LinkageKind(values.alarmType);
    auto nameOf = [](const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(text.c_str()); };
    ClientLinkageFlags& linkage = values.linkage;
    // Cleared first, so that a source which is not found leaves no old flags or name behind.
    linkage = ClientLinkageFlags();
    values.sourceName.clear();
    // The most specific source wins: camera, then alarm input, then device. An alarm of a channel
    // that has a camera is never read as one of its device, although its device ID may be set as
    // well.
    if (values.cameraID != -1) {
        orka6300::ICamera* camera = GetICameraByID(values.cameraID);
        // Becomes the alarm's own camera only once the delegate proves usable. Until then -1
        // offers no camera to fall back on.
        int own = -1;
        if (camera != nullptr && camera->GetID() != -1) {
            values.sourceName = nameOf(camera->GetDeviceName());
            camera->GetChannelParam(&linkage, kind);
            own = values.cameraID;
        }
        // Runs even when the camera was not found. The linkage is then still cleared, but the
        // linked camera carried by the event is passed on all the same.
        linkage.LinkCameraID = LinkedCamera(values.linkCameraID, linkage.LinkCameraID, own);
    } else if (values.alarmInputID != -1) {
        orka6300::IAlarmInput* input = GetIAlarmInputByID(values.alarmInputID);
        if (input != nullptr && input->GetID() != -1) {
            values.sourceName = nameOf(input->GetDeviceName());
            input->GetAlarmInputParam(&linkage, kind);
        }
        // An alarm input has no picture of its own, so -1 goes in where a camera would offer
        // itself.
        linkage.LinkCameraID = LinkedCamera(values.linkCameraID, linkage.LinkCameraID, -1);
    } else if (values.deviceID != -1) {
        // The category goes along with the ID because each category has its own model to search.
        orka6300::IAbstractDevice* device = GetIDeviceByID(values.deviceID, values.deviceCategory);
        if (device != nullptr && device->GetID() != -1) {
            values.sourceName = nameOf(device->GetName());
            device->GetRecordParam(&linkage, kind);
        }
        // The event's linked camera is not taken for a device-level alarm.
    }
}

namespace {

// The entity ID of the element whose device-side ID and plug-in match, in
// any group; -1 when none.
template <class Record, class IdOf>
int FindElement(orka6300::IGroupManager* manager, bool (orka6300::IGroupManager::*list)(std::vector<Record>&, int),
                const std::string& pid, int deviceSideID, IdOf ids)
{
    // Searches the groups one after another and returns the first match. The list method and the
    // ids function are passed in, so cameras and alarm inputs share one search; ids gives the
    // device-side ID first and the entity ID second.
    std::vector<GroupIdName> groups;
    if (manager == nullptr || deviceSideID < 0 || !manager->GetGroupInfoList(groups))
        return -1;
    for (const GroupIdName& group : groups) {
        std::vector<Record> records;
        // A group whose list cannot be read is passed over and the search goes on with the next.
        if (!(manager->*list)(records, group.groupID))
            continue;
        // The device-side number alone is not enough: channel 1 may occur under several plug-in
        // IDs, so both must agree.
        for (const Record& record : records)
            if (ids(record).first == deviceSideID && record.pid == pid)
                return ids(record).second;
    }
    return -1;
}

} // namespace

// The order in the pair matters: channel first, camera ID second. Both are plain numbers, so
// swapping them would compile and return wrong cameras.
int CPublicClientController::FindCameraID(const std::string& pid, int channelID)
{
    return FindElement(m_groupManager, &orka6300::IGroupManager::GetCameraInfoList, pid, channelID,
                       [](const orka6300::CameraStruct& c) { return std::make_pair(c.channelID, c.cameraID); });
}

// Matches the absolute input number, not the entity ID that it returns.
int CPublicClientController::FindAlarmInputID(const std::string& pid, int absAlarmInputID)
{
    return FindElement(
        m_groupManager, &orka6300::IGroupManager::GetAlarmInputInfoList, pid, absAlarmInputID,
        [](const orka6300::AlarmInputStruct& a) { return std::make_pair(a.absAlarmInputID, a.alarmInputID); });
}

// Look-ups

orka6300::IAbstractDevice* CPublicClientController::GetIDeviceByID(int deviceID, int category)
{
    // An ID has meaning only together with its category. A category without a case here, or one
    // whose model was not built, gives null, so callers must test the result.
    switch (category) {
    case orka6300::Device::EncodeDevice:
        return m_encodeModel == nullptr ? nullptr : m_encodeModel->GetDevice(deviceID);
    case orka6300::Device::DecodeDevice:
        return m_decodeModel == nullptr ? nullptr : m_decodeModel->GetDevice(deviceID);
    case orka6300::Device::CascadingServer:
        return m_cascadeModel == nullptr ? nullptr : m_cascadeModel->GetCascadeServer(deviceID);
    case orka6300::Device::StorageServer:
        return m_storageModel == nullptr ? nullptr : m_storageModel->GetStorageServer(deviceID);
    case orka6300::Device::EncodeSubsystem:
    case orka6300::Device::DecodeSubsystem:
        return FindSubsystemBoard(deviceID, category);
    default:
        return nullptr;
    }
}

// Boards have no model of their own: each call lists the boards of all cascading servers afresh
// and keeps one record for each board it was asked for.
orka6300::IAbstractDevice* CPublicClientController::FindSubsystemBoard(int boardID, int category)
{
    if (m_cascadeModel == nullptr || m_cascadingManager == nullptr)
        return nullptr;
    // Only a board a server lists now is found; one handed out before stays valid.
    for (CDeviceModel* server : m_cascadeModel->GetAllCascadeServerModels()) {
        std::vector<orka6300::AbstractDeviceStruct> boards;
        GetSubsystemBoards(m_cascadingManager, server->GetDeviceID(), boards);
        for (const orka6300::AbstractDeviceStruct& board : boards) {
            if (board.deviceID != boardID || board.deviceCategory != category)
                continue;
            // The key joins category and ID, so an encode and a decode board with the same ID stay
            // apart. The access creates an empty entry when there is none, and it is filled just
            // below.
            std::unique_ptr<orka6300::IAbstractDevice>& cached = m_subsystemBoards[{category, boardID}];
            // The same ID with another plug-in ID or name is taken for another board. The old
            // record is moved aside instead of freed, because a caller may still hold its pointer.
            if (cached == nullptr || cached->GetPID() != board.pid || cached->GetName() != board.deviceName) {
                if (cached != nullptr)
                    m_staleBoards.push_back(std::move(cached));
                cached.reset(new orka6300::CDeviceRecord(board));
            }
            // The controller keeps ownership. The pointer is good until UninitAlarmListener and
            // must not be deleted by the caller.
            return cached.get();
        }
    }
    return nullptr;
}

namespace {

// A cached delegate stands for the element the manager knows under the ID
// now; when the element went or another took over the ID, the delegate is
// put aside (callers may still hold it) and a fresh one fetched.
template <class Element, class Record>
Element* LookUp(orka6300::IGroupManager* manager, int id, std::map<int, Element*>& cache, std::vector<Element*>& stale,
                bool (orka6300::IGroupManager::*info)(Record&, int), Element* (orka6300::IGroupManager::*fetch)(int),
                std::string Record::*name)
{
    // Asks the manager on each call, so a cached delegate is never returned for an element that
    // has gone. The cache and the stale list belong to the controller, which releases both in
    // UninitController.
    if (manager == nullptr || id < 0)
        return nullptr;
    Record record;
    const bool found = (manager->*info)(record, id);
    auto it = cache.find(id);
    // Plug-in ID and name together tell whether it is still the same element, so a rename also
    // leads to a fresh delegate. If ID 12 was cached as Door and is now Yard, the Door delegate
    // goes to the stale list and Yard is fetched.
    if (it != cache.end() && (!found || it->second->GetPID() != record.pid || it->second->GetName() != record.*name)) {
        stale.push_back(it->second);
        cache.erase(it);
        it = cache.end();
    }
    // Comes after the cache is cleaned, so that the delegate of a deleted element leaves the cache
    // before null is returned.
    if (!found)
        return nullptr;
    if (it != cache.end())
        return it->second;
    // A failed fetch is not cached, so the next look-up tries again.
    Element* element = (manager->*fetch)(id);
    if (element != nullptr)
        cache[id] = element;
    return element;
}

} // namespace

// The pointer stays valid until UninitController, but it may by then stand for an earlier element
// with this ID. Asking again gives the current one.
orka6300::ICamera* CPublicClientController::GetICameraByID(int cameraID)
{
    return LookUp(m_groupManager, cameraID, m_cameras, m_staleCameras, &orka6300::IGroupManager::GetCameraInfo,
                  &orka6300::IGroupManager::GetCamera, &orka6300::CameraStruct::cameraName);
}

// Same rules as for cameras; the differences are the manager's methods and the field that holds
// the name.
orka6300::IAlarmInput* CPublicClientController::GetIAlarmInputByID(int alarmInputID)
{
    return LookUp(m_groupManager, alarmInputID, m_alarmInputs, m_staleAlarmInputs,
                  &orka6300::IGroupManager::GetAlarmInputInfo, &orka6300::IGroupManager::GetAlarmInput,
                  &orka6300::AlarmInputStruct::name);
}

// Rights

bool CPublicClientController::HasRight(int permissionType, int iParam, int iParam2, const std::string& sParam) const
{
    // Without a system manager or a user configuration the answer is no, so a controller not yet
    // initialised grants nothing.
    if (m_systemManager == nullptr)
        return false;
    orka6300::IUserConfig* users = m_systemManager->GetUserConfig();
    return users != nullptr && users->HasPermission(permissionType, iParam, iParam2, sParam);
}

// The other ways stay silent, which lets a caller test a right, for example to disable a button,
// without a message appearing.
void CPublicClientController::Refuse(const QString& text, QWidget* parent, int way) const
{
    if (way == NoPrivilegeShowMessage)
        ShowInformation(text, parent, false);
}

// Only the answer counts here; the ID and name are read because CurrentUser gives them along.
bool CPublicClientController::HasCurrentUser() const
{
    int id;
    std::string name;
    return CurrentUser(id, name);
}

// Runs on the GUI thread after being queued, so the state it finds may be newer than the notice.
// Kinds other than a change or a deletion are ignored.
void CPublicClientController::OnCurrentUserNotice(int kind)
{
    if (kind != orka6300::CUserConfigObserver::UserModified && kind != orka6300::CUserConfigObserver::UserDeleted)
        return;
    // Sent for a deletion as well, and before the removal signal, so rights are read again in both
    // cases.
    emit SignalUserRightsChanged();
    // Somebody may have logged in since the deletion.
    if (kind == orka6300::CUserConfigObserver::UserDeleted && !HasCurrentUser())
        emit SignalCurrentUserRemoved();
}

// For rights that belong to no object: -1, -1 and an empty text fill the places where the other
// checks put a camera or device.
bool CPublicClientController::CheckOtherOperRight(int permissionType, QWidget* parent, int way)
{
    if (HasRight(permissionType, -1, -1, std::string()))
        return true;
    Refuse(tr("No permission for this operation."), parent, way);
    return false;
}

// The camera's ID decides; its name serves only the message, so a wrong name cannot change the
// answer.
bool CPublicClientController::CheckCameraOperRight(int permissionType, int cameraID, const std::string& cameraName,
                                                   QWidget* parent, int way)
{
    if (HasRight(permissionType, cameraID, -1, std::string()))
        return true;
    Refuse(tr("No permission to operate the camera %1.").arg(QString::fromStdString(cameraName)), parent, way);
    return false;
}

// The device is identified by its ID, category and plug-in ID together, since an ID alone may
// occur in more than one category. The name is for the message only.
bool CPublicClientController::CheckServerOperRight(int permissionType, const std::string& pid, int deviceID,
                                                   int category, const std::string& deviceName, QWidget* parent,
                                                   int way)
{
    if (HasRight(permissionType, deviceID, category, pid))
        return true;
    Refuse(tr("No permission to operate the device %1.").arg(QString::fromStdString(deviceName)), parent, way);
    return false;
}

// Device types

bool CPublicClientController::IsCategoryEnabled(int category) const
{
    // The setting is a comma-separated list of category numbers, read afresh on each call. Whole
    // entries are compared, so category 1 is not found in the text "12,3".
    const QStringList enabled = CClientConfigManager::Instance()
                                    .GetClientConfig(CClientConfigManager::EnabledDeviceTypes)
                                    .split(QLatin1Char(','), Qt::SkipEmptyParts);
    return enabled.contains(QString::number(category));
}

// Encode devices depend on their manager alone and cannot be switched off by the setting, which is
// why SetEnableDeviceMgr refuses their category.
bool CPublicClientController::IsSupportEncodeDevice() const { return m_encodeManager != nullptr; }

// Needs both the manager and the setting, so it answers false before InitAlarmListener even when
// decode devices are enabled.
bool CPublicClientController::IsSupportDecodeDevice() const
{
    return m_decodeManager != nullptr && IsCategoryEnabled(orka6300::Device::DecodeDevice);
}

bool CPublicClientController::IsSupportCascadeDevice() const
{
    return m_cascadingManager != nullptr && IsCategoryEnabled(orka6300::Device::CascadingServer);
}

// Rests on the setting alone, as does the stream media server below, so the answer does not depend
// on InitAlarmListener.
bool CPublicClientController::IsSupportStorageServer() const
{
    return IsCategoryEnabled(orka6300::Device::StorageServer);
}

bool CPublicClientController::IsSupportStreamMediaServer() const
{
    return IsCategoryEnabled(orka6300::Device::StreamMediaServer);
}

// The categories come in the fixed order of the tests here, whatever order the setting has.
void CPublicClientController::GetSupportDeviceTypeList(std::vector<int>& categories) const
{
    categories.clear();
    if (IsSupportEncodeDevice())
        categories.push_back(orka6300::Device::EncodeDevice);
    if (IsSupportDecodeDevice())
        categories.push_back(orka6300::Device::DecodeDevice);
    if (IsSupportStorageServer())
        categories.push_back(orka6300::Device::StorageServer);
    if (IsSupportStreamMediaServer())
        categories.push_back(orka6300::Device::StreamMediaServer);
    if (IsSupportCascadeDevice())
        categories.push_back(orka6300::Device::CascadingServer);
}

// Changes one category in the stored list. A category outside the range, or one already in the
// wanted state, returns a default result without a write or a signal.
orka6300::StoreResult CPublicClientController::SetEnableDeviceMgr(int category, bool enable)
{
    if (category < orka6300::Device::DecodeDevice || category > orka6300::Device::CascadingServer ||
        IsCategoryEnabled(category) == enable)
        return orka6300::StoreResult();
    CClientConfigManager& config = CClientConfigManager::Instance();
    QStringList enabled =
        config.GetClientConfig(CClientConfigManager::EnabledDeviceTypes).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // No duplicate can arise from appending, because the check above already showed that the
    // category is not in the list.
    if (enable)
        enabled.append(QString::number(category));
    else
        enabled.removeAll(QString::number(category));
    // The entries are sorted as text, so 10 would come before 2. Nothing here depends on the
    // order; it only gives the same set the same stored text.
    std::sort(enabled.begin(), enabled.end());
    const orka6300::StoreResult stored =
        config.SaveClientConfig(CClientConfigManager::EnabledDeviceTypes, enabled.join(QLatin1Char(',')));
    // The operator is told here, so the caller need not show the returned refusal again. No signal
    // goes out, because the change was not stored.
    if (!stored) {
        ShowInformation(UiDataController::StoreAnswerText(tr("The device types could not be saved:"),
                                                          config.GetConfigPath().toStdString(), stored,
                                                          tr("choose them again")),
                        nullptr, true);
        return stored;
    }
    emit SignalSupportDeviceTypeUpdated();
    return stored;
}

// Logs

bool CPublicClientController::CurrentUser(int& id, std::string& name) const
{
    // Both outputs are reset first, so a return without a user configuration leaves -1 and an
    // empty name instead of old contents.
    id = -1;
    name.clear();
    if (m_systemManager == nullptr)
        return false;
    orka6300::IUserConfig* users = m_systemManager->GetUserConfig();
    int role = -1;
    return users != nullptr && users->GetCurrentUserInfo(id, name, role);
}

// For events that happen now. Where the moment is known from elsewhere, as with recordings,
// InsertOperationLogAt takes the time.
void CPublicClientController::InsertOperationLog(int logType, const std::string& deviceName, int deviceCategory,
                                                 const std::string& groupName, const std::string& elementName,
                                                 int elementType, int elementID)
{
    InsertOperationLogAt(Base::TimeUtil::Now(), logType, deviceName, deviceCategory, groupName, elementName,
                         elementType, elementID);
}

void CPublicClientController::InsertOperationLogAt(std::int64_t time, int logType, const std::string& deviceName,
                                                   int deviceCategory, const std::string& groupName,
                                                   const std::string& elementName, int elementType, int elementID)
{
    // Without a local log nothing is written and nothing is reported, so callers may log before
    // InitController or after UninitController.
    orka6300::ILogcalLog* log = m_localDataManager == nullptr ? nullptr : m_localDataManager->GetLocalLog();
    if (log == nullptr)
        return;
    int userID = -1;
    std::string userName;
    // The answer is left unchecked on purpose of the row: it is written even when nobody is logged
    // in.
    CurrentUser(userID, userName);
    // Refused only while the store does not run (before its start, or once its stop began).
    if (!log->InsertOperationLog(COperationLogRecord(-1, logType, time, deviceName, deviceCategory, groupName,
                                                     elementName, elementType, elementID, userName, userID, -1, -1)))
        ORKA_LOG_WARN("UiDataController", "Operation log row %d is not stored: the local log is not running", logType);
}

// A group has no device, so those fields are empty and -1. Its name fills both the group and the
// element column.
void CPublicClientController::WriteGroupManageLog(int logType, const std::string& groupName)
{
    InsertOperationLog(logType, std::string(), -1, groupName, groupName, LogGroup, -1);
}

// The names are copied into the row from the record, so the caller needs a filled record and not
// just an ID. The live view, playback and configuration logs for cameras all go through here.
void CPublicClientController::WriteEncodeCameraManageLog(int logType, const orka6300::CameraStruct& camera)
{
    InsertOperationLog(logType, camera.deviceName, camera.deviceCategory, camera.group.groupName, camera.cameraName,
                       LogCamera, camera.cameraID);
}

// The ID stored is the client's entity ID, not the absolute input number of the device.
void CPublicClientController::WriteAlarmInputManageLog(int logType, const orka6300::AlarmInputStruct& alarmInput)
{
    InsertOperationLog(logType, alarmInput.deviceName, alarmInput.deviceCategory, alarmInput.group.groupName,
                       alarmInput.name, LogAlarmInput, alarmInput.alarmInputID);
}

// Like the camera and alarm input rows, with the element type telling the reader of the log which
// kind of ID this is.
void CPublicClientController::WriteDecodeOutputManageLog(int logType, const orka6300::DecodeOutputStruct& decodeOutput)
{
    InsertOperationLog(logType, decodeOutput.deviceName, decodeOutput.deviceCategory, decodeOutput.group.groupName,
                       decodeOutput.name, LogDecodeOutput, decodeOutput.decodeOutputID);
}

void CPublicClientController::WriteLiveViewLog(int logType, const orka6300::CameraStruct& camera)
{
    WriteEncodeCameraManageLog(logType, camera);
}

void CPublicClientController::WritePlaybackLog(int logType, const orka6300::CameraStruct& camera)
{
    WriteEncodeCameraManageLog(logType, camera);
}

void CPublicClientController::WriteRecordConfigLog(const orka6300::CameraStruct& camera)
{
    const int recordParamConfig = 601;
    WriteEncodeCameraManageLog(recordParamConfig, camera);
}

void CPublicClientController::WriteCameraEventConfigLog(const orka6300::CameraStruct& camera)
{
    // The same log type serves cameras, alarm inputs and servers. Their rows differ by element
    // type, so the number must stay equal in all three methods.
    const int eventParamConfig = 610;
    WriteEncodeCameraManageLog(eventParamConfig, camera);
}

void CPublicClientController::WriteAlarmInputEventConfigLog(const orka6300::AlarmInputStruct& alarmInput)
{
    const int eventParamConfig = 610;
    WriteAlarmInputManageLog(eventParamConfig, alarmInput);
}

// Unlike WriteGroupManageLog, this one also stores the group's ID.
void CPublicClientController::WriteGroupCycleLog(int logType, const std::string& groupName, int groupID)
{
    InsertOperationLog(logType, std::string(), -1, groupName, groupName, LogGroup, groupID);
}

namespace {

// The log types at which a video file is complete; WriteVideoLog lists a file only for these two.
enum IndexedLogType
{
    RecordingStoppedLog = 206,
    ClipSavedLog = 808,
};

// The file's size in kilobytes, rounded up; 0 when it cannot be read.
int FileSizeKB(const QString& path)
{
    // Sizes of 1 and 1024 bytes both give 1, and 1025 gives 2. A directory or a missing path gives
    // 0.
    const QFileInfo info(path);
    return info.isFile() ? static_cast<int>((info.size() + 1023) / 1024) : 0;
}

// Saves callers the test for a missing manager, but they must still test the result for null.
orka6300::ILocalFile* LocalFiles(orka6300::ILocalDataManager* manager)
{
    return manager == nullptr ? nullptr : manager->GetLocalFile();
}

} // namespace

// The result speaks only of the file index. A log row that was not stored shows up in the
// program's log and not in this answer.
orka6300::StoreResult CPublicClientController::WriteSnapshotLog(int logType, const orka6300::CameraStruct& camera,
                                                                const std::string& path)
{
    // The row is written first and in any case, even when there is no path or no file index.
    WriteEncodeCameraManageLog(logType, camera);
    orka6300::ILocalFile* files = LocalFiles(m_localDataManager);
    if (files == nullptr || path.empty())
        return orka6300::StoreResult();
    // Paths arrive as local 8-bit text and are decoded for the file queries, while the index gets
    // the original bytes. The file must be complete on disk by now, as its size is read here.
    const QString file = QString::fromLocal8Bit(path.c_str());
    return files->AddPictureFile(camera.cameraID, QFileInfo(file).fileName().toLocal8Bit().toStdString(), path,
                                 Base::TimeUtil::Now(), FileSizeKB(file));
}

// Writes the log row and then, for a finished file, its index entry. The result concerns the index
// only.
orka6300::StoreResult CPublicClientController::WriteVideoLog(int logType, std::int64_t time,
                                                             const orka6300::CameraStruct& camera,
                                                             const std::string& filePath,
                                                             const std::string& picturePath, std::int64_t begin,
                                                             std::int64_t end)
{
    // The row carries the caller's time, and it is written for every log type, including those
    // that list no file.
    WriteVideoStartLog(logType, time, camera);
    orka6300::ILocalFile* files = LocalFiles(m_localDataManager);
    if (files == nullptr || filePath.empty() || (logType != RecordingStoppedLog && logType != ClipSavedLog))
        return orka6300::StoreResult();
    const QString file = QString::fromLocal8Bit(filePath.c_str());
    const QFileInfo info(file);
    const std::string name = info.fileName().toLocal8Bit().toStdString();
    std::string picture = picturePath;
    // Without a picture path, one beside the video is assumed: rec/a.b.mp4 gives rec/a.b.jpg,
    // since only the last suffix is cut off. Whether that picture exists is not checked.
    if (picture.empty())
        picture = (info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".jpg"))
                      .toLocal8Bit()
                      .toStdString();
    const int size = FileSizeKB(file);
    orka6300::VideoFileInfo known;
    // A path already listed for this camera is updated, which avoids a second entry for one file.
    // A path listed for another camera does not count and is added.
    if (files->GetVideoFileByPath(known, filePath) && known.CameraID == camera.cameraID)
        return files->UpdateVideoFile(name, filePath, picture, time, begin, end, size, camera.cameraID);
    // Here the camera ID comes first, while the update takes it last. Both calls are full of
    // numbers, so a mix-up would not be noticed by the compiler.
    return files->AddVideoFile(camera.cameraID, name, filePath, picture, time, begin, end, size);
}

// Stores the given time instead of the present one. WriteVideoLog uses it for its own row too, so
// it is not limited to starts.
void CPublicClientController::WriteVideoStartLog(int logType, std::int64_t time, const orka6300::CameraStruct& camera)
{
    InsertOperationLogAt(time, logType, camera.deviceName, camera.deviceCategory, camera.group.groupName,
                         camera.cameraName, LogCamera, camera.cameraID);
}

// Only builds the text; showing it is up to the caller. The failure is wrapped in a refused result
// because the shared text function takes results.
QString CPublicClientController::FileIndexFailureText(const std::string& path, const orka6300::StoreFailure& refusal)
{
    return UiDataController::StoreAnswerText(
        tr("%1 is saved but not listed in the local files: the index cannot be written:")
            .arg(QString::fromLocal8Bit(path.c_str())),
        "Local", orka6300::StoreResult::Refused(refusal), tr("try again"));
}

// Null before InitController and after UninitController.
orka6300::ILocalFile* CPublicClientController::GetLocalFile() const { return LocalFiles(m_localDataManager); }

// For events tied to no device, group or element, so only the type, the time and the user are
// recorded.
void CPublicClientController::WriteOtherLog(int logType)
{
    InsertOperationLog(logType, std::string(), -1, std::string(), std::string(), -1, -1);
}

// The nickname goes into the device name column; servers are not elements of a group, so the
// element fields stay empty.
void CPublicClientController::WriteStorageServerManageLog(int logType, const std::string& nickName)
{
    InsertOperationLog(logType, nickName, orka6300::Device::StorageServer, std::string(), std::string(), -1, -1);
}

void CPublicClientController::WriteStreamMediaServerManageLog(int logType, const std::string& nickName)
{
    InsertOperationLog(logType, nickName, orka6300::Device::StreamMediaServer, std::string(), std::string(), -1, -1);
}

// The name given is the account being managed. The user who did it is added separately by
// InsertOperationLogAt.
void CPublicClientController::WriteUserManageLog(int logType, const std::string& userName)
{
    InsertOperationLog(logType, std::string(), -1, std::string(), userName, LogUser, -1);
}

// Takes any category, so it suits servers and devices that have no method of their own.
void CPublicClientController::WriteServerOperLog(int logType, const std::string& deviceName, int category)
{
    InsertOperationLog(logType, deviceName, category, std::string(), std::string(), -1, -1);
}

void CPublicClientController::WriteServerExceptionEventConfigLog(const std::string& deviceName, int category)
{
    const int eventParamConfig = 610;
    WriteServerOperLog(eventParamConfig, deviceName, category);
}

// System rows go to their own table call and carry no device or element, but they do record who
// was logged in, with the same fallback as the operation rows.
void CPublicClientController::WriteSystemLog(int logType)
{
    orka6300::ILogcalLog* log = m_localDataManager == nullptr ? nullptr : m_localDataManager->GetLocalLog();
    if (log == nullptr)
        return;
    int userID = -1;
    std::string userName;
    CurrentUser(userID, userName);
    if (!log->InsertSystemLog(CSystemLogRecord(-1, logType, Base::TimeUtil::Now(), userName, userID)))
        ORKA_LOG_WARN("UiDataController", "System log row %d is not stored: the local log is not running", logType);
}

// Remote configuration

bool CPublicClientController::ShowRemoteConfig(int deviceID, int category, QWidget* parent)
{
    // False means that nothing was opened, either because the device is unknown or because no
    // configuration component is set. No message is shown here.
    orka6300::IAbstractDevice* device = GetIDeviceByID(deviceID, category);
    if (device == nullptr || m_remoteConfig == nullptr)
        return false;
    m_remoteConfig->ShowRemoteConfig(device, m_language, parent);
    return true;
}

// Voice talk

void CPublicClientController::RegisterVoiceTalk(const VoiceTalk& talk)
{
    {
        // The lock ends before the signal goes out. Receivers may ask IsVoiceTalk at once, and the
        // mutex cannot be taken twice by one thread.
        std::lock_guard<std::mutex> lock(m_talkMutex);
        m_talks.push_back(talk);
    }
    // On the controller's own thread the receivers run before this returns; from another thread
    // the call is queued.
    QMetaObject::invokeMethod(this, "SignalCameraVoiceTalkStateChanged", Qt::AutoConnection, Q_ARG(int, talk.cameraID),
                              Q_ARG(bool, true));
}

bool CPublicClientController::IsVoiceTalk() const
{
    // A broken connection can end talks from the SDK's thread, so even a short read needs the
    // lock.
    std::lock_guard<std::mutex> lock(m_talkMutex);
    return !m_talks.empty();
}

bool CPublicClientController::IsCameraVoiceTalk(int cameraID) const
{
    std::lock_guard<std::mutex> lock(m_talkMutex);
    return std::any_of(m_talks.begin(), m_talks.end(),
                       [cameraID](const VoiceTalk& t) { return t.cameraID == cameraID; });
}

// The one place where talks end: it takes the matching ones off the list, stops them and reports
// each. Returns how many there were. The match function runs under the lock and must not call back
// into the talk methods.
int CPublicClientController::StopTalks(const std::function<bool(const VoiceTalk&)>& match)
{
    std::vector<VoiceTalk> stopped;
    {
        std::lock_guard<std::mutex> lock(m_talkMutex);
        // Moves the talks to keep to the front in their old order. With cameras 5, 7 and 9 and a
        // match on 7, the list becomes 5, 9 and then 7, and the split points at 7.
        auto split =
            std::stable_partition(m_talks.begin(), m_talks.end(), [&match](const VoiceTalk& t) { return !match(t); });
        stopped.assign(split, m_talks.end());
        // Taken off while still locked, so two threads stopping at the same time can never both
        // stop one talk.
        m_talks.erase(split, m_talks.end());
    }
    // Stopping happens outside the lock, because it calls into the SDK, which may take time while
    // other threads ask about the talks.
    for (VoiceTalk& talk : stopped) {
        // A talk may be registered without a stop function, and calling an empty one would throw.
        if (talk.stop)
            talk.stop();
        // Queued in every case, because this may run on the SDK's thread and receivers must run on
        // the controller's.
        QMetaObject::invokeMethod(this, "SignalCameraVoiceTalkStateChanged", Qt::QueuedConnection,
                                  Q_ARG(int, talk.cameraID), Q_ARG(bool, false));
    }
    return static_cast<int>(stopped.size());
}

// True only when a talk was really running for the camera; null and a camera without a talk give
// false.
bool CPublicClientController::StopVoiceTalk(orka6300::ICamera* camera)
{
    if (camera == nullptr)
        return false;
    const int cameraID = camera->GetID();
    return StopTalks([cameraID](const VoiceTalk& t) { return t.cameraID == cameraID; }) > 0;
}

// Goes by the login and not by the camera, so all talks over a broken connection end together.
// With stop false it does nothing.
void CPublicClientController::StopVoiceTalkByUserID(int loginID, bool stop)
{
    if (stop)
        StopTalks([loginID](const VoiceTalk& t) { return t.loginID == loginID; });
}

bool CPublicClientController::StartVoiceTalk(orka6300::ICamera* camera, QWidget* parent)
{
    if (camera == nullptr || camera->GetID() == -1)
        return false;
    const int cameraID = camera->GetID();
    // One talk at a time: the operator has one microphone.
    StopTalks([cameraID](const VoiceTalk& t) { return t.cameraID != cameraID; });
    // A talk already running with this camera was spared above and counts as success, so pressing
    // start twice opens no second one.
    if (IsCameraVoiceTalk(cameraID))
        return true;
    const int loginID = camera->GetLoginID();
    // The device's sound is not played here: no sound output serves a talk yet.
    const int handle = VEX_StartVoiceTalk(
        loginID, 1, [](char*, unsigned int, uint8_t, void*) {}, nullptr);
    // The error code is read directly after the failed call, before another SDK call can replace
    // it. Talks with other cameras have already been stopped by then and are not resumed.
    if (handle < 0) {
        const QString error = GetErrorInfoByCode(1, static_cast<int>(VEX_GetLastError()));
        ShowInformation(
            LastErrorText(error, QString::fromLocal8Bit(camera->GetName().c_str()), tr("Start voice talk failed.")),
            parent, true);
        return false;
    }
    // Registered only after the start succeeded. The handle is stored inside the stop function, so
    // StopTalks can end the talk without knowing about handles.
    RegisterVoiceTalk({cameraID, loginID, [handle] { VEX_StopVoiceTalk(handle); }});
    return true;
}

// Without a system configuration the toolbar is shown.
bool CPublicClientController::IsShowPlayWindowToolbar() const
{
    orka6300::ISystemConfig* config = m_systemManager == nullptr ? nullptr : m_systemManager->GetSystemConfig();
    return config == nullptr || config->GetEnableToolBar();
}

// A null camera is simply not a zero channel, so callers need not test first.
bool CPublicClientController::IsZeroChannel(orka6300::ICamera* camera) const
{
    return camera != nullptr && camera->GetChannelType() == orka6300::ZeroChannel;
}

// Incomplete counts as empty: a missing configuration, server address or receiver each gives true.
bool CPublicClientController::CheckEmailConfigEmpty() const
{
    orka6300::IEmailConfig* email = m_systemManager == nullptr ? nullptr : m_systemManager->GetEmailConfig();
    return email == nullptr || email->GetSMTPAddr().empty() || email->GetEmailTo().empty();
}

// The controller opens no window itself; whoever is connected to the signal does.
void CPublicClientController::ShowEMailConfigWindow() { emit SignalShowEmailConfig(); }

// An empty path is never looked up. On false the picture must not be relied on.
bool CPublicClientController::FindPictureFileByPath(orka6300::PictureFileStruct& picture, const std::string& path) const
{
    orka6300::ILocalFile* files = LocalFiles(m_localDataManager);
    return files != nullptr && !path.empty() && files->GetPictureFileByPath(picture, path);
}

// An empty text means that no configuration is there, so callers should test it before building a
// file name.
QString CPublicClientController::GetPictureSavedPath() const
{
    orka6300::ISystemConfig* config = m_systemManager == nullptr ? nullptr : m_systemManager->GetSystemConfig();
    return config == nullptr ? QString() : QString::fromStdString(config->GetPictureSavedPath());
}
