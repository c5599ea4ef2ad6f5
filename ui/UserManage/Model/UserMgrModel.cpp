/*
 * Fills a three-column table with the accounts that the logged-in user may see. UpdateUserList
 * empties the rows, reads the current user's role, and then either adds that one user or walks the
 * configured list and skips accounts by role. AppendRow turns each accepted account into one
 * read-only row. The rows are a snapshot: a later change of login or accounts shows only after the
 * next UpdateUserList call.
 */
#include "ui/UserManage/Model/UserMgrModel.h"

#include <vector>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/UserCom.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"

using orka6300::UserRole::Administrator;
using orka6300::UserRole::SuperUser;

CUserMgrModel::CUserMgrModel(QObject* parent) : QStandardItemModel(0, 3, parent)
{
    const QString headers[] = {tr("Index"), tr("User Name"), tr("Type")};
    for (int column = 0; column < 3; ++column) {
        setHeaderData(column, Qt::Horizontal, headers[column], Qt::DisplayRole);
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
}

CUserMgrModel::~CUserMgrModel() = default;

void CUserMgrModel::AppendRow(const QString& number, const QString& name, const QVariant& id, const QString& role)
{
    QList<QStandardItem*> row{new QStandardItem(number), new QStandardItem(name), new QStandardItem(role)};
    for (QStandardItem* item : row)
        item->setEditable(false);
    // The ID sits on the name item alone, so a reader must ask column 1 for UserIDRole.
    row[1]->setData(id, UserIDRole);
    appendRow(row);
}

void CUserMgrModel::UpdateUserList()
{
    // removeRows keeps the headers set by the constructor, which clear() would drop.
    removeRows(0, rowCount());
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    orka6300::CUser* current = users->GetCurrentUser();
    if (current == nullptr)
        return;
    const int currentID = current->GetID();
    const int currentRole = current->GetRole();
    if (currentRole != SuperUser && currentRole != Administrator) {
        // An operator sees only himself.
        AppendRow(QStringLiteral("1"), OrkaGUIToolkit::ConvertToUnicode(current->GetName().c_str()),
                  QVariant(static_cast<uint>(currentID)), GetUserRoleText(currentRole));
        return;
    }
    // The table is empty here, so this row is numbered 0 and the accounts below start at 1. The ID
    // -1 stands for no single account.
    AppendRow(QString::number(rowCount()), tr("All User"), QVariant(-1), QString());
    std::vector<orka6300::CUser*> list;
    users->GetUserList(list);
    int number = 0;
    for (orka6300::CUser* user : list) {
        const int role = user->GetRole();
        // An administrator sees himself but no other administrator: with ID 2 logged in,
        // administrator 3 is skipped, while a super user gets both.
        if (currentRole == Administrator && role == Administrator && user->GetID() != currentID)
            continue;
        if (role == SuperUser && currentRole != SuperUser)
            continue;
        // The number grows only for accepted accounts, so skipped ones leave no gap.
        AppendRow(QString::number(++number), OrkaGUIToolkit::ConvertToUnicode(user->GetName().c_str()),
                  QVariant(static_cast<uint>(user->GetID())), GetUserRoleText(role));
    }
}
