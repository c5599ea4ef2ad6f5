#pragma once

// A local video player dialog made fresh for each test, with the engine
// control reset around it, its children by object name and the last notice.

#include <gtest/gtest.h>

#include "MediaCore/EngineControl.h"
#include "MultimediaComm/LocalFileSim.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"

#include <QToolButton>

class PlayWndFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MediaCore::Control::Reset();
        m_wnd = new CBasePlayWnd(nullptr, true);
    }
    void TearDown() override
    {
        delete m_wnd;
        LocalFileSim::WaitNotices();
        MediaCore::Control::Reset();
    }

    template <class T = QToolButton>
    T* Child(const char* name)
    {
        return m_wnd->findChild<T*>(QString::fromLatin1(name));
    }
    static QString Notice()
    {
        auto* notice = UiDataController::CInformationMgr::Instance()->GetNoticeWidget();
        return notice ? notice->GetText() : QString();
    }

    CBasePlayWnd* m_wnd = nullptr;
};
