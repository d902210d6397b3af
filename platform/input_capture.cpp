#include "platform/input_capture.h"

#include <cstdlib>
#include <string_view>

namespace tarn {

const char* CaptureBackendName(CaptureBackend backend) {
  switch (backend) {
    case CaptureBackend::Record: return "record";
    case CaptureBackend::Evdev: return "evdev";
    case CaptureBackend::Window: return "window";
    case CaptureBackend::None: break;
  }
  return "none";
}

void CInputCaptureBase::Arm(Sink sink) {
  m_sink = std::move(sink);
  const uint32_t now = m_clock.TickCount();
  m_lastBeat = now;
  m_lastInput = now;
}

void CInputCaptureBase::Emit(InputEvent event) {
  event.tick = m_clock.TickCount();
  m_lastInput = event.tick;
  if (m_sink) m_sink(event);
}

void CInputCaptureBase::EmitEnded(CaptureEnd why) {
  InputEvent event;
  event.kind = InputKind::Ended;
  event.end = why;
  event.tick = m_clock.TickCount();
  if (m_sink) m_sink(event);
}

CaptureEnd CInputCaptureBase::Expired() const {
  const uint32_t now = m_clock.TickCount();
  // Unsigned differences stay right across the tick count's wrap.
  if (now - m_lastBeat.load() > m_limits.uiSilentMs) return CaptureEnd::UiSilent;
  if (now - m_lastInput.load() > m_limits.idleMs) return CaptureEnd::Idle;
  return CaptureEnd::None;
}

CaptureBackend ChooseCaptureBackend(const CaptureFacts& facts) {
  struct Override {
    std::string_view name;
    CaptureBackend backend;
  };
  static constexpr Override kOverrides[] = {
      {"record", CaptureBackend::Record}, {"evdev", CaptureBackend::Evdev}, {"window", CaptureBackend::Window}};
  for (const Override& row : kOverrides) {
    if (facts.override == row.name) return row.backend;
  }
  // Under Wayland an X display is only XWayland, whose RECORD sees X clients
  // alone.
  if (!facts.wayland && facts.xDisplayWithRecord) return CaptureBackend::Record;
  return facts.evdevReadable ? CaptureBackend::Evdev : CaptureBackend::Window;
}

CaptureFacts ProbeCaptureFacts() {
  CaptureFacts facts;
  if (const char* choice = std::getenv("TARN_CAPTURE")) facts.override = choice;
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  facts.wayland = (session != nullptr && std::string_view(session) == "wayland") || (wayland != nullptr && *wayland);
  const char* display = std::getenv("DISPLAY");
  if (!facts.wayland && display != nullptr && *display) facts.xDisplayWithRecord = DisplayHasRecord();
  if (facts.override.empty() && !facts.xDisplayWithRecord) facts.evdevReadable = EvdevReadable();
  return facts;
}

}  // namespace tarn
