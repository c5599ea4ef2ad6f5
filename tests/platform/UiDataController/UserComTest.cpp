/*
 * Checks the texts of user roles and permission types, the lookups from a text back to its number,
 * and which types a role or an installation gets to see. One list of type numbers serves several
 * tests: as the round-trip set, as the full list of roles 0 and 1, and, cut short, as the list of
 * role 2. A translator that adds a prefix shows which texts go through translation, and it is
 * installed for the length of one test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include "UiDataController/UserCom.h"

using namespace orka6300;

namespace {

// The order counts, since the role lists are compared with it entry by entry. Numbers such as 6,
// 11 and 15 are gaps without a text, and 0 is left out as it does not round-trip.
const QList<int> kAllListed = {1,   2,   3,   4,   5,   7,   8,   9,   10,  12,  13,  14,  100, 101, 200, 201,
                               300, 301, 302, 303, 304, 305, 306, 400, 401, 402, 403, 404, 405, 406, 407};

// A translation that prefixes every "CUserCom" text, so tests see which texts pass through it.
class CPrefixTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A null string tells Qt that this translator has no answer, so texts of other contexts
        // stay as they are.
        if (qstrcmp(context, "CUserCom") != 0)
            return QString();
        return QStringLiteral("xx ") + QString::fromUtf8(source);
    }
    // No file is loaded, so the base class would report itself empty, and Qt then sends no
    // language change and returns false from the installation.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(UserComTest, RoleTexts)
{
    // Roles 3 and -1 lie just outside the known range and give an empty text.
    const struct
    {
        int role;
        const char* text;
    } cases[] = {{0, "Super User"}, {1, "Administrator"}, {2, "Operator"}, {3, ""}, {-1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetUserRoleText(c.role), QString::fromLatin1(c.text)) << c.role;
        // An empty text names no role, so it is not looked up in reverse.
        if (*c.text != '\0') {
            EXPECT_EQ(GetUserRoleByText(QString::fromLatin1(c.text)), c.role);
        }
    }
    EXPECT_EQ(GetUserRoleByText(QStringLiteral("Guest")), -1);
}

TEST(UserComTest, PermissionTexts)
{
    const struct
    {
        int type;
        const char* text;
    } cases[] = {{0, "NoPermission"},
                 {1, "Preview"},
                 {5, "Camera Configuration"},
                 {6, ""},
                 {11, ""},
                 {15, ""},
                 {100, "Device Parameter Configuration"},
                 {201, "Operate TVwall"},
                 {400, "Close Software"},
                 {404, "Import | Export Configuration File"},
                 {405, "Set Record Schedule"},
                 {407, "Event Configuration"},
                 {408, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(GetPermissionText(c.type), QString::fromLatin1(c.text)) << c.type;

    // The lookup takes the spelling with a space, while the text of type 0 is written without one.
    EXPECT_EQ(GetPermissionTypeByText(QStringLiteral("No Permission")), 0);
    EXPECT_EQ(GetPermissionTypeByText(QStringLiteral("Unknown")), -1);
    for (int type : kAllListed)
        EXPECT_EQ(GetPermissionTypeByText(GetPermissionText(type)), type) << type;
}

TEST(UserComTest, TextsAreTranslatedInTheirContextButNoPermission)
{
    CPrefixTranslator translator;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(GetUserRoleText(1), QStringLiteral("xx Administrator"));
    // The reverse lookup compares with the translated text, so it has to follow the language in
    // use.
    EXPECT_EQ(GetUserRoleByText(QStringLiteral("xx Operator")), 2);
    EXPECT_EQ(GetPermissionText(400), QStringLiteral("xx Close Software"));
    EXPECT_EQ(GetPermissionText(0), QStringLiteral("NoPermission"));
    for (int type : kAllListed)
        EXPECT_EQ(GetPermissionTypeByText(GetPermissionText(type)), type) << type;
    // The expectations above do not end the test early, so this line is reached and later tests
    // read the plain texts again.
    QCoreApplication::removeTranslator(&translator);
}

TEST(UserComTest, RoleTypeLists)
{
    EXPECT_EQ(GetRolePermissionTypes(0), kAllListed);
    EXPECT_EQ(GetRolePermissionTypes(1), kAllListed);
    // The first 16 entries run from 1 to 201; the next line checks that the cut falls there,
    // should the list change.
    EXPECT_EQ(GetRolePermissionTypes(2), kAllListed.mid(0, 16));
    EXPECT_EQ(GetRolePermissionTypes(2).last(), 201);
    EXPECT_TRUE(GetRolePermissionTypes(3).isEmpty());
    EXPECT_TRUE(GetRolePermissionTypes(-1).isEmpty());
}

TEST(UserComTest, ListedTypesFollowTheInstallation)
{
    DeviceSupport none;
    DeviceSupport all{true, true, true, true, true};
    DeviceSupport decodeOnly;
    decodeOnly.decode = true;
    DeviceSupport cascadeOnly;
    cascadeOnly.cascade = true;

    // Types 201 and 403 are listed with decoding or cascading alone, 304 needs decoding and 305
    // cascading. Type 306 has a text but is not listed even with full support.
    const struct
    {
        int type;
        bool none, all, decode, cascade;
    } cases[] = {
        {1, true, true, true, true},      {0, false, false, false, false},   {6, false, false, false, false},
        {201, false, true, true, true},   {403, false, true, true, true},    {300, false, true, false, false},
        {302, false, true, false, false}, {303, false, true, false, false},  {304, false, true, true, false},
        {305, false, true, false, true},  {306, false, false, false, false}, {400, true, true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPermissionTypeListed(c.type, none), c.none) << c.type;
        EXPECT_EQ(IsPermissionTypeListed(c.type, all), c.all) << c.type;
        EXPECT_EQ(IsPermissionTypeListed(c.type, decodeOnly), c.decode) << c.type;
        EXPECT_EQ(IsPermissionTypeListed(c.type, cascadeOnly), c.cascade) << c.type;
    }
}
