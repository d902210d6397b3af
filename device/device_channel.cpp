/*
 * Carries request frames to a device, and its replies back, over one of two HID links: the cable
 * or the receiver, chosen by the link mode. Exchange and ExchangeQuiet pad the request to a frame,
 * take m_csIo and pass it to ExchangeLocked or QuietLocked. Those write, read and, when a reply
 * goes missing, mark the link unsettled so that the next exchange on it first drops stale input.
 * Command adds frame building and the status check, and SendBlock and FetchBlock hold m_csCommand
 * around a run of commands. SendLightFrame shares the cable but backs off whenever m_bBusy,
 * m_csCommand or m_csIo shows other traffic.
 */
#include "device/device_channel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/debug_output.h"

namespace tarn {
namespace {

// At least one frame long; on the stack for the usual frame-sized replies.
class ReplyBuffer {
 public:
  // Sized to at least one frame, so a read always asks for a whole frame even when the caller
  // wants fewer bytes; only a larger request, say 200 bytes, allocates, and the vector then holds
  // all 200.
  explicit ReplyBuffer(size_t length) : m_size(std::max(length, kFrameLength)) {
    if (m_size > kFrameLength) m_heap.assign(m_size, 0);
  }
  // Picks the heap copy only when the constructor filled it, that is for sizes over one frame;
  // begin, end and operator[] all go through here.
  uint8_t* data() { return m_heap.empty() ? m_local : m_heap.data(); }
  uint8_t* begin() { return data(); }
  uint8_t* end() { return data() + m_size; }
  size_t size() const { return m_size; }
  uint8_t operator[](size_t i) { return data()[i]; }

