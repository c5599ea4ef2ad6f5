#pragma once

// The key block the device SDK's local configuration carries (128 bytes at
// offset 384 of its 512-byte record), derived at every start from the
// application key so that it differs from start to start.

namespace orka6300 {

enum
{
    kSdkLocalKeySize = 128
};

// Turns keyLength key bytes into the 128-byte block at out (outSize must be
// 128). 0 when the block was written. -1, with the block untouched, for a
// null or empty key, a key of 1 to 20 bytes, a key too long for the
// derivation's buffers (more than 35 bytes), a null out or another size.
int DeriveSdkLocalKey(const unsigned char* key, int keyLength, unsigned char* out, int outSize);

// Standard Base64 of `length` bytes into `out`, with a CR LF after every 80
// characters; not terminated. The number of characters written; -1 for a
// null pointer or a zero length.
int Base64Encode(const unsigned char* data, int length, char* out);

} // namespace orka6300
