#pragma once
// Messages from the bus thread waiting for the UI thread. The queue is
// bounded, so a flooding peer costs a fixed amount of memory: when it is full
// a new arrival is dropped. A replaceable message (a stream where only the
// newest value matters, such as sound data) takes the place of a waiting one
// with the same name and lParam instead of queueing behind it.
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/bus_message.h"

namespace tarn {

constexpr size_t kBusInboxLimit = 256;

class CBusInbox {
 public:
  using Item = std::pair<int, BusMessage>;  // sender's peer id, message

  explicit CBusInbox(size_t limit = kBusInboxLimit) : m_limit(limit) {}

  // True when the queue was empty before this message: the caller then
  // schedules one TakeAll on the UI thread. Any thread.
  bool Push(int peerId, BusMessage message, bool replaceable);
  // Everything waiting, oldest first.
  std::vector<Item> TakeAll();
  size_t Dropped() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<Item> m_items;
  size_t m_limit;
  size_t m_dropped = 0;
};

}  // namespace tarn
