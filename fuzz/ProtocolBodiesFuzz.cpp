// Feeds request bodies to the protocol's XML readers of all four families
// (groups and cameras, users with rights, storage servers, stream media
// servers) and the login; the first byte picks the reader. What a reader
// takes must write out as a document it reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "NetworkComm/XmlBody.h"

using namespace networkcomm;

namespace {

template <class T>
void RoundTrip(const std::string& body)
{
    T object;
    std::string reason;
    if (!xmlbody::Read(body, object, reason)) {
        if (reason.empty())
            std::abort();
        return;
    }
    const std::string written = xmlbody::Write(object);
    T again;
    if (!xmlbody::Read(written, again, reason))
        std::abort();
    if (xmlbody::Write(again) != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 11) {
    case 0:
        RoundTrip<groups::XmlCamera>(body);
        break;
    case 1:
        RoundTrip<groups::XmlCameraList>(body);
        break;
    case 2:
        RoundTrip<groups::XmlGroup>(body);
        break;
    case 3:
        RoundTrip<groups::XmlGroupList>(body);
        break;
    case 4:
        RoundTrip<security::XmlUser>(body);
        break;
    case 5:
        RoundTrip<security::XmlUserList>(body);
        break;
    case 6:
        RoundTrip<devices::storage::XmlStorage>(body);
        break;
    case 7:
        RoundTrip<devices::storage::XmlStorageList>(body);
        break;
    case 8:
        RoundTrip<devices::streammedia::XmlStreamMedia>(body);
        break;
    case 9:
        RoundTrip<devices::streammedia::XmlStreamMediaList>(body);
        break;
    default:
        RoundTrip<XmlLogin>(body);
        break;
    }
    return 0;
}
