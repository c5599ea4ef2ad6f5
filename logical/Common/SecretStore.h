#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace orka6300 {
namespace SecretStore {

// Client user passwords: salted slow hashes (Argon2id).
bool HashPassword(const std::string& password, std::string& hash);
// True for a text HashPassword made (whatever its cost settings).
bool IsPasswordHash(const std::string& stored);
bool VerifyPasswordHash(const std::string& hash, const std::string& password);
// Does the work of VerifyPasswordHash against a hash of this program's cost
// settings that no known password matches: a refusal without a stored hash
// then costs what one with a stored hash costs.
void VerifyAgainstNoHash(const std::string& password);
// A hash's algorithm and cost settings: its text up to the salt.
std::string HashSettings(const std::string& hash);
// Called on the checking thread before each hash check that runs, with the
// hash's settings; tests count and hold the checks through it. An empty
// function: none.
void SetVerifyHook(std::function<void(const std::string& settings)> hook);

// Secrets the client must use again (storage server and e-mail logins):
// sealed with a secret key of this installation, kept in the key file beside
// the databases (created on first use, mode 0600).
bool Seal(const std::string& clear, std::string& sealed);
// Every sealed text begins with it.
constexpr char kSealedPrefix[] = "$sb1$";
// Opens a sealed text; a text without the sealed form's prefix is read as
// the Base64 text that earlier versions stored.
bool Unseal(const std::string& stored, std::string& clear);
bool IsSealed(const std::string& stored);
// True when sealed, a sealed text, opens with the key of keyFile (which is
// read, never made); for a check before that key is the installation's.
bool OpensWithKeyFile(const std::string& sealed, const std::string& keyFile);

// The key file: program folder + "SecretKey".
std::string KeyFilePath();

// Bytes of a key file: the key alone.
constexpr std::size_t kKeyFileSize = 32;
// True for a regular file of exactly one key (a link is refused).
bool IsKeyFile(const std::string& path);
// Replaces target whole with a copy of the key file source (mode 0600);
// false, with target untouched, when source is no key file or the write fails.
bool CopyKeyFile(const std::string& source, const std::string& target);
// Drops the key read so far, so the next use reads the key file again
// (after the key file was replaced).
void ForgetKey();

} // namespace SecretStore
} // namespace orka6300
