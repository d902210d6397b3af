// Bytes a peer sends on the message bus. However they arrive (the first byte
// picks the slice size), the reader must give the same messages as from one
// piece, stop at the first bad frame, and every message must encode back to
// the frame it came from.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bus_frame_reader.h"

namespace {

struct Outcome {
  std::vector<tarn::BusMessage> messages;
  tarn::CBusFrameReader::Result last = tarn::CBusFrameReader::Result::NeedMore;
};

Outcome ReadAll(const uint8_t* data, size_t size, size_t slice) {
  Outcome out;
  tarn::CBusFrameReader reader;
  for (size_t at = 0; at < size; at += slice) {
    size_t n = size - at < slice ? size - at : slice;
    reader.Append(data + at, n);
    for (;;) {
      tarn::BusMessage message;
      out.last = reader.Next(message);
      if (out.last != tarn::CBusFrameReader::Result::Message) break;
      out.messages.push_back(message);
    }
    if (out.last != tarn::CBusFrameReader::Result::NeedMore) break;
  }
  return out;
}

bool Same(const tarn::BusMessage& a, const tarn::BusMessage& b) {
  return a.name == b.name && a.wParam == b.wParam && a.lParam == b.lParam && a.data == b.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t slice = 1 + data[0] % 97;
  ++data;
  --size;
  Outcome whole = ReadAll(data, size, size == 0 ? 1 : size);
  Outcome pieces = ReadAll(data, size, slice);
  if (whole.messages.size() != pieces.messages.size() || whole.last != pieces.last) __builtin_trap();
  size_t at = 0;
  for (size_t i = 0; i < whole.messages.size(); ++i) {
    if (!Same(whole.messages[i], pieces.messages[i])) __builtin_trap();
    std::vector<uint8_t> frame = tarn::EncodeBusFrame(whole.messages[i]);
    if (at + frame.size() > size) __builtin_trap();
    for (size_t k = 0; k < frame.size(); ++k)
      if (frame[k] != data[at + k]) __builtin_trap();
    at += frame.size();
  }
  return 0;
}