 private:
  size_t m_size;
  uint8_t m_local[kFrameLength] = {};
  std::vector<uint8_t> m_heap;
};

}  // namespace

// A null request gives an all-zero frame; a longer request is cut to one frame, and a shorter one
// is padded with zeros because the frame starts zeroed.
Frame PadRequest(const uint8_t* request, size_t length) {
  Frame packet{};
  if (request) std::memcpy(packet.data(), request, std::min(length, kFrameLength));
  return packet;
}

// Switches the link that later exchanges use and the default chunk for block transfers; an
// exchange that already holds m_csIo keeps the link it picked.
void CDeviceChannel::SetLinkMode(int mode) {
  if (mode == 2) {
    m_bReceiverMode = 1;
    m_nChunkSize = kReceiverChunkSize;
  } else {
    m_bReceiverMode = 0;
    m_nChunkSize = kCableChunkSize;
  }
}

// A size above kMaxDataSize leaves the stored size unchanged and reports false.
bool CDeviceChannel::SetDataSize(uint16_t size) {
  if (size > kMaxDataSize) return false;
  m_nDataSize = size;
  return true;
}

// Done under m_csIo, so the link is not swapped under a running exchange; any earlier handle on
// that link is closed before the new path is opened.
bool CDeviceChannel::OpenLink(bool receiver, const std::string& path) {
  std::lock_guard<std::recursive_mutex> io(m_csIo);
  CHidDevice& link = receiver ? m_hidReceiver : m_hidWired;
  link.CloseHidDevice();
  return link.OpenHidDevice(path, true, true, true, false);
}

void CDeviceChannel::CloseLinks() {
  // Cleared first, so Exchange, ExchangeQuiet and SendLightFrame calls made from now on return
  // without touching a link.
  m_bOpen = 0;
  // Closing first wakes an exchange that waits for a reply, so the lock
  // below is free within moments.
  m_hidWired.CloseHidDevice();
  m_hidReceiver.CloseHidDevice();
  std::lock_guard<std::recursive_mutex> io(m_csIo);
  // Closed again under the lock, after any exchange that was inside has left it.
  m_hidWired.CloseHidDevice();
  m_hidReceiver.CloseHidDevice();
}

int CDeviceChannel::Exchange(const uint8_t* request, size_t length, uint8_t* reply, size_t replyLength,
                             uint32_t& transferred) {
  transferred = 0;
  // Raised before waiting for m_csIo, so SendLightFrame gives way even while this call is still
  // queued for the link; it is lowered on every path, including the not-open one.
  m_bBusy = 1;
  int result = kResultNoReply;
  if (m_bOpen) {
    Frame packet = PadRequest(request, length);
    DebugDumpFrame("命令", packet.data());
    std::lock_guard<std::recursive_mutex> io(m_csIo);
    result = ExchangeLocked(packet, reply, replyLength, transferred);
  }
  m_bBusy = 0;
  return result;
}

void CDeviceChannel::SettleLink(CHidDevice& link) {
  // What is waiting goes at once; a straggler still on its way (the rest of
  // a burst of wrong replies, a reply just past its time-out) is given a
  // short quiet period to arrive and go too.
  link.FlushInput();
  Frame scratch{};
  // Drains at most kSettleReads (8) frames, each read waiting up to kSettleQuietMs (20 ms); the
  // first read that returns false ends the loop, so a quiet link costs one such read.
  for (int i = 0; i < kSettleReads; ++i) {
    uint32_t got = 0;
    if (!link.ReadReport(scratch.data(), static_cast<uint32_t>(scratch.size()), got, kSettleQuietMs)) break;
  }
}

int CDeviceChannel::ExchangeLocked(const Frame& packet, uint8_t* reply, size_t replyLength,
                                   uint32_t& transferred) {
  // The mode is read once, so the link, the time-out and the unsettled slot all agree for this
  // exchange even if SetLinkMode runs meanwhile.
  const bool receiver = m_bReceiverMode != 0;
  CHidDevice& link = receiver ? m_hidReceiver : m_hidWired;
  const uint32_t timeout = receiver ? kReceiverTimeoutMs : kCableTimeoutMs;
  // A reply that came after its request had given up would otherwise be
  // taken for the answer to this one.
  if (m_bLinkUnsettled[receiver].exchange(false)) SettleLink(link);
  uint32_t written = 0;
  // A failed write returns before any read and does not mark the link unsettled.
  if (!link.WriteReport(packet.data(), static_cast<uint32_t>(packet.size()), written, timeout))
    return kResultWriteFailed;

  ReplyBuffer buffer(replyLength);
  int result = kResultNoReply;
  // At most two reads: a reply whose byte 3 differs from the request's is passed over once, and a
  // second mismatch ends with kResultNoReply.
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint32_t got = 0;
    // Zeroed before each read, so a second attempt does not start on the first attempt's bytes.
    std::fill(buffer.begin(), buffer.end(), 0);
    if (!link.ReadReport(buffer.data(), static_cast<uint32_t>(buffer.size()), got, timeout)) {
      result = kResultNoReply;
      transferred = 0;
      break;
    }
    // Reports at most replyLength even when a whole frame was read: with replyLength 10 and 64
    // bytes read, transferred is 10.
    transferred = std::min<uint32_t>(got, static_cast<uint32_t>(replyLength));
    if (buffer[3] == packet[3]) {
      result = kResultOk;
      break;
    }
    // Only on the receiver link is this byte taken as no device behind it; on the cable the same
    // byte is just a mismatch.
    if (receiver && buffer[3] == kNoDeviceBehindReceiver) {
      result = kResultNoDevice;
      break;
    }
    // Another command's reply twice in a row answers nothing of ours.
    result = kResultNoReply;
  }
  // Every outcome but kResultOk, no-device included, marks this link, so the next exchange on it
  // settles it first.
  if (result != kResultOk) m_bLinkUnsettled[receiver] = true;
  // The buffer is copied out whatever the result; buffer.size() is never below replyLength, so
  // exactly replyLength bytes are copied.
  if (reply && replyLength) std::memcpy(reply, buffer.data(), std::min(replyLength, buffer.size()));
  DebugDumpFrame("返回", buffer.data());
  return result;
}

// Always uses the cable, whatever the link mode, and neither raises m_bBusy nor logs, so light
// frames are not held off by it.
int CDeviceChannel::ExchangeQuiet(const uint8_t* request, size_t length, uint8_t* reply, size_t replyLength,
                                  uint32_t& transferred) {
  transferred = 0;
  if (!m_bOpen) return kResultNoReply;
  Frame packet = PadRequest(request, length);
  std::lock_guard<std::recursive_mutex> io(m_csIo);
  return QuietLocked(packet, reply, replyLength, transferred);
}

int CDeviceChannel::QuietLocked(const Frame& packet, uint8_t* reply, size_t replyLength, uint32_t& transferred) {
  uint32_t written = 0;
  // A cable left unsettled is only flushed here, without SettleLink's quiet reads, and no command
  // byte is compared, so whatever reply is read counts as the answer.
  if (m_bLinkUnsettled[0].exchange(false)) m_hidWired.FlushInput();
  if (!m_hidWired.WriteReport(packet.data(), static_cast<uint32_t>(packet.size()), written, kCableTimeoutMs))
    return kResultWriteFailed;
  ReplyBuffer buffer(replyLength);
  uint32_t got = 0;
  if (!m_hidWired.ReadReport(buffer.data(), static_cast<uint32_t>(buffer.size()), got, kCableTimeoutMs)) {
    m_bLinkUnsettled[0] = true;
    return kResultNoReply;
  }
  transferred = std::min<uint32_t>(got, static_cast<uint32_t>(replyLength));
  if (reply && replyLength) std::memcpy(reply, buffer.data(), std::min(replyLength, buffer.size()));
  return kResultOk;
}

