/*
 * Picks the list entry after the editor: 1000 becomes 11, and an unchanged, undrawn choice keeps
 * the list's own.
 */
#include "ui/MainWindow/Common/Schedule/State/EditorChoice.h"

#include "OrkaGUIToolkit/Core/Schedule.h"

namespace EditorChoice {

int ShownAfterEditor(int shown, int opened, int accepted, bool edited)
{
    if (accepted != opened || edited)
        return accepted == OrkaGUIToolkit::kCustomTemplateIndex ? kCustomEntry : accepted;
    return shown;
}

} // namespace EditorChoice
