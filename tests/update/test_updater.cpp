// Stands in for the external updater in tests: notes that it ran, reports on
// the message bus as the updater does and exits with the status it is given.
//   tarn_test_updater <ran-file> <exit-status> [wParam lParam]...
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/bus_message.h"
#include "platform/message_bus.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (FILE* ran = std::fopen(argv[1], "a")) {
    std::fputs("ran\n", ran);
    std::fclose(ran);
  }
  if (argc > 3) {
    tarn::CMessageBusClient client;
    if (!client.Connect(tarn::DefaultBusPath())) return 4;
    for (int i = 3; i + 1 < argc; i += 2) {
      tarn::BusMessage message;
      message.name = "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}";
      message.wParam = std::atoll(argv[i]);
      message.lParam = std::atoll(argv[i + 1]);
      client.Send(message);
    }
  }
  return std::atoi(argv[2]);
}
