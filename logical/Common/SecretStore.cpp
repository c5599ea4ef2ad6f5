#include "logical/Common/SecretStore.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/Encrypt.h"
#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "zut/zut.h"

namespace orka6300 {
namespace SecretStore {

namespace {

const char kHashPrefix[] = "$argon2id$";
// A hash of a random password, made with HashPassword's cost settings.
const char kNoPasswordHash[] =
    "$argon2id$v=19$m=65536,t=2,p=1$NcmL82vP6oBWFyh23+cYRg$1UzEy6/9J5GO4Jp3eN85D+wfjNYx10NQ+IuvTgf/F/8";

struct VerifyHook
{
    std::mutex mutex;
    std::function<void(const std::string&)> hook;
};

VerifyHook& Hook()
{
    static VerifyHook hook;
    return hook;
}

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;
static_assert(kKeyFileSize == crypto_secretbox_KEYBYTES, "a key file holds one secretbox key");

bool InitSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// read() may move fewer bytes than asked: repeats io until the whole key is moved.
template <class Io>
bool MoveWholeKey(Key& key, Io io)
{
    size_t done = 0;
    while (done < key.size()) {
        const ssize_t n = io(key.data() + done, key.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadKey(int fd, Key& key)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(key.size()))
        return false;
    return MoveWholeKey(key, [fd](unsigned char* at, size_t n) { return ::read(fd, at, n); });
}

bool ReadKeyFile(const std::string& path, Key& key)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ReadKey(fd, key);
    ::close(fd);
    return ok;
}

// Through the file layer's writer, so target is either the whole key or
// untouched, its owner's alone, never written through a link. With replace
// false an existing target is kept (EEXIST). A failure is logged with its
// cause.
bool WriteKeyFile(const std::string& target, const Key& key, bool replace)
{
    ZUT_WholeFileWriter writer;
    const bool written = writer.Open(target.c_str(), 0600 | ZUT_MODE_EXACT) == 0 &&
                         writer.Write(key.data(), key.size()) == 0 &&
                         (replace ? writer.Commit() : writer.CommitNew()) == 0;
    if (!written && writer.Error() != EEXIST)
        ORKA_LOG_ERROR("jw", "The secret key file cannot be written: %s: %s", target.c_str(),
                       std::strerror(writer.Error()));
    return written;
}

// The key last read, and its file.
struct KeyCache
{
    std::mutex mutex;
    std::string path;
    Key key;
};

KeyCache& Cache()
{
    static KeyCache cache;
    return cache;
}

// Loads the installation key, creating the key file when there is none. A
// key file that exists but cannot be read is never replaced: that would lose
// every secret sealed with it.
bool LoadKey(Key& key)
{
    KeyCache& cache = Cache();
    const std::string path = KeyFilePath();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (!cache.path.empty() && cache.path == path) {
        key = cache.key;
        return true;
    }
    bool ok = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // Made whole beside its place; one another process made meanwhile is the key.
        randombytes_buf(key.data(), key.size());
        ok = WriteKeyFile(path, key, false);
        if (!ok)
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd >= 0) {
        ok = ReadKey(fd, key);
        ::close(fd);
    }
    if (!ok) {
        ORKA_LOG_ERROR("jw", "The secret key file cannot be used: %s", path.c_str());
        sodium_memzero(key.data(), key.size());
        return false;
    }
    cache.path = path;
    cache.key = key;
    return true;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

std::string KeyFilePath() { return Base::FileUtil::GetCurExeDirUtf8() + "SecretKey"; }

bool IsKeyFile(const std::string& path)
{
    Key key;
    const bool ok = ReadKeyFile(path, key);
    sodium_memzero(key.data(), key.size());
    return ok;
}

bool CopyKeyFile(const std::string& source, const std::string& target)
{
    Key key;
    const bool ok = ReadKeyFile(source, key) && WriteKeyFile(target, key, true);
    sodium_memzero(key.data(), key.size());
    return ok;
}

void ForgetKey()
{
    KeyCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.path.clear();
    sodium_memzero(cache.key.data(), cache.key.size());
}

bool HashPassword(const std::string& password, std::string& hash)
{
    if (!InitSodium())
        return false;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return false;
    hash = out;
    return true;
}

bool IsPasswordHash(const std::string& stored)
{
    return StartsWith(stored, kHashPrefix) && stored.size() < crypto_pwhash_STRBYTES;
}

bool VerifyPasswordHash(const std::string& hash, const std::string& password)
{
    if (!InitSodium() || !IsPasswordHash(hash))
        return false;
    // The text names its own cost: one that is not ours (an imported row can
    // ask for minutes of work per login) is refused, never run.
    if (crypto_pwhash_str_needs_rehash(hash.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        ORKA_LOG_ERROR("jw", "Stored password hash refused: its cost settings are not this program's.");
        return false;
    }
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(Hook().mutex);
        hook = Hook().hook;
    }
    if (hook)
        hook(HashSettings(hash));
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string HashSettings(const std::string& hash)
{
    std::size_t end = 0;
    for (int i = 0; i < 3 && end != std::string::npos; ++i)
        end = hash.find('$', end + 1);
    return hash.substr(0, end == std::string::npos ? end : end + 1);
}

void VerifyAgainstNoHash(const std::string& password) { VerifyPasswordHash(kNoPasswordHash, password); }

void SetVerifyHook(std::function<void(const std::string& settings)> hook)
{
    std::lock_guard<std::mutex> lock(Hook().mutex);
    Hook().hook = std::move(hook);
}

bool IsSealed(const std::string& stored) { return StartsWith(stored, kSealedPrefix); }

bool Seal(const std::string& clear, std::string& sealed)
{
    Key key;
    if (!InitSodium() || !LoadKey(key))
        return false;
    std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
    unsigned char* nonce = reinterpret_cast<unsigned char*>(&box[0]);
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(clear.data()),
                          clear.size(), nonce, key.data());
    sodium_memzero(key.data(), key.size());
    std::string encoded;
    Base::Encrypt::Base64Encode(encoded, box);
    sealed = kSealedPrefix + encoded;
    return true;
}

namespace {

// Opens a sealed text with the key the loader gives; the key is wiped after.
template <class LoadKeyInto>
bool OpenSealed(const std::string& stored, std::string& clear, LoadKeyInto load)
{
    std::string box;
    if (!IsSealed(stored) || !Base::Encrypt::Base64Decode(box, stored.substr(sizeof kSealedPrefix - 1)) ||
        box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return false;
    Key key;
    if (!InitSodium() || !load(key))
        return false;
    const unsigned char* nonce = reinterpret_cast<const unsigned char*>(box.data());
    std::string out(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const bool ok =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(&out[0]), nonce + crypto_secretbox_NONCEBYTES,
                                   box.size() - crypto_secretbox_NONCEBYTES, nonce, key.data()) == 0;
    sodium_memzero(key.data(), key.size());
    if (!ok)
        return false;
    clear.swap(out);
    return true;
}

} // namespace

bool Unseal(const std::string& stored, std::string& clear)
{
    if (!IsSealed(stored))
        return Base::Encrypt::Base64Decode(clear, stored);
    return OpenSealed(stored, clear, [](Key& key) { return LoadKey(key); });
}

bool OpensWithKeyFile(const std::string& sealed, const std::string& keyFile)
{
    std::string clear;
    const bool opened = OpenSealed(sealed, clear, [&](Key& key) { return ReadKeyFile(keyFile, key); });
    sodium_memzero(&clear[0], clear.size());
    return opened;
}

} // namespace SecretStore
} // namespace orka6300
