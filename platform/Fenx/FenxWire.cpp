/*
 * Builds and parses the protocol's datagrams and makes the keyed tags on requests and replies. An
 * encoder sizes a zero-filled Writer for the whole datagram, writes the header, then the fields in
 * wire order, and puts the tag on last because it covers every byte before it. A decoder runs a
 * Reader the same way, and its header check on the exact size is what makes the later, unchecked
 * reads stay inside the buffer. Encoder and decoder of one type must therefore change together,
 * along with the size constant.
 */
#include "Fenx/FenxWire.h"

#include <arpa/inet.h>

#include <cstring>

#include <sodium.h>

namespace Fenx {
namespace Wire {

namespace {

const char kMagic[4] = {'F', 'N', 'X', 'D'};

bool InitSodium()
{
    // The static runs sodium_init once, even with several threads calling. It returns 1 when the
    // library was already set up, hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Fills a buffer of fixed size from front to back. Apart from a text's fit in its field nothing is
// bounds-checked, so the size given must cover the header and all fields. The zero fill supplies
// skipped bytes and text terminators.
class Writer
{
public:
    explicit Writer(std::size_t size) : m_bytes(size, 0) {}

    // Bytes 6 and 7 stay zero from the fill; PeekType rejects a header where they are not.
    void Header(std::uint8_t type, const RequestId& id)
    {
        std::memcpy(&m_bytes[0], kMagic, 4);
        m_bytes[4] = kVersion;
        m_bytes[5] = type;
        std::memcpy(&m_bytes[8], id.data(), id.size());
        m_pos = kHeaderSize;
    }
    void U8(std::uint8_t v) { m_bytes[m_pos++] = v; }
    void Skip(std::size_t n) { m_pos += n; }
    void U16(std::uint16_t v)
    {
        // High byte first: port 37020 (0x909C) goes out as 0x90, 0x9C.
        U8(static_cast<std::uint8_t>(v >> 8));
        U8(static_cast<std::uint8_t>(v));
    }
    void I32(std::int32_t value)
    {
        // Shifting the unsigned form keeps negative values well defined: -2 becomes FF FF FF FE.
        const auto v = static_cast<std::uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8)
            U8(static_cast<std::uint8_t>(v >> shift));
    }
    bool Text(const std::string& text, std::size_t width)
    {
        if (!FitsField(text, width))
            return false;
        // Copies only the characters. FitsField left at least one byte of the field over, and that
        // zero ends the text.
        std::memcpy(&m_bytes[m_pos], text.data(), text.size());
        m_pos += width;
        return true;
    }
    template <std::size_t N>
    void Raw(const std::array<std::uint8_t, N>& raw)
    {
        std::memcpy(&m_bytes[m_pos], raw.data(), N);
        m_pos += N;
    }
    std::size_t Pos() const { return m_pos; }
    // A reference, so that AppendTag can write into the buffer in place.
    Bytes& Data() { return m_bytes; }

private:
    Bytes m_bytes;
    std::size_t m_pos = 0;
};

// Reads a buffer it does not own, which must outlive it. Header has to succeed before any other
// read, since the rest trust the size it checked.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Header(std::uint8_t type, std::size_t size, RequestId& id)
    {
        // PeekType gives 0 for a bad header, which matches no Type, so one comparison covers both
        // a wrong type and a malformed header.
        if (m_size != size || PeekType(m_data, m_size) != type)
            return false;
        std::memcpy(id.data(), m_data + 8, id.size());
        m_pos = kHeaderSize;
        return true;
    }
    std::uint8_t U8() { return m_data[m_pos++]; }
    void Skip(std::size_t n) { m_pos += n; }
    std::uint16_t U16()
    {
        // Read in a statement of its own because the operands of | have no fixed order of
        // evaluation; two U8 calls in one expression could swap the bytes.
        const std::uint16_t high = U8();
        return static_cast<std::uint16_t>((high << 8) | U8());
    }
    std::int32_t I32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | U8();
        return static_cast<std::int32_t>(v);
    }
    // A text must end inside its field and be printable.
    bool Text(std::size_t width, std::string& out)
    {
        const auto* begin = reinterpret_cast<const char*>(m_data + m_pos);
        const void* end = std::memchr(begin, 0, width);
        // Moves on by the full width, not the text's length, so the next field starts in the right
        // place however short this text is.
        m_pos += width;
        if (end == nullptr)
            return false;
        out.assign(begin, static_cast<const char*>(end));
        for (char c : out)
            if (c < 0x20 || c > 0x7e)
                return false;
        return true;
    }
    template <std::size_t N>
    void Raw(std::array<std::uint8_t, N>& raw)
    {
        std::memcpy(raw.data(), m_data + m_pos, N);
        m_pos += N;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Hashes the data and then the nonce as one stream, without joining them in a buffer first.
Tag MakeTag(const std::uint8_t* data, std::size_t length, const Key& key, const Nonce& nonce)
{
    InitSodium();
    Tag tag{};
    crypto_generichash_state state;
    crypto_generichash_init(&state, key.data(), key.size(), tag.size());
    crypto_generichash_update(&state, data, length);
    crypto_generichash_update(&state, nonce.data(), nonce.size());
    crypto_generichash_final(&state, tag.data(), tag.size());
    return tag;
}

// The tag stands in the last 32 bytes.
void AppendTag(Bytes& bytes, const Key& key, const Nonce& nonce)
{
    // Call this after the last field is written: a later change to any byte would break the tag.
    // In a modify request bytes 0 to 87 are hashed and the tag fills 88 to 119.
    const Tag tag = MakeTag(bytes.data(), bytes.size() - Tag().size(), key, nonce);
    std::memcpy(bytes.data() + bytes.size() - tag.size(), tag.data(), tag.size());
}

bool CheckTag(const std::uint8_t* data, std::size_t size, const Key& key, const Nonce& nonce)
{
    // Without this, the subtraction below would wrap round to a huge length.
    if (size < Tag().size())
        return false;
    const Tag tag = MakeTag(data, size - Tag().size(), key, nonce);
    // Compares in a time that does not depend on where the first difference lies.
    return sodium_memcmp(tag.data(), data + size - tag.size(), tag.size()) == 0;
}

} // namespace

RequestId NewRequestId()
{
    InitSodium();
    RequestId id{};
    randombytes_buf(id.data(), id.size());
    return id;
}

Nonce NewNonce()
{
    InitSodium();
    Nonce nonce{};
    randombytes_buf(nonce.data(), nonce.size());
    return nonce;
}

Key DeriveKey(const std::string& secret, const std::string& serial)
{
    InitSodium();
    // Argon2id wants a salt of one fixed length, while serial numbers vary, so the serial is
    // hashed down to it. Both sides get the same salt from the same serial. The context's
    // terminating zero is hashed too (sizeof), so altering that text or its length changes every
    // key.
    unsigned char salt[crypto_pwhash_SALTBYTES];
    static const char kContext[] = "Fenx device key";
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sizeof salt);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(kContext), sizeof kContext);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(serial.data()), serial.size());
    crypto_generichash_final(&state, salt, sizeof salt);
    Key key{};
    if (crypto_pwhash(key.data(), key.size(), secret.data(), secret.size(), salt, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                      crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        randombytes_buf(key.data(), key.size()); // out of memory: a key that matches nothing
    return key;
}

bool FitsField(const std::string& text, std::size_t width)
{
    if (text.size() >= width)
        return false;
    // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 0x7e). An
    // embedded zero fails too, so the reader never sees a text cut short.
    for (char c : text)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

bool IsIpv4(const std::string& text)
{
    // The strict form: a part with a leading zero is octal to some readers.
    in_addr address{};
    return text.find('\0') == std::string::npos && inet_pton(AF_INET, text.c_str(), &address) == 1;
}

std::uint8_t PeekType(const std::uint8_t* data, std::size_t size)
{
    // The size test comes before any byte is read. The type byte is returned as it stands, even if
    // no Type has that value.
    if (data == nullptr || size < kHeaderSize || std::memcmp(data, kMagic, 4) != 0 || data[4] != kVersion ||
        data[6] != 0 || data[7] != 0)
        return 0;
    return data[5];
}

Bytes EncodeInquiry(const RequestId& id)
{
    Writer w(kHeaderSize);
    w.Header(TypeInquiry, id);
    return w.Data();
}

bool DecodeInquiry(const std::uint8_t* data, std::size_t size, RequestId& id)
{
    Reader r(data, size);
    return r.Header(TypeInquiry, kHeaderSize, id);
}

Bytes EncodeReport(const Report& report)
{
    // Header 16, result to port 12, texts 204 and nonce 16 make the 248 bytes.
    Writer w(kReportSize);
    w.Header(TypeReport, report.inquiry);
    const Identity& d = report.device;
    w.U8(report.result);
    w.U8(d.hasGateway ? 1 : 0);
    w.Skip(2);
    w.I32(d.deviceType);
    w.I32(d.port);
    if (!w.Text(d.serial, 48) || !w.Text(d.mac, 20) || !w.Text(d.ipv4, 16) || !w.Text(d.mask, 16) ||
        !w.Text(d.softwareVersion, 20) || !w.Text(d.auxText1, 20) || !w.Text(d.auxText2, 24) ||
        !w.Text(d.description, 24) || !w.Text(d.gateway, 16))
        return {};
    w.Raw(report.nonce);
    return w.Data();
}

// On false the report may already be partly overwritten, so its contents should not be used.
bool DecodeReport(const std::uint8_t* data, std::size_t size, Report& report)
{
    Reader r(data, size);
    if (!r.Header(TypeReport, kReportSize, report.inquiry))
        return false;
    Identity& d = report.device;
    report.result = r.U8();
    d.hasGateway = r.U8() != 0;
    r.Skip(2);
    d.deviceType = r.I32();
    d.port = r.I32();
    if (!r.Text(48, d.serial) || !r.Text(20, d.mac) || !r.Text(16, d.ipv4) || !r.Text(16, d.mask) ||
        !r.Text(20, d.softwareVersion) || !r.Text(20, d.auxText1) || !r.Text(24, d.auxText2) ||
        !r.Text(24, d.description) || !r.Text(16, d.gateway))
        return false;
    r.Raw(report.nonce);
    return report.result >= 1 && report.result <= 4 && !d.serial.empty() && IsIpv4(d.ipv4);
}

Bytes EncodeModifyRequest(const ModifyRequest& request, const Key& key, const Nonce& nonce)
{
    Writer w(kModifyRequestSize);
    w.Header(TypeModifyRequest, request.id);
    if (!w.Text(request.mac, 20) || !w.Text(request.params.ipv4, 16) || !w.Text(request.params.mask, 16) ||
        !w.Text(request.params.gateway, 16))
        return {};
    w.U16(request.params.port);
    w.Skip(2);
    AppendTag(w.Data(), key, nonce);
    return w.Data();
}

Bytes EncodeResetRequest(const ResetRequest& request, const Key& key, const Nonce& nonce)
{
    Writer w(kResetRequestSize);
    w.Header(TypeResetRequest, request.id);
    if (!w.Text(request.serial, 48))
        return {};
    AppendTag(w.Data(), key, nonce);
    return w.Data();
}

bool DecodeModifyRequest(const std::uint8_t* data, std::size_t size, ModifyRequest& request)
{
    Reader r(data, size);
    if (!r.Header(TypeModifyRequest, kModifyRequestSize, request.id))
        return false;
    if (!r.Text(20, request.mac) || !r.Text(16, request.params.ipv4) || !r.Text(16, request.params.mask) ||
        !r.Text(16, request.params.gateway))
        return false;
    // Reading ends here, at offset 86. The two zero bytes and the tag are left to VerifyRequest,
    // which works on the raw datagram.
    request.params.port = r.U16();
    return true;
}

bool DecodeResetRequest(const std::uint8_t* data, std::size_t size, ResetRequest& request)
{
    Reader r(data, size);
    // The text is read only once the header has proved the size.
    return r.Header(TypeResetRequest, kResetRequestSize, request.id) && r.Text(48, request.serial);
}

bool VerifyRequest(const std::uint8_t* data, std::size_t size, const Key& key, const Nonce& nonce)
{
    return CheckTag(data, size, key, nonce);
}

Bytes EncodeReply(std::uint8_t type, const Reply& reply, const Key* key, const Nonce& requestNonce)
{
    Writer w(kReplySize);
    w.Header(type, reply.id);
    w.U8(reply.result);
    w.Skip(3);
    w.Raw(reply.next);
    // With a null key the last 32 bytes stay zero and the size is still 68, so DecodeReply takes
    // both kinds. The nonce hashed is the one the request was tagged with, not reply.next, which
    // is among the tagged bytes.
    if (key != nullptr)
        AppendTag(w.Data(), *key, requestNonce);
    return w.Data();
}

// The request ID is handed back without being compared; matching it to a request is up to the
// caller.
bool DecodeReply(const std::uint8_t* data, std::size_t size, std::uint8_t type, Reply& reply)
{
    Reader r(data, size);
    if (!r.Header(type, kReplySize, reply.id))
        return false;
    reply.result = r.U8();
    r.Skip(3);
    r.Raw(reply.next);
    return true;
}

// Meant for a success: a reply encoded without a key carries no tag to match.
bool VerifyReply(const std::uint8_t* data, std::size_t size, const Key& key, const Nonce& requestNonce)
{
    return CheckTag(data, size, key, requestNonce);
}

} // namespace Wire
} // namespace Fenx
