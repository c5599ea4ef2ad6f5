/*
 * Converts names to and from fixed 32-byte fields, whose end is set by their size and not by a
 * zero byte.
 */
#include "ui/MainWindow/Common/Schedule/State/DeviceNameField.h"

#include <cstdio>
#include <cstring>

#include <QTextCodec>

#include "OrkaGUIToolkit/Core/TextUtil.h"

QString SdkNameToQString(const char* field, QTextCodec* codec)
{
    if (field == nullptr)
        return QString();
    // fromRawData wraps the field without copying it, so the field must stay valid during the
    // conversion.
    return OrkaGUIToolkit::ConvertToUnicode(QByteArray::fromRawData(field, int(kSdkNameLength)), codec);
}

void QStringToSdkName(const QString& name, QTextCodec* codec, char* field)
{
    if (field == nullptr)
        return;
    // Clearing the whole field first leaves zeros behind a shorter name.
    std::memset(field, 0, kSdkNameLength);
    QByteArray bytes = OrkaGUIToolkit::ConvertFromUnicode(name, codec);
    if (static_cast<std::size_t>(bytes.size()) > kSdkNameLength) {
        // Encode character by character (a surrogate pair is one character)
        // and stop before the first one that no longer fits whole.
        bytes.clear();
        for (int i = 0; i < name.size();) {
            const int length =
                name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate() ? 2 : 1;
            const QByteArray character = OrkaGUIToolkit::ConvertFromUnicode(name.mid(i, length), codec);
            // With 31 bytes filled, a two-byte character would make 33, so the loop ends and the
            // last byte stays zero.
            if (static_cast<std::size_t>(bytes.size() + character.size()) > kSdkNameLength)
                break;
            bytes += character;
            i += length;
        }
    }
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
