// Download throughput and memory: DownloadFile against the curl command-line
// tool, both fetching the same generated file from the same local server in
// one run. Goal: at least 90 % of curl's throughput with resident memory flat
// (the file is streamed, never held).
//   bench_update_download [MiB]   (default 512)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/paths.h"
#include "tests/update/update_test_server.h"
#include "update/http_client.h"

namespace {

// Resident set size in KiB, taken from the VmRSS line; returns -1 if that line is not found.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument gives 0 from strtoull. The byte count is mib times 1 MiB, so the
  // default 512 gives 536870912.
  uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512;
  uint64_t size = mib * 1024 * 1024;
  std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/tarn-bench-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, which is why it is given the string's writable buffer.
  if (mkdtemp(folder.data()) == nullptr) return 2;
  tarn::test::CUpdateTestServer server;
  if (!server.Start(false, folder)) return 3;
  tarn::test::ScriptedReply reply;
  reply.generatedSize = size;
  server.Set("/big", reply);
  std::string url = server.Url("/big");

  std::string curlFile = folder + "/curl.bin";
  auto start = std::chrono::steady_clock::now();
  // curl runs first and in its own process, so its memory never shows up in this process's
  // resident figures.
  int curlStatus = std::system(("curl -s -o '" + curlFile + "' '" + url + "'").c_str());
  double curlSeconds = Seconds(std::chrono::steady_clock::now() - start);

  long rssBefore = ResidentKiB();
  long rssPeak = rssBefore;
  std::string ourFile = folder + "/tarn.bin";
  double lastDone = 0;
  start = std::chrono::steady_clock::now();
  bool ok = tarn::DownloadFile(
      url, ourFile,
      [&](double, double done, void*) {
        lastDone = done;
        // Samples memory only while done lies in the first MiB of each 64 MiB stretch. For
        // example, 128.5 MiB gives a remainder of 0.5 MiB and is sampled, while 130 MiB gives 2
        // MiB and is not. This keeps /proc reads to a few windows instead of one per callback.
        if (static_cast<uint64_t>(done) % (64u << 20) < (1u << 20)) rssPeak = std::max(rssPeak, ResidentKiB());
      },
      nullptr);
  double ourSeconds = Seconds(std::chrono::steady_clock::now() - start);
  // A last sample after the download covers anything held at the end.
  rssPeak = std::max(rssPeak, ResidentKiB());

  // A failed download rates as 0, so the percentage of curl prints as 0 rather than dividing by
  // zero.
  double curlRate = curlStatus == 0 ? mib / curlSeconds : 0;
  double ourRate = ok ? mib / ourSeconds : 0;
  std::printf("download %llu MiB from 127.0.0.1\n", static_cast<unsigned long long>(mib));
  std::printf("  curl tool (baseline): %8.1f MiB/s  (%.2f s)%s\n", curlRate, curlSeconds, curlStatus == 0 ? "" : "  FAILED");
  // Success also requires the last progress report to equal the full size, so a short transfer is
  // flagged even when DownloadFile returns true.
  std::printf("  DownloadFile:         %8.1f MiB/s  (%.2f s)%s  = %.0f %% of curl (goal >= 90 %%)\n", ourRate, ourSeconds,
              ok && lastDone == static_cast<double>(size) ? "" : "  FAILED", curlRate > 0 ? 100 * ourRate / curlRate : 0);
  std::printf("  resident memory: %ld KiB before, %ld KiB at most during (growth %ld KiB)\n", rssBefore, rssPeak,
              rssPeak - rssBefore);
  server.Stop();
  std::system(("rm -rf '" + folder + "'").c_str());
  // The exit code reflects only whether both downloads succeeded; the 90 % goal is reported but
  // does not affect it.
  return ok && curlStatus == 0 ? 0 : 1;
}
