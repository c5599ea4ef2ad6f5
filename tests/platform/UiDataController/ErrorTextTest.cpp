// The text of a change the Entity store refused names the cause the volume
// gives and what to do, as the pages show it after their own failure text.

#include <gtest/gtest.h>

#include "UiDataController/PublicClientController.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Entity/EntityServices.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"

namespace {

TEST(ErrorTextTest, AChangeTheEntityStoreRefusedIsToldWithItsCause)
{
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString head = QString::fromStdString("The change could not be saved: " + folder.Path("Entity") + ". ");
    struct Case
    {
        ZUT_Fault fault;
        QString says;
    } const cases[] = {
        {ZUT_FAULT_FULL,
         head + "The volume holding it is full (0 bytes free). Free space on it, then try again. (0-120)"},
        {ZUT_FAULT_READ_ONLY,
         head + "Its folder is on a read-only volume. Make the folder writable, then try again. (0-120)"},
    };
    for (const Case& c : cases) {
        testsupport::CRefusingVolume volume(folder.Path(), c.fault);
        orka6300::SetEntityRefused(
            orka6300::GetEntityDBConn()->Write("INSERT INTO Grouping (ID, Name) VALUES (99, 'refused')"));
        EXPECT_EQ(c.says.toStdString(),
                  CPublicClientController::GetErrorInfoByCode(0, orka6300::kEntityStoreRefused).toStdString());
    }
}

} // namespace
