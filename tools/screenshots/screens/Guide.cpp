// The first-use guide on the demo installation, with the device management
// module lent to it: the home page and the three steps.

#include <QPushButton>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "ui/DeviceManagement/ResourceMgr.h"
#include "ui/MainWindow/Title/Guide/GuideDlg.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/RecordSchedule/RecordSchedule.h"

namespace {

using OrkaScreens::CControllerSession;

// The module and its session go after the guide has given the page back.
class CGuideSession : public QObject
{
public:
    CGuideSession() : m_session(new CControllerSession(nullptr)), m_module(new Orka6300::CResourceMgr)
    {
        m_module->OnUserLogin();
        Orka6300::CViewStoregeManager::Instance()->AddModule(m_module, QString());
        // The shell registers the guide's record schedule page at start.
        Orka6300::CGuideDlg::SetRecordScheduleMaker([] { return new Orka6300::CRecordSchedule; });
    }
    ~CGuideSession() override
    {
        delete m_module;
        delete m_session;
    }

private:
    CControllerSession* m_session;
    Orka6300::CResourceMgr* m_module;
};

// The guide after the operator pressed these buttons.
QWidget* Guide(std::initializer_list<const char*> clicks)
{
    auto* session = new CGuideSession;
    auto* guide = new Orka6300::CGuideDlg;
    session->setParent(guide);
    for (const char* name : clicks) {
        if (auto* button = guide->findChild<QPushButton*>(QLatin1String(name)))
            button->click();
    }
    OrkaGUIToolkit::qWait(100);
    return guide;
}

} // namespace

ORKA_SCREEN("guide-home") { return Guide({"pHomeBtn"}); }

ORKA_SCREEN("guide-step-1") { return Guide({}); }

ORKA_SCREEN("guide-step-2") { return Guide({"pNextBtn"}); }

ORKA_SCREEN("guide-step-3") { return Guide({"pNextBtn", "pNextBtn"}); }
