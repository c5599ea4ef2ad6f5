#pragma once

// The user interface's one door to the logic layer: the shared device and
// server models, look-ups of cameras, alarm inputs and devices, the current
// user's rights, the operation and system logs, error texts, voice talk
// state and the client alarm events. One object, made by the application
// with the application as parent (CreateInstance, which Instance then
// answers); used on the GUI thread unless said otherwise.

#include <cstdint>
#include <map>
#include <memory>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "UiDataController/ClientAlarmEvent.h"
#include "UiDataController/KeyHolds.h"
#include "logical/Common/ElementStruct.h"
#include "logical/Common/LocalDBStruct.h"
#include "logical/Common/StoreResult.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Remote/SDKException.h"

class QEvent;
class QWindow;
class QWidget;

namespace orka6300 {
class ISystemManager;
class ILocalDataManager;
class ILocalFile;
class IAlarmCenter;
class IGroupManager;
class ISMSManager;
class IStorageServerManager;
class IAbstractEncodeDeviceManager;
class IAbstractDecodeDeviceManager;
class IAbstractCascadingServerManager;
class IAbstractDevice;
class ICamera;
class IAlarmInput;
} // namespace orka6300

namespace UiDataController {

// What a rights check does when the right is missing.
enum ShowNoPrivilegeWay
{
    NoPrivilegeSilent = 0,
    NoPrivilegeShowMessage = 1,
};

class CIEncodeDeviceMgrModel;
class CIDecodeDeviceMgrModel;
class CICascadeServerManagerModel;
class CIStorageServerManagerModel;
class CISMSManagerModel;
class CIGroupManagerModel;
class CClientAlarmListener;
class CCurrentUserWatch;

// Shows the remote configuration of a device; the widget layer installs one.
class IRemoteConfigPresenter
{
public:
    virtual void ShowRemoteConfig(orka6300::IAbstractDevice* device, int language, QWidget* parent) = 0;
    // Closes every remote configuration window still open.
    virtual void CloseAll() = 0;

protected:
    ~IRemoteConfigPresenter() = default;
};

// Performs the live view and PTZ functions of the PC keyboard map (the
// function codes of the key map); the main view installs one.
class IKeyFunctionPerformer
{
public:
    // pressed: the key went down (true) or its hold ended (false: the key, or
    // Control, released, or the focus gone). A release comes only for a press
    // the performer took, once however long the key was held. True when the
    // function was taken, which consumes the key.
    virtual bool PerformKeyFunction(int function, bool pressed) = 0;

protected:
    ~IKeyFunctionPerformer() = default;
};

// The PC keyboard key index (0 to 20) of a key pressed with Control (and no
// other modifier but the keypad's); -1 for any other key.
int PcKeyboardKeyIndex(int key, Qt::KeyboardModifiers modifiers);

} // namespace UiDataController

