#pragma once
// Cuts the byte stream of one bus connection into messages. Frames are parsed
// from a moving offset, and the parsed bytes go only when more room is needed,
// so a stream of small frames costs linear time; the buffer holds at most one
// unfinished frame plus the bytes appended since.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bus_message.h"

namespace tarn {

class CBusFrameReader {
 public:
  enum class Result {
    Message,    // message holds the next one
    NeedMore,   // no whole frame waits
    TooLarge,   // a frame announced over kMaxBusFrame: the stream is useless
    Malformed,  // a frame whose fields disagree: the stream is useless
  };

  void Append(const uint8_t* data, size_t size);

  // The next message; announced receives the length a TooLarge frame claimed.
  Result Next(BusMessage& message, uint32_t* announced = nullptr);
  // True while bytes of an unfinished frame wait.
  bool HasPartial() const { return m_buffer.size() > m_start; }

 private:
  std::vector<uint8_t> m_buffer;
  size_t m_start = 0;  // first byte not parsed yet
};

}  // namespace tarn
