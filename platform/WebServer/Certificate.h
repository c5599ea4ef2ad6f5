#pragma once

// The web server's TLS certificate and key in the program folder: made once
// per installation (self-signed, the key readable by its owner only), or the
// administrator's own pair put in their place.

#include <string>

namespace WebServer {

struct CertificateFiles
{
    std::string certificate; // PEM, the certificate (and its chain)
    std::string key;         // PEM, the private key
};

// <program folder>/WebServer/server.crt and server.key.
CertificateFiles CertificateFilesIn(const std::string& programFolder);

enum class CertificateSource
{
    Created,  // none was there: a new self-signed pair
    Existing, // a pair was there (made earlier or the administrator's)
};

// Makes a self-signed pair when neither file exists. One file without the
// other is an error (nothing is overwritten).
bool EnsureCertificate(const CertificateFiles& files, CertificateSource& source, std::string& error);

} // namespace WebServer
