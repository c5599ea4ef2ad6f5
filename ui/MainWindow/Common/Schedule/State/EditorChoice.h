#pragma once

// Which template a page's list shows after the schedule editor was accepted.

#include "OrkaGUIToolkit/Core/Schedule.h"

namespace EditorChoice {

// The list's entry of the custom template (the editor's index 1000), after the stored ones.
constexpr int kCustomEntry = OrkaGUIToolkit::kStoredTemplateCount;

// `shown`: the list's template (0-10, or 11 the custom one); `opened`: the
// editor's template when it opened and `accepted` when OK was pressed (0-10,
// or 1000); `edited`: the accepted template was drawn on. The accepted
// template when the operator chose it in the editor or drew on it, since OK
// then means it is what the camera should follow; else the list's own.
int ShownAfterEditor(int shown, int opened, int accepted, bool edited);

} // namespace EditorChoice
