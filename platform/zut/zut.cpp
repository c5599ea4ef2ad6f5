#include "zut/zut.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

thread_local int t_lastError = 0;
thread_local std::string t_dsoError;

int Fail(int code)
{
    t_lastError = code;
    return -1;
}

// One list entry with its host socket address right behind it.
struct Node
{
    ZUT_AddrInfo info;
    sockaddr_storage storage;
};

} // namespace

// ---- Time, debug output, last error -------------------------------------------

void ZUT_Sleep(unsigned int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

unsigned long long ZUT_GetTickCount()
{
    return static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void ZUT_OutputDebug(const char* format, ...)
{
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n >= 0) {
        std::string text(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<std::size_t>(n));
        // One write call so that lines of several threads do not interleave.
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    va_end(args);
}

int ZUT_GetLastError() { return t_lastError; }

void ZUT_SetLastError(int code) { t_lastError = code; }

// ---- Addresses ----------------------------------------------------------------

int ZUT_InetPton(int family, const char* text, void* dst)
{
    if (text == nullptr || dst == nullptr)
        return Fail(EINVAL);
    int hostFamily;
    if (family == ZUT_AF_INET)
        hostFamily = AF_INET;
    else if (family == ZUT_AF_INET6 || family == AF_INET6)
        hostFamily = AF_INET6;
    else
        return Fail(EAFNOSUPPORT);
    const int rc = inet_pton(hostFamily, text, dst);
    if (rc == 1)
        return 1;
    return Fail(rc == 0 ? EINVAL : errno);
}

int ZUT_GetAddressInfo(const char* node, const char* service, const ZUT_AddrInfo* hints, ZUT_AddrInfo** result)
{
    if (result == nullptr)
        return Fail(EINVAL);
    *result = nullptr;
    if (node == nullptr && service == nullptr)
        return Fail(EAI_NONAME);

    addrinfo h;
    std::memset(&h, 0, sizeof h);
    h.ai_family = AF_UNSPEC;
    h.ai_socktype = SOCK_STREAM;
    if (hints != nullptr) {
        if (hints->ai_family == ZUT_AF_INET)
            h.ai_family = AF_INET;
        else if (hints->ai_family == ZUT_AF_INET6)
            h.ai_family = AF_INET6;
        h.ai_socktype = hints->ai_socktype;
        h.ai_flags = hints->ai_flags;
    }

    addrinfo* list = nullptr;
    const int rc = getaddrinfo(node, service, &h, &list);
    if (rc != 0)
        return Fail(rc == EAI_SYSTEM ? errno : rc);

    ZUT_AddrInfo* head = nullptr;
    ZUT_AddrInfo** tail = &head;
    for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if (a->ai_addr == nullptr || (a->ai_family != AF_INET && a->ai_family != AF_INET6))
            continue;
        Node* n = new Node;
        std::memset(n, 0, sizeof *n);
        ZUT_AddrInfo& info = n->info;
        info.ai_flags = a->ai_flags;
        info.ai_socktype = a->ai_socktype;
        info.ai_protocol = a->ai_protocol;
        if (a->ai_family == AF_INET) {
            info.ai_family = ZUT_AF_INET;
            info.ai_addrlen = 4;
            std::memcpy(info.ai_address, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, 4);
        } else {
            info.ai_family = ZUT_AF_INET6;
            info.ai_addrlen = 16;
            std::memcpy(info.ai_address, &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr, 16);
        }
        const std::size_t len = std::min<std::size_t>(a->ai_addrlen, sizeof n->storage);
        std::memcpy(&n->storage, a->ai_addr, len);
        info.ai_addr = reinterpret_cast<sockaddr*>(&n->storage);
        info.ai_sockaddrlen = len;
        if (a->ai_canonname != nullptr)
            info.ai_canonname = strdup(a->ai_canonname);
        *tail = &info;
        tail = &info.ai_next;
    }
    freeaddrinfo(list);
    if (head == nullptr)
        return Fail(EAI_NONAME);
    *result = head;
    return 0;
}

void ZUT_FreeAddressInfo(ZUT_AddrInfo* list)
{
    while (list != nullptr) {
        ZUT_AddrInfo* next = list->ai_next;
        std::free(list->ai_canonname);
        // info is the first member of its Node.
        delete reinterpret_cast<Node*>(list);
        list = next;
    }
}

// ---- Files --------------------------------------------------------------------

int ZUT_OpenRegularFile(const char* path, int flags, int mode)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // Without waiting, should it have become something else since.
    const int fd = open(path, flags | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(mode));
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

int ZUT_CopyFile(const char* src, const char* dst, int failIfExists)
{
    if (src == nullptr || dst == nullptr)
        return Fail(EINVAL);
    const int in = ZUT_OpenRegularFile(src, O_RDONLY, 0);
    if (in < 0)
        return Fail(errno);
    struct stat st;
    if (fstat(in, &st) != 0) {
        const int e = errno;
        close(in);
        return Fail(e);
    }
    const int out = ZUT_OpenRegularFile(dst, O_WRONLY | O_CREAT | (failIfExists ? O_EXCL : O_TRUNC),
                                        static_cast<int>(st.st_mode & 0777));
    if (out < 0) {
        const int e = errno;
        close(in);
        return Fail(e);
    }
    char buf[65536];
    int result = 0;
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result = Fail(errno);
            break;
        }
        ssize_t off = 0;
        while (off < n) {
            const ssize_t w = write(out, buf + off, static_cast<std::size_t>(n - off));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                result = Fail(errno);
                break;
            }
            off += w;
        }
        if (result != 0)
            break;
    }
    close(in);
    if (close(out) != 0 && result == 0)
        result = Fail(errno);
    return result;
}

