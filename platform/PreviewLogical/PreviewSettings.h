#pragma once

// The preview engine's timing of stream loss, shared by the engine and its test control.

#include <mutex>

namespace PreviewLogical {

struct CPreviewSettings
{
    static constexpr int kDefaultLostMs = 3000;
    static constexpr int kDefaultRetryMs = 3000;

    std::mutex mutex;
    int lostMs = kDefaultLostMs;
    int retryMs = kDefaultRetryMs;

    void Timing(int& lost, int& retry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lost = lostMs;
        retry = retryMs;
    }
};

CPreviewSettings& Settings();

} // namespace PreviewLogical
