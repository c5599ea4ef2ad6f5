#pragma once

// The log type vocabulary: which minor type name (a client log description
// or a device minor type, as the log search writes them) belongs to which
// log kind or major type, and the selection of the minor types of the kinds
// ticked in a first combo. Names are compared as whole, exact texts; a
// name's position means nothing.

#include <QString>
#include <QStringList>

namespace LocalLogState {

struct LogTypeVocabulary
{
    QStringList clientAlarm;       // log kind "AlarmLog"
    QStringList clientOperation;   // "OperationLog"
    QStringList clientSystem;      // "SystemLog"
    QStringList deviceAlarm;       // major type "Alarm"
    QStringList deviceException;   // "Exception"
    QStringList deviceOperation;   // "Operation"
    QStringList deviceInformation; // "Information"

    // The seven lists in the translation active now (context "CCustomComboBox").
    void Fill();
};

// The last selection: mode 0 none, 1 client log kinds, 2 device major types.
struct MinorTypeSelection
{
    int mode = 0;
    QStringList clientMinor;
    QStringList deviceMinor;
};

// The available names the category holds, in available order (repeats kept).
QStringList CategoryNames(const QStringList& available, const QStringList& category);
// The available names of one log kind; any other non-empty text: of all three kinds.
QStringList ClientMinorTypes(const LogTypeVocabulary& vocabulary, const QStringList& available, const QString& kind);
// The same for a device major type.
QStringList DeviceMinorTypes(const LogTypeVocabulary& vocabulary, const QStringList& available, const QString& major);
// The available names of the categories in `types` (names joined by ";",
// or "All"), category after category; mode 1 reads them as client log
// kinds, 2 as device major types, any other mode gives nothing.
QStringList GetMinorTypes(MinorTypeSelection& selection, const LogTypeVocabulary& vocabulary,
                          const QStringList& available, int mode, const QString& types);

} // namespace LocalLogState
