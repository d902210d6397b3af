#pragma once
// What the device worker's tests and benchmarks hold it with: a gate that
// keeps the worker inside a job until the test opens it, a queue that stands
// in for the UI thread, and a page host with nothing on it.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/device_page_host.h"

namespace tarn::test {

// Holds whoever calls Wait (the worker, in a posted job) until Open.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_entered = true;
    m_cv.notify_all();
    m_cv.wait(lock, [&] { return m_open; });
  }
  // Returns once some thread waits at the gate (or has passed it).
  void WaitEntered() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [&] { return m_entered; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_cv.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_entered = false;
  bool m_open = false;
};

// A stand-in UI thread: the thread that made it. Posted work queues here and
// runs when that thread pumps, as an event loop runs posted events.
class UiQueue {
 public:
  void Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(std::move(work));
    m_cv.notify_all();
  }
  // Runs work at once on the UI thread, else posts it.
  void Run(std::function<void()> work) {
    if (std::this_thread::get_id() == m_ui)
      work();
    else
      Post(std::move(work));
  }
  // Runs handed-over work until `done` holds; false when `limit` passed first.
  template <typename Pred>
  bool PumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::function<void()> work;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return !m_queue.empty(); })) continue;
        work = std::move(m_queue.front());
        m_queue.pop_front();
      }
      work();
    }
  }
  size_t Queued() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
  }

 private:
  const std::thread::id m_ui = std::this_thread::get_id();
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<std::function<void()>> m_queue;
};

// A page with no controls: the device's page-side calls do nothing but hand
// work to the UI thread, which a derived host supplies.
class StandInPageHost : public IDevicePageHost {
 public:
  std::vector<int> KeyButtonIndices() override { return {}; }
  std::vector<int> LightButtonIndices() override { return {}; }
  bool IsLightButtonShown(int) override { return false; }
  void PaintLightButton(int, uint32_t, uint8_t) override {}
  bool HasSwitch(const std::string&) override { return false; }
  void SelectSwitchPage(const std::string&, int) override {}
  void ShowAudioLightSetting(const AudioLightSetting&) override {}
  AudioLightSetting ReadAudioLightSetting() override { return {}; }
  void StartEntryTimer(int, int) override {}
  void PostToMainWindow(uint32_t, uintptr_t, intptr_t) override {}
};

// The stand-in page on a UiQueue: the test thread is its UI thread.
class QueuedPageHost : public StandInPageHost {
 public:
  void RunOnUiThread(std::function<void()> work) override { m_ui.Run(std::move(work)); }
  template <typename Pred>
  bool PumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return m_ui.PumpUntil(done, limit);
  }

 private:
  UiQueue m_ui;
};

}  // namespace tarn::test
