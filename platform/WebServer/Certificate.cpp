/*
 * Provides the web server's certificate and private key on disk, generating a self-signed P-256
 * pair with OpenSSL when neither file exists. EnsureCertificate drives it: it looks at which files
 * are present, builds key and certificate in memory, then writes each through WriteFile. A pair
 * that is already there is accepted by presence alone, without being opened. OpenSSL objects sit
 * in unique_ptr aliases, so the early returns release them.
 */
#include "WebServer/Certificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "zut/zut.h"

namespace WebServer {

namespace {

// The free function is a template argument, so the deleter carries no state of its own.
template <class T, void (*Free)(T*)>
struct Deleter
{
    void operator()(T* p) const { Free(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

// 315,360,000 seconds. Leap days are not counted, so it ends a few days short of ten calendar
// years.
constexpr long kValidSeconds = 10L * 365 * 24 * 3600;

bool Exists(const std::string& path)
{
    struct stat st;
    // Any stat failure counts as absent, and a symlink is followed, so a dangling one is absent
    // too.
    return ::stat(path.c_str(), &st) == 0;
}

std::string Folder(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string HostName()
{
    // Zeroed and passed one byte short, so the name is terminated even if gethostname cuts it.
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return std::string();
    return name;
}

// The names the certificate answers for: the machine's name, localhost and
// the addresses of its interfaces when it is made.
std::string SubjectAltNames()
{
    std::set<std::string> dns = {"localhost"};
    const std::string host = HostName();
    // A comma or colon would be taken as a separator in the string built below.
    if (!host.empty() && host.find_first_of(",:") == std::string::npos)
        dns.insert(host);
    std::set<std::string> ips = {"127.0.0.1", "::1"};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
            // getifaddrs may list an interface without an address, so the null test must come
            // first.
            if (a->ifa_addr == nullptr || (a->ifa_flags & IFF_UP) == 0)
                continue;
            char text[INET6_ADDRSTRLEN] = {};
            // Link-local IPv6 addresses are left out because they mean nothing without an
            // interface. For these and other families text stays empty and nothing is inserted.
            if (a->ifa_addr->sa_family == AF_INET)
                inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof(text));
            else if (a->ifa_addr->sa_family == AF_INET6 &&
                     !IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr))
                inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr, text, sizeof(text));
            if (text[0] != '\0')
                ips.insert(text);
        }
        freeifaddrs(list);
    }
    std::string names;
    for (const std::string& name : dns)
        names += (names.empty() ? "DNS:" : ",DNS:") + name;
    for (const std::string& ip : ips)
        names += ",IP:" + ip;
    return names;
}

bool AddExtension(X509* cert, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are the same certificate. The "hash" key identifier is computed from its
    // public key, so the key must be set before extensions are added.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    Extension ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
    // X509_add_ext stores a copy, so ext still frees its own object; -1 appends.
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

Cert MakeCertificate(EVP_PKEY* key)
{
    Cert cert(X509_new());
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    if (!cert || X509_set_version(cert.get(), 2) != 1)
        return nullptr;
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof(serial)) != 1)
        return nullptr;
    serial[0] &= 0x7F; // positive
    BIGNUM* number = BN_bin2bn(serial, sizeof(serial), nullptr);
    // The value is converted into the certificate's own serial field, so number is temporary and
    // freed on success and failure alike.
    const bool serialSet = number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    if (!serialSet)
        return nullptr;
    // Starting an hour back lets clients whose clocks run slightly behind accept a fresh
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidSeconds);
    X509_NAME* name = X509_get_subject_name(cert.get());
    std::string common = "Orka-6300 Web " + HostName();
    // X.509 limits a common name to 64 characters. The prefix takes 14, leaving 50 bytes for the
    // host name; the alternative names carry it uncut.
    if (common.size() > 64)
        common.resize(64);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common.c_str()), -1,
                               -1, 0);
    if (X509_set_issuer_name(cert.get(), name) != 1 || X509_set_pubkey(cert.get(), key) != 1)
        return nullptr;
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature") ||
        !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        !AddExtension(cert.get(), NID_subject_alt_name, SubjectAltNames()))
        return nullptr;
    // Signing comes last because the signature covers every field set above; a change afterwards
    // would invalidate it.
    if (X509_sign(cert.get(), key, EVP_sha256()) == 0)
        return nullptr;
    return cert;
}

using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Writes what write() puts in a memory buffer to path whole or not at all,
// with exactly the mode; false with the file and the cause in error.
template <class Write>
bool WriteFile(const std::string& path, int mode, Write write, std::string& error)
{
    Bio memory(BIO_new(BIO_s_mem()));
    char* data = nullptr;
    // data points into the BIO's own buffer, valid while memory lives. A failed BIO or write gives
    // size 0, so path is not touched.
    const long size = memory && write(memory.get()) ? BIO_get_mem_data(memory.get(), &data) : 0;
    if (size <= 0) {
        error = "cannot write " + path + ": the content could not be made";
        return false;
    }
    const int written = ZUT_WriteFileWhole(path.c_str(), data, std::size_t(size), mode | ZUT_MODE_EXACT);
    // The memory goes wiped: it held the key.
    OPENSSL_cleanse(data, std::size_t(size));
    if (written == 0)
        return true;
    error = "cannot write " + path + ": " + std::strerror(ZUT_GetLastError());
    return false;
}

} // namespace

CertificateFiles CertificateFilesIn(const std::string& programFolder)
{
    std::string folder = programFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return {folder + "/WebServer/server.crt", folder + "/WebServer/server.key"};
}

// source is set only on success and error only on failure.
bool EnsureCertificate(const CertificateFiles& files, CertificateSource& source, std::string& error)
{
    const bool haveCertificate = Exists(files.certificate);
    const bool haveKey = Exists(files.key);
    if (haveCertificate && haveKey) {
        source = CertificateSource::Existing;
        return true;
    }
    if (haveCertificate != haveKey) {
        error = (haveKey ? files.key : files.certificate) + " is there without " +
                (haveKey ? files.certificate : files.key) + ": put both in place or remove it";
        return false;
    }
    const std::string folder = Folder(files.key);
    // mkdir makes one level, so the program folder must already exist. An existing folder is fine.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    PKey key(EVP_EC_gen("P-256"));
    Cert cert = key ? MakeCertificate(key.get()) : nullptr;
    if (!cert) {
        error = "cannot make a certificate";
        return false;
    }
    // The key first: a certificate is never there without its key.
    if (!WriteFile(
            files.key, 0600,
            [&](BIO* b) { return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1; },
            error))
        return false;
    // If this fails the key just written is removed, or the next start would find it alone and
    // refuse to run.
    if (!WriteFile(
            files.certificate, 0644, [&](BIO* b) { return PEM_write_bio_X509(b, cert.get()) == 1; }, error)) {
        ::unlink(files.key.c_str());
        return false;
    }
    source = CertificateSource::Created;
    return true;
}

} // namespace WebServer
