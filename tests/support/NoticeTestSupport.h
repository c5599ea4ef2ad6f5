#pragma once

// The notice window at the bottom right of the screen, as widget tests read it.

#include <QString>

#include "UiDataController/Widgets/InformationMgr.h"

// The notice shown now, if any.
inline QString LastNotice()
{
    UiDataController::CNoticeWidget* notice = UiDataController::CInformationMgr::Instance()->GetNoticeWidget();
    return notice != nullptr && notice->isVisible() ? notice->GetText() : QString();
}

inline void ClearNotice()
{
    if (UiDataController::CNoticeWidget* notice = UiDataController::CInformationMgr::Instance()->GetNoticeWidget())
        notice->hide();
}
