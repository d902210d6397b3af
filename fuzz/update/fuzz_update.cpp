// Bytes as an update server's answer: the answer reader, the offered and the
// installed version readers and the signature check never crash, and every
// version they accept is one the update check can compare.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "update/update_model.h"
#include "update/update_signature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  tarn::UpdateAnswer answer;
  if (tarn::ParseUpdateAnswer(text, answer)) {
    for (bool hexadecimal : {false, true}) {
      int64_t version = -1;
      if (tarn::ParseOfferedVersion(answer.strVersion, hexadecimal, version) &&
          (version < 0 || version > std::numeric_limits<int32_t>::max()))
        std::abort();
    }
    tarn::VerifyUpdateSignature(tarn::BuiltInUpdatePublicKey(), answer.strName, answer.strVersion, answer.strSha256,
                                answer.strSignature);
  }
  for (bool hexadecimal : {false, true}) {
    int64_t version = -1;
    if (tarn::ParseOfferedVersion(text, hexadecimal, version) &&
        (version < 0 || version > std::numeric_limits<int32_t>::max()))
      std::abort();
  }
  int64_t installed = tarn::ParseDottedVersion(text);
  if (installed < 0 || installed > std::numeric_limits<int32_t>::max()) std::abort();
  tarn::VerifyUpdateSignature(tarn::BuiltInUpdatePublicKey(), "Tarn", text, text, text);
  return 0;
}
