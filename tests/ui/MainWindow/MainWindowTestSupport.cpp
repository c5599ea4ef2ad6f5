// The fakes shared by the main window tests.

#include "MainWindowTestSupport.h"

#include "OrkaGUIToolkit/WarningDlg.h"

#include "UiDataController/PublicClientController.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/MainWindowManager.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace mainwintest {

// Fake pages, a fake plug-in factory and fake services record what the main window does to them,
// and two functions start and end a real window over them. A page enters its ID in a shared static
// set when built and takes it out when destroyed, so a test can see which pages live. Starting
// fills the module store before the window is made; ending releases the store's own pages before
// the windows go.
std::set<std::string>& LivePages()
{
    static std::set<std::string> pages;
    return pages;
}

void RegisterFakeAlarmPanel(Orka6300::CViewStoregeManager* store)
{
    store->RegisterOwnModule(QStringLiteral("AlarmEvent"), [] { return new CFakeAlarmPanel; });
}

CFakePage::CFakePage(const QString& id, const QString& title) : m_id(id), m_title(title.isEmpty() ? id : title)
{
    LivePages().insert(id.toStdString());
}

CFakePage::~CFakePage() { LivePages().erase(m_id.toStdString()); }

bool CFakePage::AskLeave()
{
    if (keep)
        return false;
    if (modified) {
        ++leaveAsked;
        // The answer is dropped, so the page agrees to be left whichever button is pressed. The
        // count is raised first, so an action run on the open dialog already sees it.
        OrkaGUIToolkit::CWarningDlg::AskToSave(
            QStringLiteral("Information"),
            m_title + QStringLiteral(" parameters have been modified, do you want to save?"), this);
    }
    return true;
}

QWidget* CDialogPage::GetWidget()
{
    if (dialog == nullptr) {
        dialog = new QDialog;
        ++built;
    }
    return dialog;
}

// Clearing the pointer makes the next GetWidget build a new dialog and raise `built` again; with
// no dialog the delete does nothing.
void CDialogPage::ReleaseWidget()
{
    delete dialog;
    dialog = nullptr;
}

// This dialog belongs to the given parent and is not the cached one, so ReleaseWidget leaves it
// alone. Page 3 gives the name "options-page-3".
QDialog* CDialogPage::CreateSystemOptionDialog(QWidget* parent, int page)
{
    ++madeForFrame;
    auto* made = new QDialog(parent);
    made->setObjectName(QStringLiteral("options-page-%1").arg(page));
    return made;
}

orka6300::IAbstractWidget* CFakeFactory::CreateWidget(const std::string& frameId)
{
    asked.push_back(frameId);
    // Refused IDs are recorded in `asked` too, but add nothing to `made`.
    if (frameId != "Street" && !frameId.empty())
        return nullptr;
    made.push_back(new CFakePage(frameId.empty() ? QStringLiteral("Screen") : QStringLiteral("Street")));
    return made.back();
}

// One page that still has a parent turns the flag false for good. The pages in `made` are read
// here, so they must still exist.
void CFakeFactory::OnMainWindowClosing()
{
    ++windowClosing;
    pagesDetachedAtClosing = true;
    if (defaultPage != nullptr && defaultPage->parentWidget() != nullptr)
        pagesDetachedAtClosing = false;
    for (CFakePage* page : made)
        pagesDetachedAtClosing = pagesDetachedAtClosing && page->parentWidget() == nullptr;
}

bool CFakeServices::GetCurrentUserInfo(int& id, std::string& name, int& role)
{
    id = 1;
    name = "admin";
    role = 0;
    return true;
}

bool CFakeServices::InsertSystemLog(const CSystemLogRecord& log)
{
    systemLogs.push_back(log.LogType);
    return true;
}

CFakeServices& Services()
{
    static CFakeServices services;
    return services;
}

Orka6300::CMainWindow* StartMainWindow(orka6300::IGroupManager* groups, Orka6300::AppPluginSource source,
                                       const std::function<void(Orka6300::CViewStoregeManager*)>& addModules,
                                       const Orka6300::ModuleMaker& alarmPanel)
{
    auto* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::CreateInstance(qApp);
    controller->InitController(&Services(), &Services(), nullptr, groups);
    Orka6300::CViewStoregeManager* store = Orka6300::CViewStoregeManager::Instance();
    store->SetAppPluginSource(std::move(source));
    if (alarmPanel)
        store->RegisterOwnModule(QStringLiteral("AlarmEvent"), alarmPanel);
    else
        mainwintest::RegisterFakeAlarmPanel(store);
    store->CreateModules();
    if (addModules)
        addModules(store);
    Orka6300::CViewElementManager::Instance()->Init();
    store->NotifyCreated();
    auto* window = new Orka6300::CMainWindow;
    window->show();
    QTest::qWait(150); // past the start's guide check
    return window;
}

void EndMainWindows(const std::vector<Orka6300::CMainWindow**>& windows)
{
    Orka6300::CViewStoregeManager::Instance()->ReleaseOwnModules();
    // The pointers are passed by address so that the caller's own variables become null; one that
    // is null already does no harm.
    for (Orka6300::CMainWindow** window : windows) {
        delete *window;
        *window = nullptr;
    }
    Orka6300::CMainWindowManager::Instance()->SetMainWindow(nullptr);
}

void OnNextModal(std::function<void(QDialog*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The caller is usually blocked in exec(), whose event loop keeps this timer running. It polls
    // every 20 ms until a modal dialog is active, and stops before the action so that a slow
    // action cannot be run twice.
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

} // namespace mainwintest
