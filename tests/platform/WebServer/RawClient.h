#pragma once

// A plain TCP client for the web server tests: sends bytes as the test says
// and reads what comes back, with a deadline.

#include <string>

namespace WebServerTests {

class CRawClient
{
public:
    CRawClient() = default;
    ~CRawClient();
    CRawClient(const CRawClient&) = delete;
    CRawClient& operator=(const CRawClient&) = delete;

    // To 127.0.0.1, from the loopback address `from` when given (127.0.0.2, ...).
    bool Connect(unsigned short port, const char* from = nullptr);
    bool Send(const std::string& bytes);
    // Everything until the peer closes or timeoutMs passes.
    std::string ReadAll(int timeoutMs);
    // True when the peer closed (EOF or reset) within timeoutMs.
    bool ClosedWithin(int timeoutMs);
    void Close();

private:
    int m_fd = -1;
};

// One request on a fresh connection; the whole answer.
std::string Exchange(unsigned short port, const std::string& request, int timeoutMs = 5000);

} // namespace WebServerTests
