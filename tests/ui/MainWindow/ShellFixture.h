#pragma once

// The user interface started once for the test program: the store with its
// own pages, fake pages of later modules, three plug-ins (one without a page
// factory), the element manager, and the data controller over fakes.

#include <vector>

#include "MainWindowTestSupport.h"

namespace mainwintest {

struct CShell
{
    CShell();

    CFakeAppPlugin map;
    CFakeAppPlugin wall;
    CFakeAppPlugin bare;
    CFakeFactory mapFactory;
    CFakeFactory wallFactory;
    CFakePage* mapPage;
    CFakePage* wallPage;
    std::vector<CFakePage*> own;
    CFakePage* noWidget = nullptr;
    CDialogPage* options = new CDialogPage;
};

CShell& Shell();

} // namespace mainwintest
