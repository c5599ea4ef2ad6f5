#pragma once

// The title menus' content and rules as plain values: which entries each
// menu holds for the registered pages, the language entries and the
// language switch, the export file name.

#include <QList>
#include <QString>
#include <QStringList>

#include "ui/MainWindow/State/MainWindowState.h"

namespace Orka6300 {

// What choosing an entry does.
enum class MenuCommand
{
    Separator,
    ActionSource,    // the title's own actions (resolution sizes) head the View menu
    ShowPage,        // page names the module
    AuxiliaryScreen, // page.pluginPid names the plug-in
    SwitchUser,
    ImportConfig,
    ExportConfig,
    Broadcast,
    DeviceSetalarm,
    IOControl,
    OpenPlayer,
    MessageQueue,
    OpenGuide,
    UserManual,
    About,
    Languages // the language submenu
};

struct MenuEntry
{
    MenuCommand command = MenuCommand::Separator;
    // The source text of a fixed entry (translated where it is shown);
    // empty for pages, whose texts come from their elements.
    const char* text = nullptr;
    // The picture's file name in the menu picture folder; empty for pages.
    const char* icon = nullptr;
    PageId page;
};
typedef QList<MenuEntry> MenuEntries;

// Where the menu pictures are.
extern const char* const kMenuIconFolder;

// System menu after the title's Lock action.
MenuEntries SystemMenuEntries();
// View menu: the action source's actions and a separator when there is one,
// the control panel when it is registered with a widget, the plug-in pages
// (category 0), and the auxiliary screens after a separator.
MenuEntries ViewMenuEntries(bool hasActionSource, bool hasControlPanel, const PageList& pluginPages,
                            const QStringList& auxiliaryScreenPids);
// Tools menu: the registered management pages (category 1, in their order),
// then the tools.
MenuEntries ToolMenuEntries(const PageList& managementPages);
// Help menu.
MenuEntries HelpMenuEntries();

// The language IDs offered, in the client's list order: each entry that
// names a known language by its ID or its translation folder ("English");
// anything else gets no entry.
QList<int> OfferedLanguages(const QStringList& clientLanguages);
// The flag picture of a known language ("English.png"); empty otherwise.
QString LanguageFlagFile(int language);
// The position of the entry to mark for the language in use: the first that
// matches; -1 when none does.
int MarkedLanguageEntry(const QList<int>& offered, int inUse);

enum class LanguageSwitch
{
    NotAllowed, // no right to close the software: nothing happens
    Unchanged,  // the language in use: nothing to ask
    Ask         // ask, then save the choice for the next start
};
LanguageSwitch DecideLanguageSwitch(bool mayCloseSoftware, int chosen, int inUse);

// The zip file an export writes for the chosen name: ".zip" is appended
// unless the name ends with it (case-sensitive). Empty stays empty.
QString ExportZipName(const QString& chosen);

} // namespace Orka6300
