// The contact sheets of the program's pictures, on the dark skin and on a
// light page.
#include "ContactSheet.h"
#include "ScreenRegistry.h"
#include "pictures/All.h"

ORKA_SCREEN("pictures-dark")
{
    return new OrkaScreens::CContactSheet(QColor(0x1b, 0x24, 0x2d), QColor(0xc8, 0xd2, 0xdc));
}

ORKA_SCREEN("pictures-light")
{
    return new OrkaScreens::CContactSheet(QColor(0xf0, 0xef, 0xef), QColor(0x20, 0x20, 0x20));
}
