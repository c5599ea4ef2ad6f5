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

// False only when the current file cannot be made or replaced; error gets a
// message on some failures.
bool UpgradeSetupXml(const SetupXmlFiles& files, QString& error);

class CConfigUpgradeManager : public OrkaGUIToolkit::CUiSingleton<CConfigUpgradeManager>
{
public:
    // Upgrades the files of the program folder.
    bool Upgrade(QString& error);

private:
    friend class OrkaGUIToolkit::CUiSingleton<CConfigUpgradeManager>;
    CConfigUpgradeManager() = default;
};

} // namespace Orka6300
