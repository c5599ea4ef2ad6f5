#pragma once

// A local video player dialog made fresh for each test, with the engine
// control reset around it, its children by object name, its looks, waits
// with the events running and the notice shown since the last look.

#include <gtest/gtest.h>

#include "MediaCore/EngineControl.h"
#include "MultimediaComm/LocalFileSim.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "tests/support/MediaWait.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"

#include <QSlider>
#include <QToolButton>

#include <functional>

class PlayWndFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MediaCore::Control::Reset();
        Notice(); // a notice of an earlier test is not this one's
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
    // Waits with the events running.
    static bool Until(const std::function<bool()>& done, int ms = 10000)
    {
        return TestSupport::WaitFor(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            ms);
    }
    // The looks, also while the dialog is hidden.
    bool Shown(const char* name) { return Child(name)->isVisibleTo(m_wnd); }
    bool Playing() { return Shown("m_pBtnPause") && !Shown("m_pBtnPlay"); }
    bool Paused() { return Shown("m_pBtnNormal") && !Shown("m_pBtnPause"); }
    bool Idle()
    {
        return Shown("m_pBtnPlay") && !Child("m_pBtnStop")->isEnabled() && !Child<QSlider>("m_pSlider")->isEnabled();
    }
    // The notice shown since the last look ("" for none), hidden again, so
    // that each look sees only a notice of its own step.
    static QString Notice()
    {
        auto* notice = UiDataController::CInformationMgr::Instance()->GetNoticeWidget();
        if (!notice || !notice->isVisible())
            return QString();
        notice->hide();
        return notice->GetText();
    }

    CBasePlayWnd* m_wnd = nullptr;
};