int CDeviceChannel::SendLightFrame(const uint8_t* request, size_t length, uint8_t* reply, size_t replyLength,
                                   uint32_t& transferred, bool* dropped) {
  transferred = 0;
  if (dropped) *dropped = false;
  // Light frames never go over the receiver; there, and when the channel is closed, the frame is
  // neither sent nor counted as dropped.
  if (!m_bOpen || m_bReceiverMode) return kResultNoReply;
  // m_csLight lets one light frame at a time reach the checks below; a second sender waits here
  // instead of being dropped.
  std::lock_guard<std::recursive_mutex> light(m_csLight);
  // Frames follow every few milliseconds: one that would have to wait for a
  // command is dropped, the next carries the newer picture anyway.
  std::unique_lock<std::recursive_mutex> command(m_csCommand, std::try_to_lock);
  std::unique_lock<std::recursive_mutex> io(m_csIo, std::defer_lock);
  // Only try-locks are used, so a light frame never waits: m_bBusy catches an Exchange that is
  // waiting or running, m_csCommand catches a block transfer or a protocol command, and m_csIo
  // catches any other exchange. Because m_csCommand is recursive, a thread that already holds it
  // passes this check.
  if (m_bBusy || !command.owns_lock() || !io.try_lock()) {
    DebugOutput("放弃灯光数据");
    if (dropped) *dropped = true;
    return kResultNoReply;
  }
  // Released once m_csIo is held: it only showed that no command was in progress, and m_csIo alone
  // keeps the exchange whole.
  command.unlock();
  return QuietLocked(PadRequest(request, length), reply, replyLength, transferred);
}

int CDeviceChannel::Command(uint8_t command, const uint8_t* payload, size_t length, uint16_t offset,
                            uint8_t* reply) {
  Frame request = BuildFrame(command, payload, length, offset);
  Frame answer{};
  uint32_t got = 0;
  int result = Exchange(request.data(), request.size(), answer.data(), answer.size(), got);
  // The whole frame-sized answer goes to reply even when the exchange failed, so reply must hold a
  // frame; the status check runs only on a reply whose command byte matched.
  if (reply) std::memcpy(reply, answer.data(), answer.size());
  if (result != kResultOk) return result;
  return ReplyStatusResult(answer.data());
}

int CDeviceChannel::SendBlock(uint8_t command, const uint8_t* data, size_t length, uint16_t start, uint8_t chunk) {
  // Held over every packet, so light frames are dropped and other block transfers wait until the
  // whole block is done.
  std::lock_guard<std::recursive_mutex> whole(m_csCommand);
  // Payload per packet is the given chunk or the link's current one, never above
  // kFramePayloadLength. With a step of 32 and 70 bytes from start 0, the packets carry 32, 32 and
  // 6 bytes at offsets 0, 32 and 64; an empty block sends nothing and returns kResultOk.
  const size_t step = std::min<size_t>(chunk ? chunk : m_nChunkSize.load(), kFramePayloadLength);
  for (size_t done = 0; done < length; done += step) {
    size_t n = std::min(step, length - done);
    // The offset is cut to 16 bits, so start + done above 65535 wraps.
    int result = Command(command, data + done, n, static_cast<uint16_t>(start + done));
    if (result != kResultOk) return result;
  }
  return kResultOk;
}

int CDeviceChannel::FetchBlock(uint8_t command, uint8_t* data, size_t length, uint16_t start, uint8_t chunk) {
  std::lock_guard<std::recursive_mutex> whole(m_csCommand);
  const size_t step = std::min<size_t>(chunk ? chunk : m_nChunkSize.load(), kFramePayloadLength);
  for (size_t done = 0; done < length; done += step) {
    size_t n = std::min(step, length - done);
    // Each request is built with no payload, only the count n and the offset.
    Frame request = BuildFrame(command, nullptr, n, static_cast<uint16_t>(start + done));
    Frame reply{};
    uint32_t got = 0;
    int result = Exchange(request.data(), request.size(), reply.data(), reply.size(), got);
    if (result == kResultOk) result = ReplyStatusResult(reply.data());
    if (result != kResultOk) return result;
    // The data is taken from just after the frame header; when a later packet fails, the packets
    // already fetched stay in data.
    std::memcpy(data + done, reply.data() + kFrameHeaderLength, n);
  }
  return kResultOk;
}

}  // namespace tarn
