#pragma once

// The system options' page logic without widgets: what each page shows of the
// stored settings, whether the controls differ from them, and what a save
// stores; the save notice; the folder decisions; the e-mail checks and the
// receivers' join and split; the test mail's inputs.

#include <QString>
#include <QStringList>
#include <QVector>

#include "logical/Common/SystemDBStruct.h"

namespace Orka6300 {
namespace SysOpt {

// ---- General --------------------------------------------------------------

// The entries of the combo boxes, by index.
const QVector<int>& LogRetentionDays();       // 7, 15, 30
const QVector<int>& InstantPlaybackSeconds(); // 180, 300, 600
// The entry holding the value; -1 when none does.
int EntryOfValue(const QVector<int>& values, int value);

// The level button stands for the network performance reversed: button i is value 2 - i.
int NetworkButtonOfValue(int value);  // -1 out of range
int NetworkValueOfButton(int button); // -1 out of range
// The device SDK's connection time-out for a network performance value.
int ConnectTimeMsOfNetwork(int value);

// What the General page's controls hold.
struct GeneralControls
{
    int logRetentionEntry = -1;
    int displayScale = 0;
    int instantPlaybackEntry = -1;
    int comJoystick = 0;
    int networkButton = -1;
    int playPerformance = 0;
    bool toolBar = false;
    bool autoLogin = false;
    bool playbackPriority = false;
    bool resumePreview = false;
    bool autoChangeStreamType = false;
    bool autoSyncTime = false;
    QString syncTime; // "HH:mm:ss"
};

GeneralControls GeneralFromSettings(const orka6300::SystemParamStruct& stored);
bool IsGeneralModified(const orka6300::SystemParamStruct& stored, const GeneralControls& controls);

struct GeneralSave
{
    orka6300::SystemParamStruct settings;
    bool networkChanged = false;
    bool playChanged = false;
};
// The settings after a save. A retention or instant playback value that
// matches no entry stays as stored; the time is kept while synchronisation is off.
GeneralSave SaveGeneral(const orka6300::SystemParamStruct& stored, const GeneralControls& controls);

// ---- Save notice ----------------------------------------------------------

// "Save successful." with the sentences of the flags set.
QString SaveNoticeText(bool videoPathChanged, bool playPerformanceChanged, bool networkPerformanceChanged);
QString VideoPathRestartText();

// ---- File -----------------------------------------------------------------

enum class FolderStep
{
    Unchanged, // same as stored: nothing to do
    Store,     // changed, with enough space: store at once
    Short,     // changed, short of space: the operator decides
};

FolderStep DecideFolder(const QString& stored, const QString& chosen, bool spaceEnough);

// The question for the folders short of space; empty when none is.
QString FolderQuestion(bool videoShort, bool pictureShort);

struct FileOutcome
{
    int status = 1;
    bool storeVideo = false;   // store the recordings folder now
    bool storePicture = false; // store the pictures folder now
    bool reloadVideo = false;  // put the stored folder back into its box
    bool reloadPicture = false;
};
// After the question (when one was asked): yes stores the short folders; no
// puts them back. A recordings folder stored before the answer keeps status 1.
FileOutcome ResolveFolders(FolderStep video, FolderStep picture, bool answeredYes);

// ---- E-mail ---------------------------------------------------------------

struct EmailControls
{
    bool serverAuth = false;
    QString server;
    QString port;
    QString userName;
    QString password; // empty: the stored password stays
    QString from;
    QString to1;
    QString to2;
    QString to3;
    bool ssl = false;
};

// The first three receivers of the stored text (missing ones empty).
QStringList SplitEmailTo(const QString& emailTo);
QString JoinEmailTo(const QString& to1, const QString& to2, const QString& to3);

// The stored settings in the fields; the password field starts empty.
EmailControls EmailFromSettings(const orka6300::EmailParamStruct& stored);
bool IsEmailModified(const orka6300::EmailParamStruct& stored, const EmailControls& controls);
// The settings a save stores. An empty password field keeps the stored
// password while server, port and account stay; it is dropped when one changes.
orka6300::EmailParamStruct SaveEmail(const orka6300::EmailParamStruct& stored, const EmailControls& controls);

enum class EmailField
{
    None,
    Server,
    Port,
    UserName,
    Password,
    From,
    To1,
    To2,
    To3,
};
struct EmailCheck
{
    EmailField field = EmailField::None;
    QString message;
};
// The first check that fails, or EmailField::None.
EmailCheck ValidateEmail(const EmailControls& controls);
// The port as a number; 0 when it is not one from 1 to 65535.
int PortOfText(const QString& text);
QString PortMessage();

// ---- Test mail ------------------------------------------------------------

struct TestMail
{
    QByteArray userName; // the sender's first and second text: empty without authentication
    QByteArray from;
    QList<QByteArray> receivers; // trimmed, empty ones skipped
    QByteArray password;
    QByteArray server;
    int port = 0;
    bool ssl = false;
    bool authenticate = false;
    // A text longer than its 63-byte field: the mail cannot be built.
    bool fieldTooLong = false;
};
// The fields as they stand. An empty password field uses the stored
// password, but only towards the server, port and account it was stored for.
TestMail BuildTestMail(const EmailControls& controls, const orka6300::EmailParamStruct& stored);
// Whether the fields still name the server, port and account the password was stored for.
bool SameAccount(const EmailControls& controls, const orka6300::EmailParamStruct& stored);

} // namespace SysOpt
} // namespace Orka6300
