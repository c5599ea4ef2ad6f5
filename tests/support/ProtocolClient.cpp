/*
 * Sends HTTP requests through one libcurl handle and turns each answer into a Reply, blocking the
 * caller until the transfer ends. Send sets the handle up from scratch per request, and during the
 * transfer libcurl calls Collect with body bytes and CollectTag with header lines, which both
 * write straight into the Reply being built. Once the transfer is over, Send adds the status, the
 * retry delay and, for a status document, its parsed form. Login is built on Send and repeats the
 * request while the server answers 429.
 */
#include "tests/support/ProtocolClient.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include <strings.h>

#include <curl/curl.h>

namespace protocoltest {

namespace {

struct Sink
{
    CURL* curl;
    std::string* body;
};

// libcurl calls this once per piece of the body, so the answer grows by appending. The handle
// comes along in the Sink because the announced length has to be asked of it.
size_t Collect(char* data, size_t size, size_t count, void* out)
{
    Sink& sink = *static_cast<Sink*>(out);
    // Room for the whole answer at once: a long one would be moved at each growth.
    if (sink.body->empty()) {
        // Stays -1 when the length is unknown. The length is the peer's word, so nothing is
        // reserved from 1 GiB up; such a body still arrives, growing as it comes.
        curl_off_t length = -1;
        if (curl_easy_getinfo(sink.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
            length < (curl_off_t(1) << 30))
            sink.body->reserve(static_cast<std::size_t>(length));
    }
    sink.body->append(data, size * count);
    // Any other number than the bytes offered makes libcurl abort the transfer.
    return size * count;
}

size_t CollectTag(char* data, size_t size, size_t count, void* out)
{
    const std::string line(data, size * count);
    static const char kName[] = "etag:";
    const std::size_t n = sizeof kName - 1;
    if (line.size() > n && strncasecmp(line.c_str(), kName, n) == 0) {
        // For the line ETag: "a1" with its CR LF, n is 5, begin 6 and end 9, so the four
        // characters "a1" with their quotes are kept. With no value, end falls on the colon at 4,
        // before begin, and the tag stays as it was.
        const std::size_t begin = line.find_first_not_of(" \t", n);
        const std::size_t end = line.find_last_not_of(" \t\r\n");
        if (begin != std::string::npos && end != std::string::npos && end >= begin)
            *static_cast<std::string*>(out) = line.substr(begin, end - begin + 1);
    }
    return size * count;
}

} // namespace

CProtocolClient::CProtocolClient(const std::string& base, const std::string& pinnedCert)
    : m_base(base), m_pinnedCert(pinnedCert)
{
    // Shared by all clients in the process, so the global set-up runs once even when several
    // threads create their first client together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
}

CProtocolClient::~CProtocolClient() { curl_easy_cleanup(static_cast<CURL*>(m_curl)); }

void CProtocolClient::Reset()
{
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
    m_curl = curl_easy_init();
}

Reply CProtocolClient::Send(const std::string& method, const std::string& target, const std::string& body,
                            const std::string& token, const std::vector<std::string>& extra)
{
    CURL* curl = static_cast<CURL*>(m_curl);
    Reply reply;
    // Drops the last request's options, including its pointers to that call's locals, but keeps
    // the live connection. Every option must therefore be set again below.
    curl_easy_reset(curl);
    const std::string url = m_base + target;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, m_timeoutMs);
    // The "host!" prefix makes libcurl read the value as an address or host name, not as the name
    // of a network interface.
    const std::string source = "host!" + m_source;
    if (!m_source.empty())
        curl_easy_setopt(curl, CURLOPT_INTERFACE, source.c_str());
    if (method == "GET" || method == "DELETE") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        // libcurl doesn't copy these bytes, so body must outlive the transfer. The explicit size
        // lets a body with zero bytes go out whole.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    if (!m_pinnedCert.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_pinnedCert.c_str());
        // Without this, a default certificate directory could vouch for the peer besides the
        // pinned file.
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    }
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/xml");
    // An empty Expect header stops libcurl from waiting for a "100 Continue" before it sends a
    // larger body.
    headers = curl_slist_append(headers, "Expect:");
    const std::string authorization = "Authorization: Bearer " + token;
    if (!token.empty())
        headers = curl_slist_append(headers, authorization.c_str());
    for (const std::string& header : extra)
        headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectTag);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.etag);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    Sink sink{curl, &reply.body};
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // An HTTP error status still counts as a finished transfer here. When the transfer itself
    // fails, status stays 0.
    if (curl_easy_perform(curl) == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        reply.status = static_cast<int>(status);
        curl_off_t retryAfter = 0;
        if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK)
            reply.retryAfter = static_cast<int>(retryAfter);
        // Only a status document is read here; objects are the caller's.
        // Its root comes right after the declaration: no need to search a long object.
        const std::size_t root = reply.body.substr(0, 128).find("<ResponseStatus>");
        // A root found at 64 or later is not taken as a status document, and doc keeps its
        // defaults. After the usual 38-character UTF-8 declaration and a newline the root is at
        // 39.
        std::string reason;
        if (root != std::string::npos && root < 64)
            networkcomm::xmlbody::ReadStatus(reply.body, reply.doc, reason);
    }
    // The handle uses this list during the transfer, so it is freed only afterwards.
    curl_slist_free_all(headers);
    return reply;
}

std::string CProtocolClient::Login(const std::string& name, const std::string& password)
{
    networkcomm::XmlLogin login;
    login.userName.SetData(name);
    login.password.SetData(password);
    Reply reply = Send("POST", "/PSIA/Security/AAA/sessions", networkcomm::xmlbody::Write(login));
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (reply.status == 429 && std::chrono::steady_clock::now() < end) {
        // A 429 without Retry-After leaves 0, which becomes a one-second pause instead of a busy
        // loop. The minute is checked before the pause, so the last try may start a little after
        // it.
        std::this_thread::sleep_for(std::chrono::seconds(std::max(1, reply.retryAfter)));
        reply = Send("POST", "/PSIA/Security/AAA/sessions", networkcomm::xmlbody::Write(login));
    }
    std::string token, reason;
    if (reply.status == 200)
        networkcomm::xmlbody::ReadSessionToken(reply.body, token, reason);
    return token;
}

} // namespace protocoltest
