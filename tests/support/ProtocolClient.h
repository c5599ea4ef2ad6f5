#pragma once

// A protocol client over libcurl, for tests and benchmarks: plain HTTP to the
// loopback protocol server, or HTTPS to the web server with its certificate
// pinned. One client per thread; it keeps its connection alive.

#include <string>
#include <vector>

#include "NetworkComm/XmlBody.h"

namespace protocoltest {

struct Reply
{
    int status = 0;     // 0: no answer (no connection, or it closed)
    int retryAfter = 0; // seconds, from Retry-After
    std::string body;
    std::string etag;                 // the "ETag" header's value; empty when none
    networkcomm::xmlbody::Status doc; // when the body is a status document
};

class CProtocolClient
{
public:
    // base: "http://127.0.0.1:<port>" or "https://<host>:<port>"; pinnedCert:
    // the only certificate (PEM file) an HTTPS peer may show.
    explicit CProtocolClient(const std::string& base, const std::string& pinnedCert = std::string());
    ~CProtocolClient();

    CProtocolClient(const CProtocolClient&) = delete;
    CProtocolClient& operator=(const CProtocolClient&) = delete;

    // The token is sent as "Authorization: Bearer <token>" when not empty.
    // headers: further "Name: value" lines.
    Reply Send(const std::string& method, const std::string& target, const std::string& body = std::string(),
               const std::string& token = std::string(), const std::vector<std::string>& headers = {});
    // The session token of a login; empty when it failed. A login answered
    // 429 (another for the name under way) is tried again after its
    // Retry-After, for up to a minute.
    std::string Login(const std::string& name, const std::string& password);
    // Ends the connection kept alive.
    void Reset();
    // Gives up on a request after this long (default 60 s).
    void SetTimeoutMs(long ms) { m_timeoutMs = ms; }
    // Connects from this local address (say 127.0.0.2: another client on loopback).
    void SetSourceAddress(const std::string& address) { m_source = address; }

private:
    std::string m_base;
    std::string m_pinnedCert;
    std::string m_source;
    void* m_curl = nullptr;
    long m_timeoutMs = 60000;
};

} // namespace protocoltest
