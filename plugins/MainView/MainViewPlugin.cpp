/*
 * Makes the main view's page on the first request, hands out that same page afterwards and deletes
 * it on release. The QPointer turns null if another owner deletes the page first, so a later
 * release deletes nothing twice.
 */
#include "MainViewPlugin.h"

#include <QApplication>

#include "MainViewPage.h"

namespace MainView {

CMainViewPlugin::CMainViewPlugin() = default;

CMainViewPlugin::~CMainViewPlugin() { Release(); }

void CMainViewPlugin::Release() { delete m_page.data(); }

orka6300::IAbstractWidget* CMainViewPlugin::GetDefaultWidget()
{
    if (!m_page && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        m_page = new CMainViewPage;
    return m_page.data();
}

orka6300::IAbstractWidget* CMainViewPlugin::CreateWidget(const std::string& frameId)
{
    return frameId == "MainView" ? GetDefaultWidget() : nullptr;
}

void CMainViewPlugin::OnMainWindowClosing()
{
    if (m_page)
        m_page->StopAll();
}

} // namespace MainView
