/*
 * Holds the table of screens, filled while static objects are initialised, and two side tables
 * keyed by window pointer: what a shot waits for, and what runs before the window is deleted. A
 * factory adds to the side tables while it builds its window, and the program takes the entries
 * out again when it reaches that step. Nothing here locks, so the calls belong on one thread.
 */
#include "ScreenRegistry.h"

#include <cstdio>
#include <cstdlib>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "OrkaGUIToolkit/GuiUtil.h"

namespace OrkaScreens {

std::map<QString, Factory>& Registry()
{
    // Made on the first call, so registrations from other files' static initialisers find it
    // whatever order they run in.
    static std::map<QString, Factory> registry;
    return registry;
}

bool Register(const char* name, Factory factory)
{
    // emplace keeps the first entry and reports false for a name already present.
    if (!Registry().emplace(QString::fromUtf8(name), factory).second) {
        std::fprintf(stderr, "screen registered twice: %s\n", name);
        std::abort();
    }
    return true;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // A condition that already holds costs no wait. It is called again after the loop, so it must
    // bear repeated calls.
    while (!done() && timer.elapsed() < timeoutMs)
        OrkaGUIToolkit::qWait(50);
    return done();
}

namespace {

std::map<QWidget*, std::function<bool()>>& ShotConditions()
{
    static std::map<QWidget*, std::function<bool()>> conditions;
    return conditions;
}

} // namespace

void ShootWhen(QWidget* window, std::function<bool()> ready)
{
    std::function<bool()>& condition = ShotConditions()[window];
    // Three conditions nest as (a && b) && c, so a later one is not asked until the earlier ones
    // hold.
    if (condition)
        condition = [earlier = std::move(condition), ready = std::move(ready)] { return earlier() && ready(); };
    else
        condition = std::move(ready);
}

void ShootAfter(QWidget* window, int delayMs, std::function<void()> step)
{
    // Shared by the timer's step and the condition, whichever lives longer.
    auto done = std::make_shared<bool>(false);
    // The window is the timer's context: if it is destroyed first, the step does not run.
    QTimer::singleShot(delayMs, window, [step = std::move(step), done] {
        step();
        *done = true;
    });
    ShootWhen(window, [done] { return *done; });
}

std::function<bool()> TakeShotCondition(QWidget* window)
{
    auto found = ShotConditions().find(window);
    if (found == ShotConditions().end())
        return [] { return true; };
    std::function<bool()> ready = std::move(found->second);
    ShotConditions().erase(found);
    return ready;
}

namespace {

std::map<QWidget*, std::function<void()>>& DeleteActions()
{
    static std::map<QWidget*, std::function<void()>> actions;
    return actions;
}

} // namespace

// A second action for the same window replaces the first, unlike the conditions above, which add
// up.
void BeforeDelete(QWidget* window, std::function<void()> action) { DeleteActions()[window] = std::move(action); }

void RunBeforeDelete(QWidget* window)
{
    auto found = DeleteActions().find(window);
    if (found == DeleteActions().end())
        return;
    // Taken out of the table before it runs, so the action may itself change the table.
    std::function<void()> action = std::move(found->second);
    DeleteActions().erase(found);
    action();
}

} // namespace OrkaScreens
