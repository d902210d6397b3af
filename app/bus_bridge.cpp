/*
 * A message arrives on the bus thread and goes into the inbox; a call to Deliver, posted to the UI
 * thread, drains the inbox, turns each name into its registered number and hands it to the
 * handler. Peer names take the same hop to the UI thread. Stop ends the server, then destroys the
 * context, so posted calls that have not run yet never run.
 */
#include "app/bus_bridge.h"

#include <QMetaObject>

#include "app/app_messages.h"
#include "platform/bus_names.h"
#include "platform/debug_output.h"
#include "ui/post_to_thread.h"

namespace tarn {

CBusBridge::CBusBridge() : m_pContext(std::make_unique<QObject>()) {}

CBusBridge::~CBusBridge() { Stop(); }

bool CBusBridge::Start(const std::string& path, Handler handler, PeerNamedHandler named) {
  Stop();
  // Stop destroys the context, so a restart after Stop needs a fresh one here.
  if (m_pContext == nullptr) m_pContext = std::make_unique<QObject>();
  m_handler = std::move(handler);
  m_named = std::move(named);
  QObject* context = m_pContext.get();
  auto onNamed = [this, context](int, const std::string& name) {
    PostToThreadOf(context, [this, name]() {
      if (m_named) m_named(name);
    });
  };
  return m_server.Start(path, [this, context](int peerId, const BusMessage& message) {
    // On the bus thread. Sound data are a stream: only the newest counts.
    bool replaceable = message.name == kCopyDataMessageName && (message.lParam == 1 || message.lParam == 2);
    if (m_inbox.Push(peerId, message, replaceable))
      PostToThreadOf(context, [this] { Deliver(); });
  }, onNamed);
}

void CBusBridge::Deliver() {
  for (auto& [peerId, message] : m_inbox.TakeAll()) {
    uint32_t id = CMessageRegistry::Instance().Find(message.name);
    if (id == 0) {
      DebugOutputF("bus message %s is not registered", message.name.c_str());
      continue;
    }
    if (m_handler) m_handler(id, message, peerId);
  }
}

void CBusBridge::Stop() {
  m_server.Stop();
  // Drops deliveries still queued for the UI thread.
  m_pContext.reset();
  m_inbox.TakeAll();
}

}  // namespace tarn
