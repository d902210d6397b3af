// The bus's resident memory while misbehaving peers come and go. The peers
// run in a child process, so only the bus's own memory is counted: 40 peers
// each leave a frame of the largest size unfinished, one floods sound
// frames, one named "WorkTool" asks 3000 times and never reads, 2000 idle
// connections, one announces a giant frame. Goal: once they have left, the
// resident set is back within 10 % of what it was before they came, and no
// peer of theirs is left. Beside it, how a well-behaved peer that asks every
// 100 ms meanwhile fares, the burst of idle connections included: every ask
// answered, the slowest within 100 ms (a loaded machine adds its own delays).
//   bench_bus_memory [seconds the crowd stays, default 6]
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_bus.h"
#include <malloc.h>
static void MI(const char* w){{std::ifstream st("/proc/self/status");std::string l;while(std::getline(st,l)) if(l.rfind("RssAnon",0)==0) std::fprintf(stderr,"XX %s %s\n",w,l.c_str());} malloc_info(0,stderr);}

namespace {

using namespace tarn;
using Clock = std::chrono::steady_clock;

constexpr double kGoalGrowth = 0.10;

double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

int RawConnect(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void SendAll(int fd, const std::vector<uint8_t>& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent <= 0) return;
    at += static_cast<size_t>(sent);
  }
}

// The child: brings the crowd, keeps it `seconds`, then leaves (exit closes all).
[[noreturn]] void Crowd(const std::string& path, int seconds) {
  std::vector<int> fds;
  const std::vector<uint8_t> largest = EncodeBusFrame(BusMessage{"WM_COPYDATA", 1, 1, std::vector<uint8_t>(kMaxBusFrame - 64)});
  for (int i = 0; i < 40; ++i) {
    int fd = RawConnect(path);
    if (fd < 0) continue;
    SendAll(fd, std::vector<uint8_t>(largest.begin(), largest.end() - 10));
    fds.push_back(fd);
  }
  if (int fd = RawConnect(path); fd >= 0) {
    std::vector<uint8_t> bytes = EncodeBusFrame(BusMessage{kBusHelloName, 0, 0, {'W', 'o', 'r', 'k', 'T', 'o', 'o', 'l'}});
    const std::vector<uint8_t> ask = EncodeBusFrame(BusMessage{"ask", 0, 0, {}});
    for (int i = 0; i < 3000; ++i) bytes.insert(bytes.end(), ask.begin(), ask.end());
    SendAll(fd, bytes);
    fds.push_back(fd);
  }
  if (int fd = RawConnect(path); fd >= 0) {
    SendAll(fd, {0x00, 0x00, 0x00, 0x7F, 1, 2, 3});
    fds.push_back(fd);
  }
  for (int i = 0; i < 2000; ++i) {
    if (int fd = RawConnect(path); fd >= 0) fds.push_back(fd);
  }
  int flooder = RawConnect(path);
  const std::vector<uint8_t> sound = EncodeBusFrame(BusMessage{"WM_COPYDATA", 1, 1, std::vector<uint8_t>(2000, 7)});
  std::vector<uint8_t> burst;
  for (int i = 0; i < 32; ++i) burst.insert(burst.end(), sound.begin(), sound.end());
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (flooder >= 0 && Clock::now() < end) SendAll(flooder, burst);
  std::this_thread::sleep_until(end);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
  std::string folder = (std::filesystem::temp_directory_path() / "tarn-bench-bus-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 2;
  const std::string path = folder + "/bench.bus";

  CMessageBusServer server;
  if (!server.Start(path, [&server](int peer, const BusMessage& message) {
        if (message.name == "ping") server.SendTo(peer, BusMessage{"pong", message.wParam, 0, {}});
        if (message.name == "ask") server.SendToNamed("WorkTool", BusMessage{"block", 0, 5, std::vector<uint8_t>(1024)});
      })) {
    std::fprintf(stderr, "the bus does not start on %s\n", path.c_str());
    return 2;
  }
  // One exchange first, so the start figure holds what any bus in use holds.
  auto ask = [&](int timeoutMs) {
    CMessageBusClient good;
    BusMessage reply;
    const auto start = Clock::now();
    const bool answered = good.Connect(path, "good") && good.Send(BusMessage{"ping", 1, 0, {}}) &&
                          good.Receive(reply, timeoutMs) && reply.name == "pong";
    return answered ? std::chrono::duration<double, std::milli>(Clock::now() - start).count() : -1.0;
  };
  if (ask(2000) < 0) return 2;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  MI("before");
  const double before = ResidentMiB();

  // The crowd comes twice: what the first visit leaves must not pile up.
  double peak = before, slowest = 0;
  double after[2] = {0, 0};
  int unanswered = 0, asks = 0, left = 0;
  for (double& afterVisit : after) {
    const pid_t child = ::fork();
    if (child < 0) return 2;
    if (child == 0) Crowd(path, seconds);
    for (;;) {
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child) break;
      peak = std::max(peak, ResidentMiB());
      const double ms = ask(1000);
      ++asks;
      if (ms < 0)
        ++unanswered;
      else
        slowest = std::max(slowest, ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (int i = 0; i < 500 && server.PeerCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    MI("after");
    afterVisit = ResidentMiB();
    left = std::max(left, server.PeerCount());
  }
  server.Stop();
  std::filesystem::remove_all(folder);

  const double goal = before * (1.0 + kGoalGrowth);
  std::printf("bus resident memory, a crowd of misbehaving peers for %d s, twice\n", seconds);
  std::printf("  before the crowd       %7.2f MiB\n", before);
  std::printf("  peak while it stayed   %7.2f MiB\n", peak);
  std::printf("  after it left once     %7.2f MiB   goal: at most %.2f MiB (start + %.0f %%)\n", after[0], goal,
              kGoalGrowth * 100);
  std::printf("  after it left twice    %7.2f MiB   goal: the same\n", after[1]);
  std::printf("  peers still connected  %7d       goal: 0\n", left);
  std::printf("  well-behaved peer      slowest answer %.1f ms (goal 100 ms), %d of %d asks unanswered\n", slowest,
              unanswered, asks);
  const bool met = after[0] <= goal && after[1] <= goal && left == 0 && unanswered == 0 && slowest <= 100.0;
  std::printf("%s\n", met ? "goals met" : "GOAL MISSED");
  return met ? 0 : 1;
}
