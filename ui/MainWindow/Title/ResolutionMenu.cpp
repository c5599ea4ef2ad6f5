/*
 * Resizes the window that holds the menu and keeps its five entries mutually exclusive. A click
 * runs the entry's slot and ends in ShowAt, which does nothing when SizedWindow finds no suitable
 * window; OnUpdateResolution works the other way and derives the mark from the window's present
 * state. The resolution numbers double as indexes for GetAction, so the two orders must agree.
 */
#include "ui/MainWindow/Title/ResolutionMenu.h"

#include <QActionGroup>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "ui/MainWindow/State/MainWindowState.h"

namespace Orka6300 {

CResolutionMenu::CResolutionMenu(QWidget* parent) : OrkaGUIToolkit::CMenu(parent)
{
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    auto make = [this, group](const QString& text, void (CResolutionMenu::*slot)()) {
        auto* action = new QAction(text, this);
        action->setCheckable(true);
        group->addAction(action);
        addAction(action);
        // Bound to triggered, which setChecked does not emit, so moving the mark from code does
        // not resize the window again.
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_p1024Action = make(tr("1024*768"), &CResolutionMenu::OnChangSizeTo1024);
    m_p1280Action = make(tr("1280*1024"), &CResolutionMenu::OnChangSizeTo1280);
    m_p1440Action = make(tr("1440*900"), &CResolutionMenu::OnChangSizeTo1440);
    m_p1680Action = make(tr("1680*1050"), &CResolutionMenu::OnChangSizeTo1680);
    m_pFullAction = make(tr("Full Screen"), &CResolutionMenu::OnChangSizeToFull);
}

QAction* CResolutionMenu::GetAction(int index) const
{
    // Listed in the order of the resolution numbers; an index outside 0 to 4 gives null.
    const QAction* const actions[] = {m_p1024Action, m_p1280Action, m_p1440Action, m_p1680Action, m_pFullAction};
    return index >= 0 && index < 5 ? const_cast<QAction*>(actions[index]) : nullptr;
}

QWidget* CResolutionMenu::SizedWindow() const
{
    QWidget* window = OrkaGUIToolkit::GetIndependentWindow(const_cast<CResolutionMenu*>(this), "QMenu");
    // The cast is only a test that the window can be sized this way, and a null window fails it
    // too.
    return dynamic_cast<OrkaGUIToolkit::CWidgetSizeFactory*>(window) != nullptr ? window : nullptr;
}

void CResolutionMenu::ShowAt(int action)
{
    QWidget* window = SizedWindow();
    if (window == nullptr)
        return;
    if (action == ResolutionFull)
        OrkaGUIToolkit::CWidgetSizeFactory::ShowFullScreen(window);
    else
        OrkaGUIToolkit::CWidgetSizeFactory::ShowNormal(window, GetResolutionSize(action));
}

void CResolutionMenu::OnChangSizeTo1024() { ShowAt(Resolution1024); }

void CResolutionMenu::OnChangSizeTo1280() { ShowAt(Resolution1280); }

void CResolutionMenu::OnChangSizeTo1440() { ShowAt(Resolution1440); }

void CResolutionMenu::OnChangSizeTo1680() { ShowAt(Resolution1680); }

void CResolutionMenu::OnChangSizeToFull() { ShowAt(ResolutionFull); }

void CResolutionMenu::OnUpdateResolution()
{
    QWidget* window = SizedWindow();
    if (window == nullptr)
        return;
    const int action = GetCheckedResolution(OrkaGUIToolkit::CWidgetSizeFactory::IsFullScreen(window), window->size());
    if (QAction* checked = GetAction(action))
        checked->setChecked(true);
}

void CResolutionMenu::OnShowResolution(int width, int height)
{
    const int action = GetRequestedResolution(QSize(width, height));
    // A size that matches no entry leaves both the window and the mark alone.
    if (action == ResolutionNone)
        return;
    ShowAt(action);
    GetAction(action)->setChecked(true);
}

} // namespace Orka6300
