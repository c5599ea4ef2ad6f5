#pragma once

// curl, as a remote client runs it, for the web server tests.

#include <string>
#include <vector>

namespace WebServerTests {

struct CurlResult
{
    int exitCode = -1;
    int status = 0;   // the last HTTP status; 0 without an answer
    std::string body; // of the last answer
};

// curl -sS --max-time 10 <args> -w <status>; args hold the URL(s).
CurlResult Curl(const std::vector<std::string>& args);

std::string Url(unsigned short port, const std::string& path);

// "sha256//<base64>" of the certificate's public key, as --pinnedpubkey takes it.
std::string PublicKeyPin(const std::string& certificateFile);

// A temporary folder and the certificate made in it once for the whole
// test program.
const std::string& TestCertificateFolder();
std::string TestCertificate();
std::string TestKey();

} // namespace WebServerTests
