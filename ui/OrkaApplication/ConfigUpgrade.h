#pragma once

// The "Setup.xml" upgrade: brings the client configuration to the version of
// the shipped benchmark while keeping the operator's values, restores it from
// a working copy left by an interrupted upgrade, and makes it from the
// benchmark on a first start.

#include <QString>

#include "OrkaGUIToolkit/Core/Singleton.h"

namespace Orka6300 {

struct SetupXmlFiles
{
    QString current;   // "Setup.xml"
    QString working;   // "maintain/Setup.xml"
    QString benchmark; // "maintain/Setup.xml.benchmark"
};

// False only when the current file cannot be made or replaced. A file the
// upgrade could not write leaves the current one whole as it was, and error
// names it with the cause and what to do (writeFailed, when given, is set);
// error gets a message on some other failures too.
bool UpgradeSetupXml(const SetupXmlFiles& files, QString& error, bool* writeFailed = nullptr);

class CConfigUpgradeManager : public OrkaGUIToolkit::CUiSingleton<CConfigUpgradeManager>
{
public:
    // Upgrades the files of the program folder.
    bool Upgrade(QString& error, bool* writeFailed = nullptr);

private:
    friend class OrkaGUIToolkit::CUiSingleton<CConfigUpgradeManager>;
    CConfigUpgradeManager() = default;
};

} // namespace Orka6300
