#pragma once

// The notice shown now in the screen's corner, as a window of its own for a
// shot (the one shown is hidden): what a screen's flow told.

#include "UiDataController/Widgets/InformationMgr.h"

namespace OrkaScreens {

inline UiDataController::CNoticeWidget* CopyOfShownNotice()
{
    UiDataController::CNoticeWidget* shown = UiDataController::CInformationMgr::Instance()->GetNoticeWidget();
    auto* notice = new UiDataController::CNoticeWidget;
    notice->ShowText(QStringLiteral("Information"), shown != nullptr ? shown->GetText() : QString(), nullptr);
    if (shown != nullptr)
        shown->hide();
    notice->hide();
    return notice;
}

} // namespace OrkaScreens
