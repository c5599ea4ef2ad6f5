#pragma once

// Texts of the codes that the client's own log rows carry (the AlarmLog,
// OperationLog and SystemLog rows of the local log store), translated in
// the context "QObject". A code no table lists gives an empty text.

#include <QString>

QString GetAlarmLogTypeText(int code);
QString GetOperationLogTypeText(int code);
QString GetSystemLogTypeText(int code);
// Of a row's DeviceCategory.
QString GetServerTypeText(int code);
// Of a row's ElementType.
QString GetObjectTypeText(int code);
// Kinds 0 "AlarmLog", 1 "OperationLog", 2 "SystemLog", translated; false,
// leaving `name` as it was, for any other kind.
bool GetLogKindName(QString& name, int kind);
// The kind of an untranslated kind name (exact, case-sensitive); -1 for any other text.
void LogKindFromName(const QString& name, int& kind);
