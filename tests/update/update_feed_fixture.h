#pragma once
// A publisher's key made for the test run, and the answers and installer
// scripts a signed update feed serves.
#include <sodium.h>

#include <fstream>
#include <string>

#include "update/update_signature.h"

namespace tarn::test {

class CTestPublisher {
 public:
  CTestPublisher() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(m_publicKey.data(), m_secretKey);
  }
  const UpdatePublicKey& PublicKey() const { return m_publicKey; }

  std::string Sign(const std::string& name, const std::string& version, const std::string& sha256) const {
    std::string text = SignedUpdateText(name, version, sha256);
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         m_secretKey);
    char encoded[sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(encoded, sizeof encoded, signature, sizeof signature, sodium_base64_VARIANT_ORIGINAL);
    return encoded;
  }

 private:
  UpdatePublicKey m_publicKey{};
  unsigned char m_secretKey[crypto_sign_SECRETKEYBYTES];
};

inline std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// An installer that runs the stand-in updater: notes its run in ranFile,
// reports the given messages ("1 0" ...), stays lingerSeconds and exits with
// exitStatus.
inline std::string InstallerScript(const std::string& ranFile, int exitStatus, const std::string& reports,
                                   int lingerSeconds = 0) {
  return "#!/bin/sh\n'" TARN_TEST_UPDATER "' '" + ranFile + "' 0 " + reports + "\nsleep " +
         std::to_string(lingerSeconds) + "\nexit " + std::to_string(exitStatus) + "\n";
}

// How many times the stand-in updater ran (one line per run in ranFile).
inline int InstallerRuns(const std::string& ranFile) {
  std::ifstream in(ranFile);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) ++count;
  return count;
}

}  // namespace tarn::test
