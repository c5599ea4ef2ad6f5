#pragma once

// Device name fields: the fixed-size names inside device parameter blocks,
// read and written by the record schedule's and the event pages' dialogs.

#include <cstddef>

#include <QString>

class QTextCodec;

// Names inside device parameter blocks are fixed fields of this many bytes,
// zero-filled and not necessarily zero-terminated.
constexpr std::size_t kSdkNameLength = 32;

// The text of a device name field: exactly kSdkNameLength bytes are read, so
// a field without a zero byte gives all of them. A null codec is the default
// one (the pages pass GBK). A null field gives the empty text.
QString SdkNameToQString(const char* field, QTextCodec* codec);

// Writes a name into a device name field of kSdkNameLength bytes, encoded
// with the codec (null: the default one) and zero-filled. A name that does
// not fit is cut after its last whole character that does, so no double-byte
// character is split; a name of exactly kSdkNameLength bytes fills the field
// without a terminating zero. Nothing is written to a null field.
void QStringToSdkName(const QString& name, QTextCodec* codec, char* field);
