/*
 * Builds the title menus as plain lists and settles the language and export-name rules, without
 * touching a widget. Three small helpers shape the entries: fixed ones carry text and icon, page
 * ones carry only an identity, and a separator is a default entry. The language functions work in
 * sequence: the client's list becomes offered IDs, whose position then gives the entry to mark.
 * Nothing here keeps state, so the results depend on the arguments and the language table alone.
 */
#include "ui/MainWindow/State/TitleMenuState.h"

#include "ui/MainWindow/State/Languages.h"

namespace Orka6300 {

const char* const kMenuIconFolder = ":/Orka6300/Menu/Images/System/Menu/";

namespace {

MenuEntry Fixed(MenuCommand command, const char* text, const char* icon)
{
    MenuEntry entry;
    entry.command = command;
    entry.text = text;
    entry.icon = icon;
    return entry;
}

// Relies on the default command of MenuEntry being Separator; a changed default there would turn
// these dividers into real entries.
MenuEntry Separator() { return MenuEntry(); }

MenuEntry Page(MenuCommand command, const PageId& page)
{
    MenuEntry entry;
    entry.command = command;
    entry.page = page;
    return entry;
}

} // namespace

MenuEntries SystemMenuEntries()
{
    return {Fixed(MenuCommand::SwitchUser, "Switch User", "SwitchUser.png"), Separator(),
            Fixed(MenuCommand::ImportConfig, "Import Client Config File", "ImportSql.png"),
            Fixed(MenuCommand::ExportConfig, "Export Client Config File", "ExportSql.png")};
}

MenuEntries ViewMenuEntries(bool hasActionSource, bool hasControlPanel, const PageList& pluginPages,
                            const QStringList& auxiliaryScreenPids)
{
    MenuEntries entries;
    // The source's entry is a placeholder with neither text nor icon, so whoever fills the menu
    // must handle its command before reading them.
    if (hasActionSource)
        entries << Fixed(MenuCommand::ActionSource, nullptr, nullptr) << Separator();
    if (hasControlPanel)
        entries << Page(MenuCommand::ShowPage, PageId{QString::fromLatin1(kControlPanelId), QString()});
    for (const PageId& page : pluginPages)
        entries << Page(MenuCommand::ShowPage, page);
    if (!auxiliaryScreenPids.isEmpty()) {
        // The divider is added only when a screen follows it. These entries leave frameId empty,
        // so the plug-in ID alone identifies the screen.
        entries << Separator();
        for (const QString& pid : auxiliaryScreenPids)
            entries << Page(MenuCommand::AuxiliaryScreen, PageId{QString(), pid});
    }
    return entries;
}

MenuEntries ToolMenuEntries(const PageList& managementPages)
{
    MenuEntries entries;
    for (const PageId& page : managementPages)
        entries << Page(MenuCommand::ShowPage, page);
    entries << Separator() << Fixed(MenuCommand::Broadcast, "Broadcast", "BroadCast.png")
            << Fixed(MenuCommand::DeviceSetalarm, "Device Setalarm", "DeviceSetAlarm.png")
            << Fixed(MenuCommand::IOControl, "I/O Control", "IOControl.png");
    entries << Separator() << Fixed(MenuCommand::OpenPlayer, "Player", "Video.png");
    entries << Separator() << Fixed(MenuCommand::MessageQueue, "Message Queue", "MailWait.png");
    return entries;
}

MenuEntries HelpMenuEntries()
{
    return {Fixed(MenuCommand::OpenGuide, "Open Guide", "Guide.png"),
            Fixed(MenuCommand::UserManual, "User Manual", "Help.png"), Fixed(MenuCommand::About, "About", "About.png"),
            Fixed(MenuCommand::Languages, "Language", "Language.png")};
}

QList<int> OfferedLanguages(const QStringList& clientLanguages)
{
    QList<int> offered;
    for (const QString& entry : clientLanguages) {
        const QString text = entry.trimmed();
        bool number = false;
        int id = text.toInt(&number);
        if (!number) {
            // The list may name the languages by their translation folders.
            id = -1;
            LanguageRow row{};
            // LanguageOf both fetches the row and ends the scan, so the known IDs must run from 0
            // without a hole. The folder match is case-sensitive: "English" is found, "english" is
            // not.
            for (int language = 0; LanguageOf(language, row) && id < 0; ++language)
                if (text == QLatin1String(row.folder))
                    id = language;
        }
        LanguageRow row{};
        // Numbers and names meet in this one check. A name without a match arrives as -1 and is
        // dropped if LanguageOf refuses it, as is an unknown number. Repeated entries stay
        // repeated.
        if (LanguageOf(id, row))
            offered << id;
    }
    return offered;
}

QString LanguageFlagFile(int language)
{
    LanguageRow row{};
    if (!LanguageOf(language, row))
        return QString();
    return QString::fromLatin1(row.folder) + QStringLiteral(".png");
}

int MarkedLanguageEntry(const QList<int>& offered, int inUse) { return offered.indexOf(inUse); }

LanguageSwitch DecideLanguageSwitch(bool mayCloseSoftware, int chosen, int inUse)
{
    // The right is checked first, so a user without it gets NotAllowed even when choosing the
    // language in use.
    if (!mayCloseSoftware)
        return LanguageSwitch::NotAllowed;
    if (chosen == inUse)
        return LanguageSwitch::Unchanged;
    return LanguageSwitch::Ask;
}

QString ExportZipName(const QString& chosen)
{
    // An empty name passes through, so it does not become a file called ".zip". "backup.ZIP" does
    // not match and becomes "backup.ZIP.zip".
    if (chosen.isEmpty() || chosen.endsWith(QLatin1String(".zip"), Qt::CaseSensitive))
        return chosen;
    return chosen + QStringLiteral(".zip");
}

} // namespace Orka6300
