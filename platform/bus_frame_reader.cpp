#include "platform/bus_frame_reader.h"

namespace tarn {

void CBusFrameReader::Append(const uint8_t* data, size_t size) {
  if (m_start > 0) {
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
  }
  m_buffer.insert(m_buffer.end(), data, data + size);
}

CBusFrameReader::Result CBusFrameReader::Next(BusMessage& message, uint32_t* announced) {
  const size_t waiting = m_buffer.size() - m_start;
  if (waiting < 4) return Result::NeedMore;
  const uint8_t* frame = m_buffer.data() + m_start;
  const uint32_t length = static_cast<uint32_t>(frame[0]) | static_cast<uint32_t>(frame[1]) << 8 |
                          static_cast<uint32_t>(frame[2]) << 16 | static_cast<uint32_t>(frame[3]) << 24;
  if (length > kMaxBusFrame) {
    if (announced != nullptr) *announced = length;
    return Result::TooLarge;
  }
  if (waiting < 4u + length) return Result::NeedMore;
  auto decoded = DecodeBusFrame(frame + 4, length);
  m_start += 4u + length;
  if (!decoded) return Result::Malformed;
  message = std::move(*decoded);
  return Result::Message;
}

}  // namespace tarn
