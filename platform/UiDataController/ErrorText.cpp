/*
 * Turns an error, given as a kind and a code, into translated text for the user. The kind picks
 * one of three tables, because the same number means different things in each: code 1 is a refused
 * value in kind 0 but a wrong password in kind 1. Write answers, the last recorded error and
 * off-line reasons all end in GetErrorInfoByCode, which supplies the fallback text and appends the
 * pair.
 */
#include "PublicClientController.h"

#include <QCoreApplication>

#include "Base/Error.h"
#include "UiDataController/StorageProblem.h"

namespace {

// The text is the English source string and also the key of its translation, so rewording an entry
// here loses the translation until the translation files follow.
struct CodeText
{
    int code;
    const char* text;
};

// Kind 0: the system's own codes.
const CodeText kSystemTexts[] = {
    {1, "The value is not allowed."},
    {2, "The object has been deleted, or the task was refused."},
    {3, "Invalid parameter."},
    {100, "The device is not a storage server."},
    {103, "No device manager plug-in for this device."},
    {108, "Another server uses the same address and login data."},
    {112, "The server is already logged in."},
    {113, "The server is not logged in."},
    {114, "Too many logins are waiting."},
    {118, "The number of servers has reached its limit."},
    {119, "The address cannot be resolved."},
    {200, "The number of groups has reached its limit."},
    {201, "The number of cameras has reached its limit."},
    {202, "The number of alarm inputs has reached its limit."},
    {203, "The number of decode outputs has reached its limit."},
    {204, "The group already holds this camera."},
    {205, "The group already holds this alarm input."},
    {206, "The group already holds this decode output."},
    {207, "The camera does not exist."},
    {208, "The alarm input does not exist."},
    {209, "The decode output does not exist."},
    {210, "The group name already exists."},
    {211, "The group does not exist."},
    {212, "The group holds the most cameras it can."},
    {213, "The group holds the most alarm inputs it can."},
    {214, "The group holds the most decode outputs it can."},
    {505, "The e-mail could not be built: check the sender and the receivers."},
    {507, "The e-mail could not be sent: check the server, the port, the account and SSL."},
    {523, "The user role is not allowed."},
    {525, "The user does not exist."},
    {526, "Wrong user name or password."},
    {527, "The number of users has reached its limit."},
    {528, "The user name already exists."},
};

// Kind 1: the device SDK's codes.
const CodeText kDeviceTexts[] = {
    {1, "Wrong user name or password."},
    {3, "The device SDK is not initialized."},
    {4, "The channel does not exist."},
    {7, "Failed to connect to the device: it is offline or the address is wrong."},
    {12, "The call is out of order."},
    {17, "Parameter error."},
    {23, "The device does not support this function."},
    {29, "The device could not carry out the operation; a setting it could not keep is not in force. Check the "
         "device's storage, then try again."},
    {43, "The buffer is too small."},
    {47, "The device is not logged in."},
    {91, "The device is not registered on the server."},
};

// Kind 2: the media engines' codes (MediaCore/MediaError.h).
const CodeText kMediaTexts[] = {
    {1, "Invalid parameter."},
    {2, "The operation does not fit the current play state."},
    {3, "No camera is selected, or the camera has no device."},
    {4, "The file cannot be opened, or it is damaged."},
    {5, "The file cannot be written."},
    {6, "Not enough disk space."},
    {7, "No picture has been shown yet."},
    {8, "No sound output device."},
    {9, "There is no sound."},
    {10, "The pictures cannot be decoded."},
    {11, "No recording at that time."},
    {12, "This function is not supported."},
    {13, "The stream stopped."},
    {14, "The program's media libraries could not be loaded, so no picture or sound can be shown or recorded. "
         "Reinstall the program."},
};

// Scans for the first entry with the code, so a duplicate further down would never be shown.
// Translation happens at each call, which lets a later change of language take effect. An empty
// result means the code is not in the table. Codes 505 and 507 of kind 0 equal MailNotBuilt and
// MailNotSent in EmailSender.h and must change together with them.
QString Lookup(const CodeText* begin, const CodeText* end, int code)
{
    for (const CodeText* entry = begin; entry != end; ++entry)
        if (entry->code == code)
            return QCoreApplication::translate("CPublicClientController", entry->text);
    return QString();
}

} // namespace

// A successful answer gives an empty string, so callers can test the text itself for failure.
QString CPublicClientController::AnswerText(const orka6300::WriteAnswer& answer)
{
    if (answer)
        return QString();
    // A nonzero code takes precedence. The store result is described only when the write failed
    // without a code.
    if (answer.Code() != 0)
        return GetErrorInfoByCode(answer.Kind(), answer.Code());
    return UiDataController::StoreAnswerText(
        QCoreApplication::translate("CPublicClientController", "The change could not be saved:"), answer.Store(),
        answer.Stored(), QCoreApplication::translate("CPublicClientController", "try again"));
}

// Copies the last error once, so that kind and code come from the same record.
QString CPublicClientController::GetErrorInfo() const
{
    const Base::Error::ErrorCode error = Base::Error::GetLastError();
    return GetErrorInfoByCode(error.kind, error.code);
}

QString CPublicClientController::GetErrorInfoByCode(int kind, int code)
{
    QString text;
    if (kind == 0)
        text = Lookup(std::begin(kSystemTexts), std::end(kSystemTexts), code);
    else if (kind == 1)
        text = Lookup(std::begin(kDeviceTexts), std::end(kDeviceTexts), code);
    else if (kind == 2)
        text = Lookup(std::begin(kMediaTexts), std::end(kMediaTexts), code);
    // Reached with empty text for an unlisted code and for a kind outside 0 to 2. Kind 1 with code
    // 47 gives "The device is not logged in. (1-47)"; kind 5 with code 9 gives "Unknown error.
    // (5-9)".
    if (text.isEmpty())
        text = QCoreApplication::translate("CPublicClientController", "Unknown error.");
    // The pair goes with the text, so that support can tell the cases apart.
    return QStringLiteral("%1 (%2-%3)").arg(text).arg(kind).arg(code);
}

// Only source 1 selects the device table; any other source is read as kind 0, so the media table
// is never used here. Source 2 with code 7 therefore gives "Unknown error. (0-7)".
QString CPublicClientController::GetErrorInfoForOffLineByCode(int source, int code)
{
    return GetErrorInfoByCode(source == 1 ? 1 : 0, code);
}