class CPublicClientController : public QObject,
                                public OrkaGUIToolkit::CObjectSingleton<CPublicClientController>,
                                public orka6300::IVoiceTalkStopper
{
    Q_OBJECT

public:
    explicit CPublicClientController(QObject* parent = nullptr);
    ~CPublicClientController() override;

    // Start-up and shut-down, in this order.
    void InitController(orka6300::ISystemManager* systemManager, orka6300::ILocalDataManager* localDataManager,
                        orka6300::IAlarmCenter* alarmCenter, orka6300::IGroupManager* groupManager);
    // Builds the shared models over the device managers the plug-ins supplied
    // (any may be null) and the server managers.
    void InitAlarmListener(orka6300::IAbstractEncodeDeviceManager* encodeManager,
                           orka6300::IAbstractDecodeDeviceManager* decodeManager,
                           orka6300::IAbstractCascadingServerManager* cascadingManager,
                           orka6300::ISMSManager* smsManager, orka6300::IStorageServerManager* storageManager);
    // From now on every alarm start and stop becomes a SignalClientAlarmEvent.
    void StartListenAlarm();
    // Stops the alarm events and drops the shared models (before the plug-ins unload).
    void UninitAlarmListener();
    void InitRemoteConfig(int language);
    void UninitRemoteConfig();
    void UninitController();

    // The application's key hooks: a key of the PC keyboard map performs its
    // function through the installed performer and is consumed; any other
    // key, and every key typed into a text field, is left alone. A key's
    // press acts once while it is held; its hold ends with the release of the
    // key (whatever the modifiers then), of Control, or with the focus moving
    // to another window or program.
    bool InputPCKeyboardEvent(QEvent* event);
    // Ctrl+Print Screen: the map's function of that key (the snapshot).
    bool InputPCPrintScreen();
    // Null uninstalls; an uninstall of another performer changes nothing.
    // The keys held for the performer replaced are forgotten.
    void SetKeyFunctionPerformer(UiDataController::IKeyFunctionPerformer* performer);
    void RemoveKeyFunctionPerformer(UiDataController::IKeyFunctionPerformer* performer);
    void StartWorkAfterGuide();
    // The group manager of the logic layer; null before InitController.
    orka6300::IGroupManager* GetGroupManager() const { return m_groupManager; }

    // Shared models, or null.
    UiDataController::CIEncodeDeviceMgrModel* GetEncoderMgrModel() const { return m_encodeModel; }
    UiDataController::CIDecodeDeviceMgrModel* GetDecoderMgrModel() const { return m_decodeModel; }
    UiDataController::CICascadeServerManagerModel* GetMatrixMgrModel() const { return m_cascadeModel; }
    UiDataController::CIStorageServerManagerModel* GetStorageServerMgrModel() const { return m_storageModel; }
    UiDataController::CISMSManagerModel* GetStreamMediaServerMgrModel() const { return m_smsModel; }
    // The group model of the encoding devices' cameras, which the user
    // interface's group manager builds and hands in.
    UiDataController::CIGroupManagerModel* GetEncodeGroupMgrModel() const { return m_encodeGroupModel; }
    void SetEncodeGroupMgrModel(UiDataController::CIGroupManagerModel* model) { m_encodeGroupModel = model; }

    // Look-ups, null when there is no such object. The objects stay owned
    // here and live until UninitController. Categories 5 and 6 find the
    // sub-system boards of the cascading servers by their element ID.
    orka6300::IAbstractDevice* GetIDeviceByID(int deviceID, int category);
    orka6300::ICamera* GetICameraByID(int cameraID);
    orka6300::IAlarmInput* GetIAlarmInputByID(int alarmInputID);

    // Somebody is logged in.
    bool HasCurrentUser() const;
    // Rights of the user logged in now. Way 1 tells the operator of a missing right.
    bool CheckOtherOperRight(int permissionType, QWidget* parent, int way);
    bool CheckCameraOperRight(int permissionType, int cameraID, const std::string& cameraName, QWidget* parent,
                              int way);
    bool CheckServerOperRight(int permissionType, const std::string& pid, int deviceID, int category,
                              const std::string& deviceName, QWidget* parent, int way);

    // Device types the client works with. The encoding devices come with
    // their plug-in; the others are enabled by the operator, kept in the
    // client configuration.
    bool IsSupportEncodeDevice() const;
    bool IsSupportDecodeDevice() const;
    bool IsSupportCascadeDevice() const;
    bool IsSupportStorageServer() const;
    bool IsSupportStreamMediaServer() const;
    // The supported device categories, ascending.
    void GetSupportDeviceTypeList(std::vector<int>& categories) const;
    // Saves the category's management on or off in the client configuration;
    // refused (told to the operator), it stays as it was.
    [[nodiscard]] orka6300::StoreResult SetEnableDeviceMgr(int category, bool enable);

    // One log row each, for the user logged in now. The element records'
    // login data are not written.
    void WriteGroupManageLog(int logType, const std::string& groupName);
    void WriteEncodeCameraManageLog(int logType, const orka6300::CameraStruct& camera);
    void WriteAlarmInputManageLog(int logType, const orka6300::AlarmInputStruct& alarmInput);
    void WriteDecodeOutputManageLog(int logType, const orka6300::DecodeOutputStruct& decodeOutput);
    void WriteLiveViewLog(int logType, const orka6300::CameraStruct& camera);
    void WritePlaybackLog(int logType, const orka6300::CameraStruct& camera);
    // A camera's record schedule written ("Record Param config").
    void WriteRecordConfigLog(const orka6300::CameraStruct& camera);
    // A camera's event settings written ("Event Param config").
    void WriteCameraEventConfigLog(const orka6300::CameraStruct& camera);
    // An alarm input's event settings written ("Event Param config").
    void WriteAlarmInputEventConfigLog(const orka6300::AlarmInputStruct& alarmInput);
    // A cycle preview's start, pause, resume or stop, for the group it shows.
    void WriteGroupCycleLog(int logType, const std::string& groupName, int groupID);
    // The log row, and the picture at `path` in the picture index (its
    // size read from the file, taken now). Refused, with the index's own
    // error, when the index refused the picture: it is on disk but not listed
    // (tell FileIndexFailureText with that error).
    [[nodiscard]] orka6300::StoreResult WriteSnapshotLog(int logType, const orka6300::CameraStruct& camera,
                                                         const std::string& path);
    // The log row, at `time` (a recording's start row is written when it
    // stops, with the second it started); a finished recording (206) or a saved clip (808) also
    // enters the clip index: `filePath` with its size, `picturePath` or
    // else the ".jpg" beside it, `time` as its occur time, begin and end.
    // A path already in the index is updated, not added twice. Refused, as
    // for a picture, when the index refused the clip.
    [[nodiscard]] orka6300::StoreResult WriteVideoLog(int logType, std::int64_t time,
                                                      const orka6300::CameraStruct& camera, const std::string& filePath,
                                                      const std::string& picturePath, std::int64_t begin,
                                                      std::int64_t end);
    // The log row alone of a recording's or clip's start, at `time`.
    void WriteVideoStartLog(int logType, std::int64_t time, const orka6300::CameraStruct& camera);
    // What the operator is told of a picture or clip at `path` the index
    // refused with refusal (the write's own error), with the cause and what to do.
    static QString FileIndexFailureText(const std::string& path, const orka6300::StoreFailure& refusal);
    void WriteOtherLog(int logType);
    // The index of the clips and pictures the client saved; null before start-up.
    orka6300::ILocalFile* GetLocalFile() const;
    // A storage server (log types 4 added, 5 modified, 6 deleted) or a stream
    // media server (8, 9, 10), by its nick name.
    void WriteStorageServerManageLog(int logType, const std::string& nickName);
    void WriteStreamMediaServerManageLog(int logType, const std::string& nickName);
    // A user added, removed or changed: the user's name is the row's object.
    void WriteUserManageLog(int logType, const std::string& userName);
    void WriteSystemLog(int logType);
    // An operation on a device (a broadcast, arming, disarming), by its name and category.
    void WriteServerOperLog(int logType, const std::string& deviceName, int category);
    // A device's exception event settings written ("Event Param config"), by its name and category.
    void WriteServerExceptionEventConfigLog(const std::string& deviceName, int category);

    // The picture folder of the system settings; empty before InitController.
    QString GetPictureSavedPath() const;
    // The picture index row of the picture at that path; false when it is not indexed.
    bool FindPictureFileByPath(orka6300::PictureFileStruct& picture, const std::string& path) const;

    // True when no e-mail can be sent: no SMTP server or no receiver set.
    bool CheckEmailConfigEmpty() const;
    // Asks for the e-mail settings (SignalShowEmailConfig; the frame opens them).
    void ShowEMailConfigWindow();

    // A zero channel: the mosaic of a device's channels (main stream only).
    bool IsZeroChannel(orka6300::ICamera* camera) const;
    // The system option that play windows show their tool bar on hover
    // (on when there is no system configuration).
    bool IsShowPlayWindowToolbar() const;

    // The operator's words for a manager write's answer: its code's text, or
    // the refusal of the store that gave it with its cause (StoreAnswerText);
    // empty for a write made.
    static QString AnswerText(const orka6300::WriteAnswer& answer);
    // The text of the calling thread's last error, and of any error pair.
    QString GetErrorInfo() const;
    static QString GetErrorInfoByCode(int kind, int code);
    // Why a device login failed: source 1 for a device SDK code, 0 for the client's own.
    static QString GetErrorInfoForOffLineByCode(int source, int code);

    // Opens the remote configuration of the device (through the widget layer).
    bool ShowRemoteConfig(int deviceID, int category, QWidget* parent);
    void SetRemoteConfigPresenter(UiDataController::IRemoteConfigPresenter* presenter) { m_remoteConfig = presenter; }
    int GetRemoteConfigLanguage() const { return m_language; }

    // Voice talk. A talk is registered by whoever starts it, with the way to
    // stop it; any thread.
    struct VoiceTalk
    {
        int cameraID = -1;
        int loginID = -1;
        std::function<void()> stop;
    };
    void RegisterVoiceTalk(const VoiceTalk& talk);
    // Starts a voice talk with the camera's device (its first talk channel)
    // and registers it; a talk already running with another camera is
    // stopped first. A refusal is shown (parent) and returns false.
    bool StartVoiceTalk(orka6300::ICamera* camera, QWidget* parent);
    bool IsVoiceTalk() const;
    bool IsCameraVoiceTalk(int cameraID) const;
    bool StopVoiceTalk(orka6300::ICamera* camera);
    // IVoiceTalkStopper: on the device SDK's thread when a talk breaks down.
    void StopVoiceTalkByUserID(int loginID, bool stop) override;

signals:
    // Every receiver gets the alarm as a value of its own (a queued
    // connection copies it); nothing is handed over.
    void SignalClientAlarmEvent(const UiDataController::ClientAlarmValues& alarm);
    void SignalSupportDeviceTypeUpdated();
    // An alarm's linked camera to be shown on the TV wall (the TV wall plug-in listens).
    void SignalShowAlarmVideoOnTvWall(int cameraID, int alarmType);
    void SignalShowEmailConfig();
    void SignalCameraVoiceTalkStateChanged(int cameraID, bool on);
    // The logged-in user's rights may have changed (its account was changed or
    // deleted elsewhere): controls a right governs are to be set again.
    void SignalUserRightsChanged();
    // The logged-in user's account was deleted: nobody is logged in any more.
    // Emitted after SignalUserRightsChanged.
    void SignalCurrentUserRemoved();

private:
    friend class UiDataController::CClientAlarmListener;
    friend class UiDataController::CCurrentUserWatch;

    // On the GUI thread, posted by the alarm listener: delivers what it took in.
    Q_INVOKABLE void DrainAlarms();
    // On the GUI thread, posted by the user watch: a user notice (kind of
    // CUserConfigObserver) about the user logged in when it was made.
    Q_INVOKABLE void OnCurrentUserNotice(int kind);

    // On the GUI thread: resolves the entities and emits the event.
    void DeliverAlarm(UiDataController::ClientAlarmValues values);
    void ReadAlarmSource(UiDataController::ClientAlarmValues& values);
    int FindCameraID(const std::string& pid, int channelID);
    int FindAlarmInputID(const std::string& pid, int absAlarmInputID);
    bool HasRight(int permissionType, int iParam, int iParam2, const std::string& sParam) const;
    void Refuse(const QString& text, QWidget* parent, int way) const;
    bool CurrentUser(int& id, std::string& name) const;
    void InsertOperationLog(int logType, const std::string& deviceName, int deviceCategory,
                            const std::string& groupName, const std::string& elementName, int elementType,
                            int elementID);
    void InsertOperationLogAt(std::int64_t time, int logType, const std::string& deviceName, int deviceCategory,
                              const std::string& groupName, const std::string& elementName, int elementType,
                              int elementID);
    // Stops and forgets the matching talks; how many there were.
    int StopTalks(const std::function<bool(const VoiceTalk&)>& match);
    bool IsCategoryEnabled(int category) const;
    orka6300::IAbstractDevice* FindSubsystemBoard(int boardID, int category);

    orka6300::ISystemManager* m_systemManager = nullptr;
    orka6300::ILocalDataManager* m_localDataManager = nullptr;
    orka6300::IAlarmCenter* m_alarmCenter = nullptr;
    orka6300::IGroupManager* m_groupManager = nullptr;
    orka6300::IAbstractEncodeDeviceManager* m_encodeManager = nullptr;
    orka6300::IAbstractDecodeDeviceManager* m_decodeManager = nullptr;
    orka6300::IAbstractCascadingServerManager* m_cascadingManager = nullptr;

    UiDataController::CIEncodeDeviceMgrModel* m_encodeModel = nullptr;
    UiDataController::CIDecodeDeviceMgrModel* m_decodeModel = nullptr;
    UiDataController::CICascadeServerManagerModel* m_cascadeModel = nullptr;
    UiDataController::CIStorageServerManagerModel* m_storageModel = nullptr;
    UiDataController::CISMSManagerModel* m_smsModel = nullptr;
    UiDataController::CIGroupManagerModel* m_encodeGroupModel = nullptr;

    std::unique_ptr<UiDataController::CClientAlarmListener> m_alarmListener;
    std::unique_ptr<UiDataController::CCurrentUserWatch> m_userWatch;
    bool m_listening = false;
    UiDataController::IRemoteConfigPresenter* m_remoteConfig = nullptr;
    UiDataController::IKeyFunctionPerformer* m_keyPerformer = nullptr;
    // The held keys; their ends reach the performer.
    UiDataController::CKeyHolds* m_keyHolds = nullptr;
    // The window (top level) that has the focus.
    QPointer<QWindow> m_focusTopLevel;
    int m_language = 0;

    // Delegates handed out by the look-ups; a replaced one stays until the end.
    std::map<int, orka6300::ICamera*> m_cameras;
    std::map<int, orka6300::IAlarmInput*> m_alarmInputs;
    std::vector<orka6300::ICamera*> m_staleCameras;
    std::vector<orka6300::IAlarmInput*> m_staleAlarmInputs;
    // The sub-system boards handed out, by (category, ID); kept until the models go.
    std::map<std::pair<int, int>, std::unique_ptr<orka6300::IAbstractDevice>> m_subsystemBoards;
    std::vector<std::unique_ptr<orka6300::IAbstractDevice>> m_staleBoards;

    mutable std::mutex m_talkMutex;
    std::vector<VoiceTalk> m_talks;
};
