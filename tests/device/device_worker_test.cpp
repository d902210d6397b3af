#include "device/device_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/worker_test_support.h"

namespace tarn {
namespace {

using namespace std::chrono_literals;

// A stand-in UI thread: completions queue here and run when the test pumps.
class FakeUi : public test::UiQueue {
 public:
  CDeviceWorker::UiRunner Runner() {
    return [this](std::function<void()> work) { Post(std::move(work)); };
  }
};

using test::Gate;

TEST(DeviceWorker, RunsInOrderOffTheCallerAndCompletesOnTheUiThread) {
  FakeUi ui;
  CDeviceWorker worker;
  worker.SetUiRunner(ui.Runner());
  const auto caller = std::this_thread::get_id();
  std::vector<int> ran;  // written on the worker only, read after the completions
  std::vector<int> completed;
  std::atomic<bool> offCaller{true};
  for (int i = 0; i < 20; ++i) {
    worker.Post(
        [&, i] {
          if (std::this_thread::get_id() == caller || !worker.OnWorkerThread()) offCaller = false;
          ran.push_back(i);
          return i * 10;
        },
        [&, i](int result) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          EXPECT_EQ(result, i * 10);
          completed.push_back(i);
        });
  }
  ASSERT_TRUE(ui.PumpUntil([&] { return completed.size() == 20; }));
  EXPECT_TRUE(offCaller);
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(ran, expected);
  EXPECT_EQ(completed, expected);
  EXPECT_FALSE(worker.OnWorkerThread());
}

TEST(DeviceWorker, AQueuedPostWithTheSameKeyIsReplacedAndGoesLast) {
  FakeUi ui;
  CDeviceWorker worker;
  worker.SetUiRunner(ui.Runner());
  Gate gate;
  std::vector<std::string> ran;
  std::vector<std::string> completed;
  auto post = [&](const std::string& name, const std::string& key) {
    worker.Post(
        [&, name] {
          ran.push_back(name);
          return 1;
        },
        [&, name](int) { completed.push_back(name); }, key);
  };
  worker.Post([&] {
    gate.Wait();
    return 0;
  });
  gate.WaitEntered();
  // The running post is not replaced; queued ones with the key are.
  post("write 1", "settings");
  post("download", "");
  post("write 2", "settings");
  post("poll", "power");
  post("write 3", "settings");
  gate.Open();
  ASSERT_TRUE(ui.PumpUntil([&] { return !worker.IsBusy(); }));
  EXPECT_EQ(ran, (std::vector<std::string>{"download", "poll", "write 3"}));
  EXPECT_EQ(completed, ran) << "a replaced post completes never";

  // A key whose post already runs queues a new one behind it.
  Gate second;
  worker.Post(
      [&] {
        second.Wait();
        ran.push_back("write 4");
        return 1;
      },
      {}, "settings");
  second.WaitEntered();
  post("write 5", "settings");
  second.Open();
  ASSERT_TRUE(ui.PumpUntil([&] { return !worker.IsBusy(); }));
  EXPECT_EQ(ran.back(), "write 5");
  EXPECT_EQ(ran[ran.size() - 2], "write 4");
}

TEST(DeviceWorker, BusyFromThePostUntilTheLastCompletionRan) {
  FakeUi ui;
  CDeviceWorker worker;
  worker.SetUiRunner(ui.Runner());
  std::vector<bool> changes;
  worker.SetBusyCallback([&](bool busy) { changes.push_back(busy); });
  EXPECT_FALSE(worker.IsBusy());
  Gate gate;
  std::atomic<int> ran{0};
  worker.Post([&] {
    gate.Wait();
    return ++ran;
  });
  worker.Post([&] { return ++ran; });
  EXPECT_TRUE(worker.IsBusy());
  gate.Open();
  while (ran < 2) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(worker.IsBusy()) << "both ran, but their completions have not";
  ASSERT_TRUE(ui.PumpUntil([&] { return !worker.IsBusy(); }));
  ASSERT_TRUE(ui.PumpUntil([&] { return ui.Queued() == 0; }));
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST(DeviceWorker, StopDropsQueuedPostsWithoutCompletingThem) {
  FakeUi ui;
  auto worker = std::make_unique<CDeviceWorker>();
  worker->SetUiRunner(ui.Runner());
  Gate gate;
  std::atomic<int> ran{0};
  int completed = 0;
  worker->Post(
      [&] {
        gate.Wait();
        ++ran;
        return 0;
      },
      [&](int) { ++completed; });
  gate.WaitEntered();
  for (int i = 0; i < 5; ++i)
    worker->Post(
        [&] {
          ++ran;
          return 0;
        },
        [&](int) { ++completed; });
  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    gate.Open();
  });
  worker->Stop(CDeviceWorker::kStopWaitMs);  // waits for the running post
  opener.join();
  EXPECT_EQ(ran, 1);
  worker->Post(
      [&] {
        ++ran;
        return 0;
      },
      [&](int) { ++completed; });
  worker.reset();
  ui.PumpUntil([&] { return ui.Queued() == 0; });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(completed, 0);
}

TEST(DeviceWorker, TheTickKeepsItsPaceAndLetsPostsThrough) {
  FakeUi ui;
  CDeviceWorker worker;
  worker.SetUiRunner(ui.Runner());
  std::atomic<int> ticks{0};
  std::atomic<int> period{2};
  std::atomic<int> lastPeriod{2};  // what the latest tick returned, after counting it
  worker.SetTick([&] {
    const int next = period.load();
    ++ticks;
    lastPeriod = next;
    return next;
  });
  // No tick before the worker is woken.
  worker.Post([] { return 0; });
  ASSERT_TRUE(ui.PumpUntil([&] { return !worker.IsBusy(); }));
  EXPECT_EQ(ticks, 0);
  worker.Wake();
  while (ticks < 10) std::this_thread::sleep_for(1ms);

  // A tick that is always due (period 0) still lets each post through.
  period = 0;
  int done = 0;
  for (int i = 0; i < 50; ++i) worker.Post([] { return 0; }, [&](int) { ++done; });
  ASSERT_TRUE(ui.PumpUntil([&] { return done == 50; }));

  // A negative period parks the tick until the next wake.
  // (Waiting for the tick that returned -1: a tick already under way when
  // the period changed would otherwise be taken for it, and the wait for
  // one more tick never ended.)
  period = -1;
  while (lastPeriod != -1) std::this_thread::sleep_for(1ms);
  const int parked = ticks;
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(ticks, parked);
  worker.Wake();
  while (ticks == parked) std::this_thread::sleep_for(1ms);
}

}  // namespace
}  // namespace tarn
