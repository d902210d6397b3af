// tarn-audio: records what the computer plays and sends its spectrum and
// levels to a running Tarn for the sound-driven light modes
// (docs/audio-capture.md).
#include <csignal>
#include <iostream>

#include "audio/capture_loop.h"
#include "audio/capture_options.h"
#include "platform/bus_message.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

}  // namespace

int main(int argc, char** argv) {
  using namespace tarn::audio;
  CaptureOptions options;
  std::string error;
  if (!ParseCaptureOptions(argc, argv, options, error)) {
    std::cerr << "tarn-audio: " << error << '\n' << kCaptureUsage;
    return kExitUsage;
  }
  if (options.help) {
    std::cout << kCaptureUsage;
    return kExitDone;
  }
  if (options.listSources) return ListCaptureSources(std::cout, std::cerr);

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return RunCapture(options, tarn::DefaultBusPath(), g_stop, std::cout, std::cerr);
}
