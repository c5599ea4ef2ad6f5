#pragma once

// The discovery protocol's datagrams, spoken by the discovery layer (Fenx.h)
// and by the simulated devices. Every datagram is one UDP payload of a fixed
// size for its type; a datagram of any other size is dropped.
//
// Header, 16 bytes:
//   0   4  magic "FNXD"
//   4   1  version (kVersion)
//   5   1  type (Type)
//   6   2  zero
//   8   8  request ID: an inquiry's random ID, echoed by the reports it
//          causes (and by later notices of the device to that inquirer); a
//          request's random ID, echoed by its reply
//
// Inquiry (16): the header only. Sent to the multicast group and to the
// broadcast address of each interface in scope.
//
// Report (248): result (1 answer, 2 changed, 3 gone, 4 announced), gateway
// flag, 2 zero, device type and port (32-bit, big-endian), then the texts
// serial 48, MAC 20, IPv4 16, mask 16, software version 20, two further texts
// 20 and 24, description 24, gateway 16 (each zero-terminated inside its
// field, printable ASCII), and the device's current nonce (16). Sent from the
// device's own address, which must equal its IPv4 text.
//
// Modify request (120): MAC 20, new IPv4 16, mask 16, gateway 16, port
// (16-bit big-endian), 2 zero, tag 32.
// Reset request (96): serial 48, tag 32.
// Reply (68): result (1 done, 0 refused), 3 zero, the device's next nonce
// 16, tag 32 (over a success only).
//
// No secret travels: a request's tag is a keyed BLAKE2b (libsodium's generic
// hash) of the datagram before the tag followed by the nonce of the device's
// latest report, keyed with DeriveKey(secret, serial) (Argon2id). The device
// checks it against its current nonce and takes a new nonce after every
// request, so a tag is good once. A successful reply is tagged the same way
// with the request's nonce, so that only the device that knows the secret can
// claim success.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Fenx {
namespace Wire {

constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kReportSize = 248;
constexpr std::size_t kModifyRequestSize = 120;
constexpr std::size_t kResetRequestSize = 96;
constexpr std::size_t kReplySize = 68;
// No datagram of the protocol is larger; a reader takes at most this.
constexpr std::size_t kMaxDatagram = 512;

enum Type : std::uint8_t
{
    TypeInquiry = 1,
    TypeReport = 2,
    TypeModifyRequest = 3,
    TypeModifyReply = 4,
    TypeResetRequest = 5,
    TypeResetReply = 6,
};

using RequestId = std::array<std::uint8_t, 8>;
using Nonce = std::array<std::uint8_t, 16>;
using Key = std::array<std::uint8_t, 32>;
using Tag = std::array<std::uint8_t, 32>;
using Bytes = std::vector<std::uint8_t>;

// What a device tells about itself.
struct Identity
{
    std::string serial;
    std::string mac;
    std::string ipv4;
    std::string mask;
    std::string softwareVersion;
    std::string auxText1;
    std::string auxText2;
    std::string description;
    std::string gateway;
    std::int32_t deviceType = 0;
    std::int32_t port = 0;
    bool hasGateway = false;
};

struct Report
{
    RequestId inquiry{};
    std::uint8_t result = 1;
    Identity device;
    Nonce nonce{};
};

struct NetParams
{
    std::string ipv4;
    std::string mask;
    std::string gateway;
    std::uint16_t port = 0;
};

struct ModifyRequest
{
    RequestId id{};
    std::string mac;
    NetParams params;
};

struct ResetRequest
{
    RequestId id{};
    std::string serial;
};

struct Reply
{
    RequestId id{};
    std::uint8_t result = 0;
    Nonce next{};
};

RequestId NewRequestId();
Nonce NewNonce();
// The key of a secret (a password or a restore code) of one device: Argon2id
// over the secret, salted with the device's serial number. Slow on purpose.
Key DeriveKey(const std::string& secret, const std::string& serial);
// A text fits its field when it is printable ASCII and leaves room for the
// terminating zero.
bool FitsField(const std::string& text, std::size_t width);
// A dotted IPv4 address of four decimal parts 0 to 255, none with a
// leading zero (which some readers take as octal).
bool IsIpv4(const std::string& text);

// The type of a datagram whose header is sound; 0 otherwise.
std::uint8_t PeekType(const std::uint8_t* data, std::size_t size);

Bytes EncodeInquiry(const RequestId& id);
bool DecodeInquiry(const std::uint8_t* data, std::size_t size, RequestId& id);

// Empty when a text does not fit its field.
Bytes EncodeReport(const Report& report);
// False for a datagram of the wrong size, version or type, an unterminated
// or unprintable text, a result outside 1 to 4, an empty serial number or a
// malformed IPv4 address.
bool DecodeReport(const std::uint8_t* data, std::size_t size, Report& report);

// Requests are tagged with the key of the secret and the device's nonce.
Bytes EncodeModifyRequest(const ModifyRequest& request, const Key& key, const Nonce& nonce);
Bytes EncodeResetRequest(const ResetRequest& request, const Key& key, const Nonce& nonce);
// Decoding only reads the fields; VerifyRequest checks the tag afterwards.
bool DecodeModifyRequest(const std::uint8_t* data, std::size_t size, ModifyRequest& request);
bool DecodeResetRequest(const std::uint8_t* data, std::size_t size, ResetRequest& request);
bool VerifyRequest(const std::uint8_t* data, std::size_t size, const Key& key, const Nonce& nonce);

// A successful reply is tagged; a refusal is not (the device may not know
// the key the request was made with).
Bytes EncodeReply(std::uint8_t type, const Reply& reply, const Key* key, const Nonce& requestNonce);
bool DecodeReply(const std::uint8_t* data, std::size_t size, std::uint8_t type, Reply& reply);
bool VerifyReply(const std::uint8_t* data, std::size_t size, const Key& key, const Nonce& requestNonce);

} // namespace Wire
} // namespace Fenx
