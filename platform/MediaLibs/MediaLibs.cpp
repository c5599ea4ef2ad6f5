/*
 * Opens the five media libraries at the first call that needs them and keeps their function
 * addresses in one table. Load runs Fill at most once; on success it publishes the table through
 * an atomic pointer, on failure it keeps the reason and sets a flag. The wrappers in the header
 * reach the table through detail::Get, which reads that pointer first and loads only for calls
 * that use the libraries. The outcome is final: a failed load isn't tried again.
 */
#include "MediaLibs/MediaLibs.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "Base/Log.h"

namespace MediaLibs {

namespace {

// The values index both kNames and the handles in Fill, so the two orders must match. The names
// are also the first arguments in ORKA_MEDIA_FUNCTIONS. kLibraries is the count and stays last.
enum Library
{
    avutil,
    swresample,
    swscale,
    avcodec,
    avformat,
    kLibraries
};

// By the major versions of the headers built against: another major version
// has another interface.
const char* const kNames[kLibraries] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

// The error text is written only inside the call_once, and Load reads it after call_once has
// returned, so it needs no lock.
struct State
{
    std::once_flag once;
    std::atomic<const Table*> table{nullptr};
    std::atomic<bool> failed{false};
    std::string error;
};

State& Loader()
{
    static State state;
    return state;
}

template <class F>
bool Find(void* handle, const char* library, const char* name, F& slot, std::string& error)
{
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (slot == nullptr)
        error = std::string(library) + " has no " + name;
    return slot != nullptr;
}

// Every library opened (kept for the process's life: their functions may be
// called until it ends) and every function found; false with the reason.
bool Fill(Table& table, std::string& error)
{
    // The handles are dropped without a dlclose, on failure too.
    void* handles[kLibraries] = {};
    for (int i = 0; i < kLibraries; ++i) {
        // Their symbols stay theirs: nothing loaded later binds to them by chance.
        handles[i] = dlopen(kNames[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr) {
            const char* why = dlerror();
            error = std::string(kNames[i]) + " could not be loaded: " + (why ? why : "unknown reason");
            return false;
        }
    }
// Each list entry becomes one Find that fills the Table slot of the same name; the first missing
// function returns from Fill itself.
#define ORKA_MEDIA_FIND(library, name, kind)                                                                           \
    if (!Find(handles[library], kNames[library], #name, table.name, error))                                            \
        return false;
    ORKA_MEDIA_FUNCTIONS(ORKA_MEDIA_FIND)
#undef ORKA_MEDIA_FIND
    return true;
}

} // namespace

bool Load(std::string* error)
{
    State& state = Loader();
    std::call_once(state.once, [&state] {
        static Table table;
        if (Fill(table, state.error))
            state.table.store(&table, std::memory_order_release);
        else {
            state.failed.store(true, std::memory_order_release);
            ORKA_LOG_ERROR("jw",
                           "The media libraries are missing, no picture or sound can be decoded, encoded or "
                           "written: %s",
                           state.error.c_str());
        }
    });
    // The table is published only when complete, so a non-null pointer means every slot is set.
    const bool loaded = state.table.load(std::memory_order_acquire) != nullptr;
    if (!loaded && error != nullptr)
        *error = state.error;
    return loaded;
}

bool Loaded() { return Loader().table.load(std::memory_order_acquire) != nullptr; }

bool LoadFailed() { return Loader().failed.load(std::memory_order_acquire); }

namespace detail {

const Table* Get(Kind kind)
{
    State& state = Loader();
    if (const Table* table = state.table.load(std::memory_order_acquire))
        return table;
    // A release gets null here without starting a load, and the wrapper then does nothing.
    if (kind == Kind::Release || !Load())
        return nullptr;
    return state.table.load(std::memory_order_acquire);
}

} // namespace detail

} // namespace MediaLibs
