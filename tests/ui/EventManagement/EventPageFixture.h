#pragma once

// What the event page tests share: the demo devices' addresses, device call
// counts and block words, tree and table look-ups, an action run as the wait
// dialog shows, and a fixture that starts the logic layer, logs "super" in
// and shows the event management module on one tab.

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/WaitDialog.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexSim.h"
#include "tests/support/FindRow.h"
#include "tests/support/ClientControllerFixture.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/EventManagement.h"

namespace eventtest {

const char* const kRecorder = "127.0.0.11";
const char* const kEntrance = "127.0.0.21";
const char* const kYard = "127.0.0.22";
const unsigned short kPort = 8000;

using Block = std::vector<unsigned char>;

// The writes of one command since the call log was last cleared.
inline int SetCalls(unsigned int command)
{
    int calls = 0;
    for (const VexSim::Call& call : VexSim::CallLog())
        calls += call.function == "VEX_SetDVRConfig" && call.arg1 == command ? 1 : 0;
    return calls;
}

inline std::uint32_t U32(const Block& block, size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, block.data() + at, 4);
    return v;
}

inline void PutU32(Block& block, size_t at, std::uint32_t v) { std::memcpy(block.data() + at, &v, 4); }

inline QStringList Events() { return UiDataController::CInformationMgr::Instance()->GetEvents(); }

// The event configuration log rows of an element (a camera or an alarm input).
inline int EventLogCount(int elementID)
{
    return std::stoi(assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = 610 AND ElementID = " +
                                          std::to_string(elementID)));
}

// Each row's text, with "*" when checked.
inline QStringList Rows(CCheckTableWidget* table)
{
    QStringList rows;
    for (int r = 0; r < table->TopLevelItemCount(); ++r)
        rows << table->GetText(r, 0) + (table->GetCheckState(r, 0) ? "*" : "");
    return rows;
}

// The row whose ID role holds the ID.
inline QModelIndex RowWithID(QAbstractItemModel* model, int role, int id)
{
    return FindRow(
        model, [&](const QModelIndex& index) { return index.data(role).isValid() && index.data(role).toInt() == id; });
}

// Runs the action once, as the first wait dialog shows: the GUI thread is
// then inside a page's worker run, as signals of the models may reach it.
class CWhileWaiting : public QObject
{
public:
    explicit CWhileWaiting(std::function<void()> action) : m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~CWhileWaiting() override { qApp->removeEventFilter(this); }
    bool Done() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Show && qobject_cast<OrkaGUIToolkit::ChaseDialog*>(watched)) {
            m_done = true;
            m_action();
        }
        return false;
    }

private:
    std::function<void()> m_action;
    bool m_done = false;
};

// The logic layer on the demo installation with "super" logged in and the
// module shown on its tab; the hooks add what a page's tests need.
class EventPageFixture : public ClientControllerFixture
{
protected:
    explicit EventPageFixture(int tab) : m_tab(tab) {}

    void SetUp() override
    {
        ASSERT_TRUE(VEX_Init()); // the demo network, read once for the process
        ASSERT_NO_FATAL_FAILURE(BeforeStart());
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        UiDataController::CInformationMgr::Instance();
        UiDataController::InstallInformationSink(&m_sink);
        EnsureUser("super", "Super.Pass1", 0);
        ASSERT_NO_FATAL_FAILURE(BeforeLogin());
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        ASSERT_NO_FATAL_FAILURE(AfterLogin());
        m_module = std::make_unique<Orka6300::CEventManagement>();
        m_module->resize(1060, 648);
        m_module->show();
        W<QTabWidget>("m_pTabWidget")->setCurrentIndex(m_tab);
        VexSim::ClearCallLog();
    }

    void TearDown() override
    {
        m_module.reset();
        BeforeLogout();
        UiDataController::CInformationMgr::DeleteInstance();
        Users()->Logout();
        AfterLogout();
        ClientControllerFixture::TearDown();
    }

    // The simulated network before the logic layer starts.
    virtual void BeforeStart() {}
    // With the logic layer running, before "super" logs in.
    virtual void BeforeLogin() {}
    // Waits for the elements the tests use.
    virtual void AfterLogin() {}
    // After the module went: what the tests added to the logic layer.
    virtual void BeforeLogout() {}
    // The devices' blocks and settings back as the demo has them.
    virtual void AfterLogout() {}

    // Empties the blocks of these commands on channels -1 to lastChannel.
    static void ResetBlocks(std::initializer_list<const char*> addresses, std::initializer_list<unsigned int> commands,
                            int lastChannel)
    {
        for (const char* address : addresses)
            for (unsigned int command : commands)
                for (int channel = -1; channel <= lastChannel; ++channel)
                    VexSim::SetBlock(address, kPort, command, channel, {});
    }

    template <class T>
    T* W(const char* name) const
    {
        T* widget = m_module->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    std::unique_ptr<Orka6300::CEventManagement> m_module;

private:
    int m_tab;
};

} // namespace eventtest
