/*
 * Checks when a certificate pair is made, kept or refused, and how the server starts with one. The
 * tests take both paths from CertificateFilesIn for a fresh folder. Most pass them to
 * EnsureCertificate and then compare the reported source, the error text and the files on disk.
 * The last two write a pair with OpenSSL directly and hand the paths to a CServer, which must
 * serve the pair or refuse to start.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Curl.h"
#include "WebServer/Certificate.h"
#include "WebServer/Server.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"

using namespace WebServerTests;
using WebServer::CertificateSource;

namespace {

// A file that cannot be opened reads as empty, just as an empty file does.
QByteArray Read(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t Mode(const std::string& path)
{
    struct stat st;
    // The mask drops the file type bits, so the result compares directly with 0600. A missing file
    // gives 0 and fails that comparison.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// An administrator's own pair (RSA, another name) written where the server looks.
void WriteOwnPair(const WebServer::CertificateFiles& files)
{
    // Drops the last path section, so "/tmp/x/WebServer/server.key" gives "/tmp/x/WebServer". The
    // folder has to exist first because fopen does not create it.
    QDir().mkpath(QString::fromStdString(files.key).section('/', 0, -2));
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    // Versions count from zero here: 2 means X.509 v3, the version that allows the extension added
    // below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
    // Valid from a minute ago until an hour from now, so the certificate is already in force when
    // the test uses it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Own"), -1, -1, 0);
    // Issuer and subject are the same, which makes the certificate self-signed: curl can be given
    // this very file as its trust anchor.
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert, san, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(san);
    // Signing comes after every field and extension is set, because the signature covers them all.
    X509_sign(cert, key, EVP_sha256());
    FILE* f = std::fopen(files.key.c_str(), "w");
    // With no cipher and no passphrase callback the key is written unencrypted, so it can be
    // loaded without a prompt.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    f = std::fopen(files.certificate.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    // The certificate holds its own reference to the key, so both are released here.
    X509_free(cert);
    EVP_PKEY_free(key);
}

} // namespace

TEST(WebServerCertificateTest, MadeOnceWithAKeyOnlyItsOwnerReads)
{
    QTemporaryDir dir;
    // The folder is passed with a trailing slash here and without one in other tests; the expected
    // paths show that it is not doubled.
    const auto files = WebServer::CertificateFilesIn(dir.path().toStdString() + "/");
    EXPECT_EQ(files.certificate, dir.path().toStdString() + "/WebServer/server.crt");
    EXPECT_EQ(files.key, dir.path().toStdString() + "/WebServer/server.key");
    CertificateSource source;
    std::string error;
    ASSERT_TRUE(WebServer::EnsureCertificate(files, source, error)) << error;
    EXPECT_EQ(source, CertificateSource::Created);
    EXPECT_EQ(Mode(files.key), mode_t(0600));
    EXPECT_TRUE(Read(files.certificate).startsWith("-----BEGIN CERTIFICATE-----"));
    // The pin is empty unless the file parses as a certificate, so this goes further than the
    // header line checked above.
    EXPECT_FALSE(PublicKeyPin(files.certificate).empty());

    const QByteArray certificate = Read(files.certificate);
    const QByteArray key = Read(files.key);
    // The second call must find the complete pair and leave both files byte for byte as they were.
    ASSERT_TRUE(WebServer::EnsureCertificate(files, source, error));
    EXPECT_EQ(source, CertificateSource::Existing);
    EXPECT_EQ(Read(files.certificate), certificate);
    EXPECT_EQ(Read(files.key), key);
    // Hidden files are listed too, so a leftover with a dot name would also show. The listing is
    // sorted by name, which fixes the order in the expected text.
    EXPECT_EQ(QDir(dir.filePath("WebServer")).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "server.crt server.key");
}

// A pair the volume refuses leaves neither file nor a part of one (a key is
// never there without its certificate), and the error names the file and the
// cause: on a volume the plan refuses and on a real one.
TEST(WebServerCertificateTest, APairTheVolumeRefusesLeavesNothingAndTellsWhy)
{
    // Runs one refused attempt and checks that it left the folder empty. It returns the paths so
    // that the caller can look for them in the error.
    const auto make = [](const QString& folder, std::string& error) {
        const auto files = WebServer::CertificateFilesIn(folder.toStdString());
        CertificateSource source;
        EXPECT_FALSE(WebServer::EnsureCertificate(files, source, error));
        EXPECT_EQ(QDir(folder + "/WebServer").entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "");
        return files;
    };
    // The key is the first write, the certificate the last.
    for (const testsupport::Refusal& r : testsupport::WholeFileRefusals(2)) {
        QTemporaryDir dir;
        // The folder is made before the volume starts refusing, so the failure comes from writing
        // the files and not from creating their folder.
        ASSERT_TRUE(QDir(dir.path()).mkpath("WebServer"));
        std::string error;
        WebServer::CertificateFiles files;
        {
            testsupport::CRefusingVolume volume(dir.filePath("WebServer").toStdString(), r.fault, r.value);
            files = make(dir.path(), error);
        }
        const int cause = testsupport::RefusedWith(r.fault);
        // An I/O error is expected to name the certificate, any other fault the key.
        const std::string& named = r.fault == ZUT_FAULT_IO_ERROR ? files.certificate : files.key;
        EXPECT_NE(error.find("cannot write " + named + ": " + std::strerror(cause)), std::string::npos)
            << r.label << ": " << error;
    }

    localdata_test::CSmallVolume volume("1m");
    if (!volume.Mounted()) {
        // Skipping leaves only the rest of this test undone; the planned refusals above have
        // already been checked.
        GTEST_SKIP() << "not tried on a real volume: " << volume.Why();
    }
    const QString folder = QString::fromStdString(volume.Path());
    // Must come before the volume is filled and made read-only, while it still accepts a new
    // folder.
    ASSERT_TRUE(QDir(folder).mkpath("WebServer"));
    std::string error;
    {
        localdata_test::CVolumeFiller filler(volume.Path() + "/filler");
        make(folder, error);
    }
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    ASSERT_TRUE(volume.MakeReadOnly());
    make(folder, error);
    EXPECT_NE(error.find(std::strerror(EROFS)), std::string::npos) << error;
}

TEST(WebServerCertificateTest, OneFileWithoutTheOtherIsRefusedAndLeftAlone)
{
    for (const bool keepKey : {true, false}) {
        QTemporaryDir dir;
        const auto files = WebServer::CertificateFilesIn(dir.path().toStdString());
        CertificateSource source;
        std::string error;
        ASSERT_TRUE(WebServer::EnsureCertificate(files, source, error));
        // With keepKey true the certificate is removed and the key stays; with false it is the
        // other way round. The error must name the removed file.
        const std::string& gone = keepKey ? files.certificate : files.key;
        const std::string& kept = keepKey ? files.key : files.certificate;
        const QByteArray before = Read(kept);
        QFile::remove(QString::fromStdString(gone));
        EXPECT_FALSE(WebServer::EnsureCertificate(files, source, error)) << keepKey;
        EXPECT_NE(error.find(gone), std::string::npos) << error;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(gone)));
        // Making a new pair would have replaced the surviving file, so its bytes must be
        // unchanged.
        EXPECT_EQ(Read(kept), before);
    }
}

TEST(WebServerCertificateTest, TheAdministratorsOwnPairIsServed)
{
    QTemporaryDir dir;
    const auto files = WebServer::CertificateFilesIn(dir.path().toStdString());
    WriteOwnPair(files);
    const QByteArray own = Read(files.certificate);
    CertificateSource source;
    std::string error;
    ASSERT_TRUE(WebServer::EnsureCertificate(files, source, error));
    EXPECT_EQ(source, CertificateSource::Existing);
    EXPECT_EQ(Read(files.certificate), own);

    WebServer::Options options;
    options.address = "127.0.0.1";
    options.certificateFile = files.certificate;
    options.keyFile = files.key;
    WebServer::CServer server(options);
    ASSERT_TRUE(server.Start(error)) << error;
    // Trusting only the administrator's certificate, curl gets a 200 only if the server presents
    // that one. With another trust anchor, below, it exits with 60, its code for a peer it cannot
    // verify.
    const CurlResult trusted = Curl({"--cacert", files.certificate, Url(server.Port(), "/")});
    EXPECT_EQ(trusted.status, 200);
    // Not the installation's own certificate.
    EXPECT_EQ(Curl({"--cacert", TestCertificate(), Url(server.Port(), "/")}).exitCode, 60);
}

TEST(WebServerCertificateTest, AKeyThatDoesNotFitTheCertificateStopsTheStart)
{
    QTemporaryDir dir;
    const auto files = WebServer::CertificateFilesIn(dir.path().toStdString());
    WriteOwnPair(files);
    WebServer::Options options;
    options.address = "127.0.0.1";
    options.certificateFile = files.certificate;
    // A valid key, but from the shared test pair. Each file is sound alone, so only the mismatch
    // can stop the start.
    options.keyFile = TestKey();
    WebServer::CServer server(options);
    std::string error;
    EXPECT_FALSE(server.Start(error));
    EXPECT_NE(error.find(files.certificate), std::string::npos) << error;
}
