/*
 * Runs the curl program and splits its output into body and status, and supplies the URLs, key pin
 * and shared certificate the tests use. curl prints a marker and the status after each transfer,
 * and Curl() cuts the output at the last marker.
 */
#include "Curl.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

#include "WebServer/Certificate.h"
#include "tests/support/Slowdown.h"

namespace WebServerTests {

namespace {
const char kStatusMark[] = "\n@@status:";
}

CurlResult Curl(const std::vector<std::string>& args)
{
    QStringList list{"-sS", "--max-time", QString::number(TestSupport::ScaledMs(10000) / 1000), "-w",
                     QString::fromLatin1(kStatusMark) + "%{http_code}"};
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    QProcess curl;
    curl.start("curl", list);
    CurlResult result;
    // Also false when curl could not be started; the result then keeps exit code -1 and status 0.
    if (!curl.waitForFinished(TestSupport::ScaledMs(30000)))
        return result;
    result.exitCode = curl.exitCode();
    const std::string out = curl.readAllStandardOutput().toStdString();
    // The last mark counts. For two URLs, "A\n@@status:200B\n@@status:404" gives status 404 and
    // the body "A\n@@status:200B".
    const std::size_t mark = out.rfind(kStatusMark);
    if (mark != std::string::npos) {
        // sizeof counts the closing zero byte, hence the -1 to land on the first digit.
        result.status = std::atoi(out.c_str() + mark + sizeof(kStatusMark) - 1);
        result.body = out.substr(0, mark);
    }
    return result;
}

std::string Url(unsigned short port, const std::string& path)
{
    return "https://127.0.0.1:" + std::to_string(port) + path;
}

std::string PublicKeyPin(const std::string& certificateFile)
{
    FILE* file = std::fopen(certificateFile.c_str(), "r");
    if (file == nullptr)
        return std::string();
    X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (cert == nullptr)
        return std::string();
    unsigned char* der = nullptr;
    // With der null, OpenSSL allocates the buffer, which is freed below once hashed.
    const int size = i2d_PUBKEY(X509_get0_pubkey(cert), &der);
    X509_free(cert);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    EVP_Digest(der, std::size_t(size), digest, &digestSize, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    // Base64 turns 3 bytes into 4 characters: the 32-byte digest takes 44 and a closing zero, well
    // within this size.
    unsigned char text[4 * EVP_MAX_MD_SIZE];
    const int textSize = EVP_EncodeBlock(text, digest, int(digestSize));
    return "sha256//" + std::string(reinterpret_cast<char*>(text), std::size_t(textSize));
}

const std::string& TestCertificateFolder()
{
    static QTemporaryDir dir;
    // Initialized on the first call only, so every later caller gets the same pair. dir is
    // declared first because the initializer uses it.
    static const std::string folder = [] {
        WebServer::CertificateSource source;
        std::string error;
        WebServer::EnsureCertificate(WebServer::CertificateFilesIn(dir.path().toStdString()), source, error);
        return dir.path().toStdString();
    }();
    return folder;
}

std::string TestCertificate() { return WebServer::CertificateFilesIn(TestCertificateFolder()).certificate; }

std::string TestKey() { return WebServer::CertificateFilesIn(TestCertificateFolder()).key; }

} // namespace WebServerTests
