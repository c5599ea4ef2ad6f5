#pragma once

// The vocabulary of client users: roles, permission types, their texts, and
// which types a role may hold or an installation offers. Stateless; each call
// builds a fresh result. Texts are translated in the context "CUserCom".

#include <QList>
#include <QString>

#include "logical/Config/Permission.h"

class CUserCom
{
public:
    static QString tr(const char* text, const char* comment = nullptr);
};

// Which kinds of device the installation supports; decides which types are offered.
struct DeviceSupport
{
    bool encode = false;
    bool decode = false;
    bool cascade = false;
    bool streamMedia = false;
    bool storage = false;
};

// "Super User", "Administrator", "Operator" for 0, 1, 2; empty otherwise.
QString GetUserRoleText(int role);
// The role whose text equals the text; -1 when none does.
int GetUserRoleByText(const QString& text);
// "NoPermission" (never translated) for 0; empty for a code without a text.
QString GetPermissionText(int type);
// The type whose text equals the text ("No Permission" gives 0); -1 when none does.
int GetPermissionTypeByText(const QString& text);
// The types a role may hold, in the order the permission tree lists them.
QList<int> GetRolePermissionTypes(int role);
// Whether the permission trees offer the type on this installation.
bool IsPermissionTypeListed(int type, const DeviceSupport& support);
