#pragma once

// The preview engine's folders and limits, shared by the engine and its test control.

#include <mutex>
#include <string>

namespace PreviewLogical {

struct CPreviewSettings
{
    static constexpr unsigned long long kDefaultMinFree = 64ULL * 1024 * 1024;
    static constexpr int kDefaultLostMs = 3000;
    static constexpr int kDefaultRetryMs = 3000;

    std::mutex mutex;
    std::string videoFolder;
    std::string pictureFolder;
    unsigned long long minFree = kDefaultMinFree;
    int lostMs = kDefaultLostMs;
    int retryMs = kDefaultRetryMs;

    unsigned long long MinFreeBytes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return minFree;
    }
    void Timing(int& lost, int& retry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lost = lostMs;
        retry = retryMs;
    }
};

CPreviewSettings& Settings();
std::string VideoFolder();
std::string PictureFolder();
unsigned long long FreeBytes(const std::string& folder);

} // namespace PreviewLogical