int ZUT_DeleteFile(const char* path)
{
    if (path == nullptr)
        return Fail(EINVAL);
    if (unlink(path) != 0)
        return Fail(errno);
    return 0;
}

int ZUT_RenameFile(const char* src, const char* dst)
{
    if (src == nullptr || dst == nullptr)
        return Fail(EINVAL);
    if (rename(src, dst) != 0)
        return Fail(errno);
    return 0;
}

int ZUT_RenameFileNoReplace(const char* src, const char* dst)
{
    if (src == nullptr || dst == nullptr)
        return Fail(EINVAL);
    if (renameat2(AT_FDCWD, src, AT_FDCWD, dst, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return Fail(errno);
    // A file system without the no-replace rename: a hard link claims dst
    // atomically (it fails on an existing one), then src goes.
    if (link(src, dst) != 0)
        return Fail(errno);
    if (unlink(src) != 0) {
        const int error = errno;
        unlink(dst);
        return Fail(error);
    }
    return 0;
}

// ---- Dynamic libraries --------------------------------------------------------

ZUT_DSO_HANDLE ZUT_LoadDSo(const char* path)
{
    if (path == nullptr) {
        t_dsoError = "no path";
        Fail(EINVAL);
        return nullptr;
    }
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char* e = dlerror();
        t_dsoError = e ? e : "dlopen failed";
        Fail(ENOENT);
        return nullptr;
    }
    t_dsoError.clear();
    return h;
}

int ZUT_UnloadDSo(ZUT_DSO_HANDLE handle)
{
    if (handle == nullptr)
        return Fail(EINVAL);
    if (dlclose(handle) != 0) {
        const char* e = dlerror();
        t_dsoError = e ? e : "dlclose failed";
        return Fail(EINVAL);
    }
    return 0;
}

void* ZUT_GetDSoSym(ZUT_DSO_HANDLE handle, const char* name)
{
    if (handle == nullptr || name == nullptr) {
        Fail(EINVAL);
        return nullptr;
    }
    dlerror();
    void* p = dlsym(handle, name);
    if (p == nullptr) {
        const char* e = dlerror();
        t_dsoError = e ? e : "symbol not found";
        Fail(ENOENT);
    }
    return p;
}

const char* ZUT_DSoError() { return t_dsoError.c_str(); }
