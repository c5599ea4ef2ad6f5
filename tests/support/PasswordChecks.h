#pragma once

// Watches the password hash checks while it lives: each check's settings in
// the order they ran and, when given, the first one held on its thread until
// a piece of the test has run on the GUI thread (what the operator meets
// while a check runs).

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

#include "logical/Common/SecretStore.h"

namespace testsupport {

class CPasswordChecks
{
public:
    explicit CPasswordChecks(std::function<void()> whileHeld = nullptr) : m_whileHeld(std::move(whileHeld))
    {
        orka6300::SecretStore::SetVerifyHook([this](const std::string& settings) { Seen(settings); });
    }
    ~CPasswordChecks() { orka6300::SecretStore::SetVerifyHook(nullptr); }
    CPasswordChecks(const CPasswordChecks&) = delete;
    CPasswordChecks& operator=(const CPasswordChecks&) = delete;

    std::vector<std::string> Settings() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_settings;
    }
    int Count() const { return static_cast<int>(Settings().size()); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_settings.clear();
    }

private:
    void Seen(const std::string& settings)
    {
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_settings.push_back(settings);
            hold = m_whileHeld && !m_held;
            m_held = m_held || hold;
        }
        if (!hold)
            return;
        std::promise<void> done;
        {
            std::lock_guard<std::mutex> lock(Posted().mutex);
            Posted().run = m_whileHeld;
            Posted().done = &done;
        }
        // The call carries nothing: what it runs waits under the lock.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                std::function<void()> run;
                std::promise<void>* done = nullptr;
                {
                    std::lock_guard<std::mutex> lock(Posted().mutex);
                    run = Posted().run;
                    done = Posted().done;
                }
                run();
                done->set_value();
            },
            Qt::QueuedConnection);
        done.get_future().wait();
    }

    struct PostedRun
    {
        std::mutex mutex;
        std::function<void()> run;
        std::promise<void>* done = nullptr;
    };
    static PostedRun& Posted()
    {
        static PostedRun posted;
        return posted;
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_settings;
    std::function<void()> m_whileHeld;
    bool m_held = false;
};

} // namespace testsupport
