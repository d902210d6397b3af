/*
 * Checks update files against the publisher's Ed25519 key with libsodium. A signature covers a
 * fixed text built from name, version and lowercase SHA-256 digest. VerifyUpdateSignature decodes
 * the base64 signature and checks it against that text, and Sha256OfFile hashes a downloaded file
 * so its digest can be compared with the signed one.
 */
#include "update/update_signature.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

namespace tarn {
namespace {

bool EnsureSodium() {
  // The function-local static runs sodium_init once, even across threads, and keeps a failure as
  // failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

const UpdatePublicKey& BuiltInUpdatePublicKey() {
  static const UpdatePublicKey key = {
      0xa8, 0x79, 0xe8, 0x56, 0xb1, 0x77, 0x8d, 0xdb, 0x71, 0xae, 0x8e, 0xc0, 0x54, 0x75, 0x8f, 0x57,
      0x57, 0x64, 0x9d, 0xf8, 0xe6, 0xcc, 0x9d, 0x5c, 0x2e, 0x89, 0x9d, 0x9a, 0x55, 0x53, 0xf9, 0xa6,
  };
  return key;
}

bool ParseUpdatePublicKey(const std::string& base64, UpdatePublicKey& key) {
  if (!EnsureSodium()) return false;
  UpdatePublicKey parsed{};
  size_t length = 0;
  const char* end = nullptr;
  // Needs exactly 32 decoded bytes and the whole string consumed; otherwise key is left untouched.
  if (sodium_base642bin(parsed.data(), parsed.size(), base64.data(), base64.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != parsed.size() || end != base64.data() + base64.size())
    return false;
  key = parsed;
  return true;
}

std::string SignedUpdateText(const std::string& name, const std::string& version, const std::string& sha256) {
  // Four lines joined by '\n'; lowercasing the digest makes uppercase and lowercase hex sign the
  // same text.
  return "tarn-update-1\n" + name + "\n" + version + "\n" + LowerCase(sha256);
}

bool IsSha256Text(const std::string& text) {
  // Exactly 64 hex characters, either case.
  if (text.size() != 64) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool VerifyUpdateSignature(const UpdatePublicKey& key, const std::string& name, const std::string& version,
                           const std::string& sha256, const std::string& signatureBase64) {
  if (!EnsureSodium() || !IsSha256Text(sha256)) return false;
  unsigned char signature[crypto_sign_BYTES];
  size_t length = 0;
  const char* end = nullptr;
  // The signature must decode to exactly crypto_sign_BYTES bytes with no characters left over.
  if (sodium_base642bin(signature, sizeof signature, signatureBase64.data(), signatureBase64.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != sizeof signature || end != signatureBase64.data() + signatureBase64.size())
    return false;
  std::string text = SignedUpdateText(name, version, sha256);
  return crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                     key.data()) == 0;
}

bool Sha256OfFile(const std::string& path, std::string& hex) {
  if (!EnsureSodium()) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  // Reads 64 KiB at a time until end of file.
  std::vector<unsigned char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    // An interrupted read is retried; any other read error makes the whole hash fail.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    crypto_hash_sha256_update(&state, buffer.data(), static_cast<unsigned long long>(n));
  }
  ::close(fd);
  if (!ok) return false;
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  char text[crypto_hash_sha256_BYTES * 2 + 1];
  // sodium_bin2hex writes lowercase hex, so callers compare case-insensitively.
  sodium_bin2hex(text, sizeof text, digest, sizeof digest);
  hex = text;
  return true;
}

}  // namespace tarn
