#include "platform/bus_inbox.h"

#include "platform/debug_output.h"

namespace tarn {

bool CBusInbox::Push(int peerId, BusMessage message, bool replaceable) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (replaceable) {
    for (Item& item : m_items) {
      if (item.second.name == message.name && item.second.lParam == message.lParam) {
        item = Item(peerId, std::move(message));
        return false;
      }
    }
  }
  if (m_items.size() >= m_limit) {
    ++m_dropped;
    DebugOutputF("message bus: %s from peer %d dropped, %zu messages already wait for the window",
                 message.name.c_str(), peerId, m_items.size());
    return false;
  }
  m_items.emplace_back(peerId, std::move(message));
  return m_items.size() == 1;
}

std::vector<CBusInbox::Item> CBusInbox::TakeAll() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<Item> items;
  items.swap(m_items);
  return items;
}

size_t CBusInbox::Dropped() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_dropped;
}

}  // namespace tarn
