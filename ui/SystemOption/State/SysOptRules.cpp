/*
 * Decides, without touching a widget, what the option pages show and what a save stores. The
 * functions take stored settings and control values as arguments and hand back new values, so the
 * writing is left to the caller. For the folders the order is DecideFolder per folder,
 * FolderQuestion for those short of space, then ResolveFolders with the answer. For e-mail,
 * SameAccount settles in both SaveEmail and BuildTestMail whether the stored password may stand in
 * for an empty field.
 */
#include "ui/SystemOption/State/SysOptRules.h"

#include <QCoreApplication>
#include <QTime>

#include "OrkaGUIToolkit/Core/TextUtil.h"

namespace Orka6300 {
namespace SysOpt {

namespace {

QString Unicode(const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(QByteArray::fromStdString(text)); }
std::string Bytes(const QString& text) { return OrkaGUIToolkit::ConvertFromUnicode(text).toStdString(); }

// The contexts are named by hand, so a text is found only under the class name it was translated
// for.
QString WidgetText(const char* text) { return QCoreApplication::translate("CSystemOptionWidget", text); }
QString FileText(const char* text) { return QCoreApplication::translate("Orka6300::CSysOptFileSettings", text); }
QString EmailText(const char* text) { return QCoreApplication::translate("Orka6300::CSysOptEmailSettings", text); }

const int kMailFieldBytes = 63;

} // namespace

// ---- General --------------------------------------------------------------

const QVector<int>& LogRetentionDays()
{
    // Static, so the reference handed out stays valid. The order has to match the texts the
    // General page puts into its combo box.
    static const QVector<int> days{7, 15, 30};
    return days;
}

const QVector<int>& InstantPlaybackSeconds()
{
    static const QVector<int> seconds{180, 300, 600};
    return seconds;
}

int EntryOfValue(const QVector<int>& values, int value) { return values.indexOf(value); }

// Both directions are the same reflection around 1: value 0 is button 2, and going there and back
// gives the starting value.
int NetworkButtonOfValue(int value) { return value >= 0 && value <= 2 ? 2 - value : -1; }
int NetworkValueOfButton(int button) { return button >= 0 && button <= 2 ? 2 - button : -1; }

int ConnectTimeMsOfNetwork(int value)
{
    switch (value) {
    case 0:
        return 3000;
    case 1:
        return 15000;
    // Value 2 lands here, and so does a value outside 0 to 2, which then gets the longest wait.
    default:
        return 30000;
    }
}

GeneralControls GeneralFromSettings(const orka6300::SystemParamStruct& stored)
{
    GeneralControls c;
    c.logRetentionEntry = EntryOfValue(LogRetentionDays(), stored.LogRetentionTime);
    // An unknown scale becomes -1, which leaves the combo box without a selection.
    c.displayScale = stored.DisplayScale >= 0 && stored.DisplayScale <= 3 ? stored.DisplayScale : -1;
    c.instantPlaybackEntry = EntryOfValue(InstantPlaybackSeconds(), stored.InstantPlaybackTime);
    c.comJoystick = stored.COMJoystick >= 0 && stored.COMJoystick <= 4 ? stored.COMJoystick : -1;
    c.networkButton = NetworkButtonOfValue(stored.NetworkPerformance);
    // A value out of range shows the first entry.
    c.playPerformance = stored.PlayPerformance >= 0 && stored.PlayPerformance <= 3 ? stored.PlayPerformance : 0;
    c.toolBar = stored.EnableToolBar;
    c.autoLogin = stored.EnableAutoLogin;
    c.playbackPriority = stored.PlaybackPriority == 1;
    c.resumePreview = stored.EnableResumePreview;
    c.autoChangeStreamType = stored.EnableAutoChangeStreamType;
    c.autoSyncTime = stored.EnableAutoSyncTime;
    // An unreadable time turns into 00:00:00, so the page can parse the text again without a check
    // of its own.
    const QTime time = QTime::fromString(Unicode(stored.SyncTime), Qt::TextDate);
    c.syncTime = (time.isValid() ? time : QTime(0, 0)).toString(Qt::TextDate);
    return c;
}

namespace {

// The stored value stays when no entry is selected.
int EntryValue(const QVector<int>& values, int entry, int stored)
{
    // A stored retention of 10 days matches no entry, so the entry is -1 and 10 comes back: no
    // change is seen and the value survives a save.
    return entry >= 0 && entry < values.size() ? values[entry] : stored;
}

} // namespace

// The COM joystick is left out although GeneralControls carries it: CSysOptKeyboardJoystick
// compares and stores that one.
bool IsGeneralModified(const orka6300::SystemParamStruct& s, const GeneralControls& c)
{
    if (EntryValue(LogRetentionDays(), c.logRetentionEntry, s.LogRetentionTime) != s.LogRetentionTime)
        return true;
    if (c.displayScale != s.DisplayScale)
        return true;
    if (EntryValue(InstantPlaybackSeconds(), c.instantPlaybackEntry, s.InstantPlaybackTime) != s.InstantPlaybackTime)
        return true;
    // Without a selected button this is -1, which counts as unchanged.
    const int network = NetworkValueOfButton(c.networkButton);
    if (network != -1 && network != s.NetworkPerformance)
        return true;
    if (c.playPerformance >= 0 && c.playPerformance <= 3 && c.playPerformance != s.PlayPerformance)
        return true;
    if (c.toolBar != s.EnableToolBar || c.autoLogin != s.EnableAutoLogin ||
        (c.playbackPriority ? 1 : 0) != s.PlaybackPriority || c.resumePreview != s.EnableResumePreview ||
        c.autoChangeStreamType != s.EnableAutoChangeStreamType || c.autoSyncTime != s.EnableAutoSyncTime)
        return true;
    // The time matters only while synchronisation is on, the same condition under which
    // SaveGeneral takes it over.
    return c.autoSyncTime && Bytes(c.syncTime) != s.SyncTime;
}

GeneralSave SaveGeneral(const orka6300::SystemParamStruct& stored, const GeneralControls& c)
{
    GeneralSave out;
    orka6300::SystemParamStruct& s = out.settings;
    // Starting from the stored copy keeps the fields this page does not edit, such as the paths,
    // the sound files and the COM joystick.
    s = stored;
    s.LogRetentionTime = EntryValue(LogRetentionDays(), c.logRetentionEntry, stored.LogRetentionTime);
    s.DisplayScale = c.displayScale;
    s.InstantPlaybackTime = EntryValue(InstantPlaybackSeconds(), c.instantPlaybackEntry, stored.InstantPlaybackTime);
    const int network = NetworkValueOfButton(c.networkButton);
    // The flag is raised only for a real change, because the page sets a new connection time-out
    // when it sees it.
    if (network != -1 && network != stored.NetworkPerformance) {
        s.NetworkPerformance = network;
        out.networkChanged = true;
    }
    if (c.playPerformance >= 0 && c.playPerformance <= 3 && c.playPerformance != stored.PlayPerformance) {
        s.PlayPerformance = c.playPerformance;
        out.playChanged = true;
    }
    s.EnableToolBar = c.toolBar;
    s.EnableAutoLogin = c.autoLogin;
    s.PlaybackPriority = c.playbackPriority ? 1 : 0;
    s.EnableResumePreview = c.resumePreview;
    s.EnableAutoChangeStreamType = c.autoChangeStreamType;
    s.EnableAutoSyncTime = c.autoSyncTime;
    if (c.autoSyncTime)
        s.SyncTime = Bytes(c.syncTime);
    return out;
}

// ---- Save notice ----------------------------------------------------------

QString VideoPathRestartText()
{
    return WidgetText("Vedio saving path has changed, it will take effect after restart Orka6300.");
}

QString SaveNoticeText(bool videoPathChanged, bool playPerformanceChanged, bool networkPerformanceChanged)
{
    QString text = WidgetText("Save successful.");
    if (videoPathChanged)
        text += VideoPathRestartText();
    if (playPerformanceChanged)
        text += WidgetText("The play performance modified, please replay the videos.");
    if (networkPerformanceChanged)
        text += WidgetText("The network performance modified, please re-preview.");
    return text;
}

// ---- File -----------------------------------------------------------------

FolderStep DecideFolder(const QString& stored, const QString& chosen, bool spaceEnough)
{
    // Compared in their 8-bit form, letter case included.
    if (Bytes(chosen) == Bytes(stored))
        return FolderStep::Unchanged;
    // Space matters only for a changed folder; an unchanged one on a full disk raises no question.
    return spaceEnough ? FolderStep::Store : FolderStep::Short;
}

QString FolderQuestion(bool videoShort, bool pictureShort)
{
    // The caller takes an empty text as a sign that it need not ask.
    if (!videoShort && !pictureShort)
        return QString();
    // The trailing blanks separate the sentences, and the closing question is added once even when
    // both folders are short.
    QString text;
    if (videoShort)
        text += FileText("Video files directory space is not enough.") + QLatin1Char(' ');
    if (pictureShort)
        text += FileText("Picture files directory space is not enough.") + QLatin1Char(' ');
    return text + FileText("Do you still want to save the path(s)?");
}

FileOutcome ResolveFolders(FolderStep video, FolderStep picture, bool answeredYes)
{
    FileOutcome out;
    // The answer counts only for a folder that is short; one with enough space is stored even
    // after a no.
    out.storeVideo = video == FolderStep::Store || (video == FolderStep::Short && answeredYes);
    out.storePicture = picture == FolderStep::Store || (picture == FolderStep::Short && answeredYes);
    const bool asked = video == FolderStep::Short || picture == FolderStep::Short;
    // Example of a no: recordings Store and pictures Short give storeVideo, reloadPicture and
    // status 1. With recordings Unchanged instead, status is 0.
    if (asked && !answeredYes) {
        out.reloadVideo = video == FolderStep::Short;
        out.reloadPicture = picture == FolderStep::Short;
        // A recordings folder stored before the answer still needs its notice.
        out.status = out.storeVideo ? 1 : 0;
    }
    return out;
}

// ---- E-mail ---------------------------------------------------------------

QStringList SplitEmailTo(const QString& emailTo)
{
    // Empty parts are kept so that a receiver stays in its own field: ";b" gives an empty first,
    // "b" second and an empty third. Parts after the third are cut off below.
    QStringList pieces = emailTo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    while (pieces.size() < 3)
        pieces << QString();
    return pieces.mid(0, 3);
}

QString JoinEmailTo(const QString& to1, const QString& to2, const QString& to3)
{
    return to1 + QLatin1Char(';') + to2 + QLatin1Char(';') + to3;
}

EmailControls EmailFromSettings(const orka6300::EmailParamStruct& stored)
{
    // The password is not copied over; its empty field later makes SaveEmail and BuildTestMail
    // turn to the stored one.
    EmailControls c;
    c.serverAuth = stored.EnableSmtpServerVerify;
    c.server = Unicode(stored.SMTPAddr);
    c.port = QString::number(stored.SMTPPort);
    c.userName = Unicode(stored.SMTPUserName);
    c.from = Unicode(stored.EmailFrom);
    const QStringList to = SplitEmailTo(Unicode(stored.EmailTo));
    c.to1 = to[0];
    c.to2 = to[1];
    c.to3 = to[2];
    c.ssl = stored.EnableSSL;
    return c;
}

bool IsEmailModified(const orka6300::EmailParamStruct& s, const EmailControls& c)
{
    if (c.serverAuth != s.EnableSmtpServerVerify)
        return true;
    // Trimmed as in SaveEmail, so that blanks typed around an unchanged text are no modification.
    if (c.server.trimmed() != Unicode(s.SMTPAddr) || c.port.trimmed() != QString::number(s.SMTPPort) ||
        c.userName.trimmed() != Unicode(s.SMTPUserName))
        return true;
    // An empty password field keeps the stored password.
    const QString password = c.password.trimmed();
    if (!password.isEmpty() && password != Unicode(s.SMTPPwd))
        return true;
    if (c.from.trimmed() != Unicode(s.EmailFrom))
        return true;
    // The stored text is split rather than the fields joined: a stored "a" would differ from the
    // joined "a;;" although both show the same receivers.
    const QStringList to = SplitEmailTo(Unicode(s.EmailTo));
    if (c.to1.trimmed() != to[0] || c.to2.trimmed() != to[1] || c.to3.trimmed() != to[2])
        return true;
    return c.ssl != s.EnableSSL;
}

orka6300::EmailParamStruct SaveEmail(const orka6300::EmailParamStruct& stored, const EmailControls& c)
{
    orka6300::EmailParamStruct s = stored;
    s.EnableSmtpServerVerify = c.serverAuth;
    s.SMTPAddr = Bytes(c.server.trimmed());
    // The cast keeps the number only up to 65535, the limit ValidateEmail checks, so that check
    // belongs before a save.
    s.SMTPPort = static_cast<std::uint16_t>(c.port.trimmed().toInt(nullptr, 10));
    s.SMTPUserName = Bytes(c.userName.trimmed());
    // The account is compared with stored, not with s, whose server, port and user name have just
    // been overwritten; against s a changed account would go unnoticed.
    const QString password = c.password.trimmed();
    if (!password.isEmpty())
        s.SMTPPwd = Bytes(password);
    else if (!SameAccount(c, stored))
        s.SMTPPwd.clear();
    s.EmailFrom = Bytes(c.from.trimmed());
    s.EmailTo = Bytes(JoinEmailTo(c.to1.trimmed(), c.to2.trimmed(), c.to3.trimmed()));
    s.EnableSSL = c.ssl;
    return s;
}

int PortOfText(const QString& text)
{
    // toInt reports failure for empty text, letters and overflow. 0 is free to stand for that
    // because the accepted range starts at 1.
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

QString PortMessage() { return EmailText("SMTP port No. ranges from 0 to 65535."); }

EmailCheck ValidateEmail(const EmailControls& c)
{
    // The order decides which field is reported when several are wrong: characters first, then the
    // port, then the lengths.
    const QString quoteInAddress = EmailText("Address cannot contain the following symbol (').");
    const QString tooLong = EmailText("Length of Email Address must less than 48 characters.");
    if (!OrkaGUIToolkit::IsInputValid(c.server))
        return {EmailField::Server, EmailText("SMTP cannot contain the following symbol (').")};
    if (!OrkaGUIToolkit::IsInputValid(c.userName))
        return {EmailField::UserName, EmailText("Name cannot contain the following symbol (').")};
    if (c.password.contains(QLatin1Char('\'')))
        return {EmailField::Password, EmailText("Password contain the following symbol (').")};
    if (!OrkaGUIToolkit::IsInputValid(c.from))
        return {EmailField::From, quoteInAddress};
    if (!OrkaGUIToolkit::IsInputValid(c.to1))
        return {EmailField::To1, quoteInAddress};
    if (PortOfText(c.port) == 0)
        return {EmailField::Port, PortMessage()};
    if (c.to1.trimmed().size() > 48)
        return {EmailField::To1, tooLong};
    if (c.to2.trimmed().size() > 48)
        return {EmailField::To2, tooLong};
    if (c.to3.trimmed().size() > 48)
        return {EmailField::To3, tooLong};
    // A default EmailCheck holds EmailField::None, meaning that no check failed.
    return {};
}

// ---- Test mail ------------------------------------------------------------

bool SameAccount(const EmailControls& c, const orka6300::EmailParamStruct& stored)
{
    // Compared in the stored 8-bit form. The port goes through PortOfText, so "025" still equals a
    // stored 25.
    return Bytes(c.server.trimmed()) == stored.SMTPAddr && PortOfText(c.port) == stored.SMTPPort &&
           Bytes(c.userName.trimmed()) == stored.SMTPUserName;
}

TestMail BuildTestMail(const EmailControls& c, const orka6300::EmailParamStruct& stored)
{
    TestMail mail;
    mail.port = c.port.trimmed().toInt(nullptr, 10);
    mail.ssl = c.ssl;
    mail.authenticate = c.serverAuth;
    mail.server = OrkaGUIToolkit::ConvertFromUnicode(c.server);
    // Without authentication, name and password stay empty even if the fields hold text.
    if (c.serverAuth) {
        mail.userName = OrkaGUIToolkit::ConvertFromUnicode(c.userName);
        if (!c.password.isEmpty())
            mail.password = OrkaGUIToolkit::ConvertFromUnicode(c.password);
        else if (SameAccount(c, stored))
            mail.password = QByteArray::fromStdString(stored.SMTPPwd);
    }
    mail.from = OrkaGUIToolkit::ConvertFromUnicode(c.from);
    // The order is kept but gaps close up: "a", a blank field and "c" give two receivers.
    for (const QString& to : {c.to1, c.to2, c.to3}) {
        const QString trimmed = to.trimmed();
        if (!trimmed.isEmpty())
            mail.receivers << trimmed.toUtf8();
    }
    // Sizes are bytes after conversion, not characters. The receivers are UTF-8, so 30 characters
    // of three bytes each make 90 and exceed the 63.
    mail.fieldTooLong = mail.userName.size() > kMailFieldBytes || mail.from.size() > kMailFieldBytes;
    for (const QByteArray& to : mail.receivers)
        mail.fieldTooLong = mail.fieldTooLong || to.size() > kMailFieldBytes;
    return mail;
}

} // namespace SysOpt
} // namespace Orka6300
