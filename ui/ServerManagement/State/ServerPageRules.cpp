/*
 * Works out each answer from the values passed in and keeps nothing between calls, so row counts
 * and selections have to be current when handed over. MayAddServer and ExpandAddressRange apply
 * the same limit, one to a single server and the other to a whole range. The button functions
 * start with everything off and switch on what the rights and the selection allow.
 */
#include "ui/ServerManagement/State/ServerPageRules.h"

#include "OrkaGUIToolkit/Core/TextUtil.h"

namespace ServerManagement {

bool MayAddServer(int rowCount) { return rowCount < kMaxServers; }

RangeAdd ExpandAddressRange(const QString& start, const QString& end, int rowCount)
{
    RangeAdd add;
    const QStringList first = start.split(QLatin1Char('.'));
    const QStringList last = end.split(QLatin1Char('.'));
    // A text with fewer than four parts gives no addresses, yet the result is not marked as
    // refused.
    if (first.size() < 4 || last.size() < 4)
        return add;
    const int from = first[3].toInt();
    const int to = last[3].toInt();
    // With 14 rows, .5 to .6 makes 16 and passes, while .5 to .7 makes 17 and is refused.
    if (rowCount + (to - from + 1) > kMaxServers) {
        add.refused = true;
        return add;
    }
    const QString prefix = QStringList{first[0], first[1], first[2]}.join(QLatin1Char('.')) + QLatin1Char('.');
    for (int i = from; i <= to; ++i) {
        const QString address = prefix + QString::number(i);
        if (OrkaGUIToolkit::ParseIp4(address))
            add.addresses << address;
    }
    return add;
}

StorageButtons StorageButtonStates(const StorageSelection& s)
{
    StorageButtons b;
    if (s.manageRight) {
        b.add = true;
        b.remove = s.managed >= 1;
        b.modify = s.managed == 1;
        if (s.onlineListed) {
            b.addAll = true;
            b.addToClient = s.online >= 1;
            b.modifyNet = s.online == 1;
            b.comeback = s.online == 1;
        }
    }
    // Outside the branch above because it needs the configuration right and not the management
    // right.
    b.remoteConfig = s.managed == 1 && s.configRight;
    return b;
}

StreamMediaButtons StreamMediaButtonStates(int selected, bool manageRight)
{
    StreamMediaButtons b;
    if (!manageRight)
        return b;
    b.add = true;
    b.remove = selected != 0;
    b.modify = selected == 1;
    b.config = selected == 1;
    return b;
}

int CurrentRowAfterRemoval(const QList<int>& selectedRows)
{
    // Removing row 5 alone gives row 4; removing row 0, several rows or none gives 0.
    if (selectedRows.size() == 1 && selectedRows.first() != 0)
        return selectedRows.first() - 1;
    return 0;
}

QString RefusalLine(const QString& nickName, const QString& errorText)
{
    return nickName + QStringLiteral(": ") + errorText;
}

QString RefusalNotice(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += QLatin1Char('\n') + line;
    return text;
}

} // namespace ServerManagement
