#pragma once
// Integrity of the update feed: every offered file carries its SHA-256 digest
// and an Ed25519 signature over the row's name, version and digest, made with
// the publisher's key (docs/update-feed.md). A file runs only when both hold.
#include <array>
#include <cstdint>
#include <string>

namespace tarn {

using UpdatePublicKey = std::array<uint8_t, 32>;

// The publisher's key built into the program.
const UpdatePublicKey& BuiltInUpdatePublicKey();

// Reads a key written in standard base64; false unless it is 32 bytes.
bool ParseUpdatePublicKey(const std::string& base64, UpdatePublicKey& key);

// The exact bytes that are signed: "tarn-update-1\n" name "\n" version "\n"
// sha256 (lower-case hex).
std::string SignedUpdateText(const std::string& name, const std::string& version, const std::string& sha256);

// True for exactly 64 hexadecimal digits.
bool IsSha256Text(const std::string& text);

// True when signatureBase64 (standard base64 of 64 bytes) is key's signature
// of SignedUpdateText(name, version, sha256) and sha256 is well formed.
bool VerifyUpdateSignature(const UpdatePublicKey& key, const std::string& name, const std::string& version,
                           const std::string& sha256, const std::string& signatureBase64);

// The file's SHA-256 as 64 lower-case hex digits; false when it cannot be read.
bool Sha256OfFile(const std::string& path, std::string& hex);

}  // namespace tarn
