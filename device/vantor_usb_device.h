#pragma once
// The base of every device object: the device's endpoint on the HID bus
// (its command and notification channels, its identity, its worker
// threads) and the operations the rest of the system calls, which each
// device class fills in. The page side goes through IDevicePageHost.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/device_channel.h"
#include "device/device_identity.h"
#include "device/device_page_host.h"
#include "device/device_worker.h"
#include "device/worker_thread.h"

namespace tarn {

// One key's function: type, param1, param2.
using KeyTriple = std::array<uint8_t, 3>;

// A 4-byte LED entry: red, green, blue, brightness (byte 0 = red).
constexpr uint32_t MakeLedEntry(uint8_t r, uint8_t g, uint8_t b, uint8_t brightness) {
  return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{brightness} << 24;
}
constexpr uint32_t LedEntryRgb(uint32_t entry) {
  return (entry & 0xFF) << 16 | (entry & 0xFF00) | (entry >> 16 & 0xFF);  // 0xRRGGBB
}
constexpr uint8_t LedEntryBrightness(uint32_t entry) { return static_cast<uint8_t>(entry >> 24); }

// Notification codes of the consumer collection.
constexpr uint16_t kNotifySyncRequest = 0x0401;
constexpr uint16_t kNotifySyncRequest2 = 0x0402;

// Selector entry timers.
constexpr int kTimerRefreshLights = 1000;
constexpr int kTimerConnected = 1001;
constexpr int kTimerSyncRequest = 1002;
constexpr int kTimerPollStatus = 1005;
constexpr int kTimerReceiverLink = 1007;

class CVantorUSBDevice {
 public:
  CVantorUSBDevice();
  virtual ~CVantorUSBDevice();
  CVantorUSBDevice(const CVantorUSBDevice&) = delete;
  CVantorUSBDevice& operator=(const CVantorUSBDevice&) = delete;

  // ---- the operations, in their fixed order ----
  virtual void InitDevice();                                   // 1
  virtual int ApplyProfile();                                  // 2
  virtual void StepBreathing();                                // 3
  virtual void StepBreathingPalette();                         // 4
  virtual void StepStatic();                                   // 5
  virtual void StepSpectrum();                                 // 6
  virtual void StepBlink();                                    // 7
  virtual void StepBlinkPalette();                             // 8
  virtual void StepLightsOff();                                // 9
  virtual void RefreshLights();                                // 10
  virtual void SetLedColor(int index, uint32_t color);         // 11
  virtual uint32_t GetLedColor(int index) const;               // 12
  virtual void OnDeviceConnected();                            // 13
  virtual void OnDeviceSyncRequest();                          // 14
  virtual void OnTimer1003();                                  // 15
  virtual void OnTimer1004();                                  // 16
  virtual void PollDeviceStatus();                             // 17
  virtual bool IsLinkAlive();                                  // 18
  virtual int ReloadProfile();                                 // 19
  virtual void RefreshPanels();                                // 20
  virtual void CheckMacroKeys();                               // 21
  virtual void ResetToDefaultProfile();                        // 22
  virtual std::vector<std::string> GetMacroList();             // 23
  virtual int WriteKeyTable(const std::vector<KeyTriple>& keys);  // 24
  virtual int WriteProfileKeyTable(int which);                 // 25
  virtual int DownloadMacros(const std::vector<std::string>& list);  // 26
  virtual int WriteSettingsRecord(const uint8_t* block, int firstByte, int flag, int screenWidth,
                                  int screenHeight);           // 27
  virtual void LoadDeviceFiles();                              // 28
  virtual void SetLedMap(const std::vector<uint8_t>& map);     // 29
  virtual void FadeLed(int index, int mode);                   // 30
  virtual void ApplyReactiveMask();                            // 31
  virtual void RotateRing(int direction);                      // 32
  virtual void ClearReactiveState();                           // 33
  virtual void SetFunctionPage(int page);                      // 34
  virtual int GetFunctionPage() const;                         // 35
  virtual void SetProfilePaths();                              // 36
  virtual std::string GetProfilePath();                        // 37
  virtual void SaveProfile();                                  // 38
  virtual void SetDeviceIndex(int index);                      // 39
  virtual int GetDeviceIndex() const;                          // 40
  virtual void SetLightState(uint32_t a, uint32_t b, uint32_t c, uint16_t d);  // 41
  virtual void SetAudioLightState(int mode, uint32_t back, uint32_t fore);    // 42
  virtual AudioLightSetting GetAudioLightState();              // 43
  virtual void SelectKey(int index);                           // 44
  virtual void OnAudioSpectrum(const int* values, int count);  // 45
  virtual void OnAudioLevels(const int* values, int count);    // 46

  // Hooks of the worker threads (not part of the numbered set).
  // A notification code above 0x402, on the notification thread.
  virtual void OnNotification(uint16_t code);
  // One pass of the light thread's effect work, while the command channel
  // is open and the device does not follow synchronised lighting.
  virtual void LightThreadStep();

  // The two halves of RefreshLights. The on-screen half runs on the UI
  // thread; the frame goes out on the worker thread at the link's cadence.
  // PaintLights: false when the colours were as last shown (nothing to do).
  virtual bool PaintLights();
  // Whether the colours have stood still for a while, so that the preview
  // may look at them less often; a class that says so tells its page's
  // refresh timer when they move again.
  virtual bool LightsStill() const { return false; }
  // Milliseconds until the colours may next change (a class whose effects
  // step at known times says so), -1 when not known: the page looks then
  // rather than at a fixed pace.
  virtual int MsToLightsStep() const { return -1; }
  enum class LightFrameResult { Sent, Idle, Dropped, Failed };
  // Idle: nothing to send (no host-driven mode, receiver link); Dropped: a
  // command held the channel; Failed: no reply, or an error status.
  virtual LightFrameResult WriteLightFrame();
  // The settings record as the next write would send it, taken on the
  // caller's thread (empty: the device has none).
  virtual std::vector<uint8_t> SnapshotSettingsRecord();

  // Operations in two halves: the exchanges run on the worker, and what they
  // return runs on the UI thread afterwards (the profile, the lighting state
  // and the page change there only). The base runs the whole operation on
  // the worker.
  virtual std::function<void()> ConnectOnWorker();
  virtual std::function<void()> SyncRequestOnWorker();
  // Takes what a profile download writes (UI thread); the returned writes
  // run on the worker: 0 sent, > 0 the macro excess, < 0 a failure.
  virtual std::function<int()> PrepareProfileDownload();

  // ---- the device's worker thread ----
  // Runs `work` on the device's worker thread, in order of posting; then
  // `done(result)` on the UI thread (through the page host; without a host
  // on the worker). A post with a non-empty coalesce key replaces a queued,
  // not yet running post with the same key: the replaced post's `done` is
  // not called, and the new post goes to the end of the queue.
  void Post(std::function<int()> work, std::function<void(int)> done = {}, std::string coalesceKey = {});
  // Something posted whose completion has not run yet.
  bool IsBusy() const { return m_worker.IsBusy(); }
  // Called on the UI thread when IsBusy changes.
  void SetBusyCallback(std::function<void(bool busy)> callback) { m_worker.SetBusyCallback(std::move(callback)); }
  bool OnWorkerThread() const { return m_worker.OnWorkerThread(); }
  // Posts a write of the settings record as it stands now; clicks that come
  // while one is queued make one write of the latest record.
  void PostSettingsWrite(int screenWidth, int screenHeight, std::function<void(int)> done = {});
  static constexpr const char* kSettingsWriteKey = "settings";
  // Light frames go out on the worker from a connect until the link is
  // lost: every 5 ms on the cable, 500 ms through the receiver; a failed
  // frame pauses them 200 ms. With nothing to stream (a mode the keyboard
  // runs itself, the receiver link, lighting left to another program) they
  // sleep until WakeLightFrames: whatever changes the light state, the
  // lighting control or the link wakes them.
  void StartLightFrames();
  bool LightFramesOn() const { return m_bFramesOn; }
  static constexpr int kCableFrameMs = 5;
  static constexpr int kReceiverFrameMs = 500;
  static constexpr int kFailedFramePauseMs = 200;
  // Closes the command links (a running exchange ends at once) and stops the
  // worker; queued posts are dropped, and no completion runs after it. The
  // owner calls it before destroying the object, since the worker calls its
  // operations (the destructors call it too, for a derived class's members).
  void StopWorker();
  // Looks at the light frames at once (the light state changed).
  void WakeLightFrames() {
    if (m_bFramesOn) m_worker.Wake();
    OnLightDemandChanged();
  }

  // ---- non-virtual ----
  // Stores the flag; switching it on for a keyboard tells the keyboard that
  // the host drives its lights (command 0x1C).
  void SetControlLight(bool on);
  void SetWindowActive(bool on) { m_bWindowActive = on; }
  // Runs on the UI thread after the device's light mode may have changed:
  // its light state set, its settings read back, its profile loaded. Set it
  // before the device connects.
  void SetLightModeObserver(std::function<void()> observer) { m_lightModeObserver = std::move(observer); }

  // Configuration by the page builder.
  void SetPageHost(IDevicePageHost* host);
  void SetKeyCount(int count);
  void SetLedCount(int count);
  int KeyCount() const { return m_nKeyCount; }
  int LedCount() const { return m_nLedCount; }

  // Links. Opening a notification link stops its thread, opens the link and
  // starts the thread again; closing wakes the thread's read, then stops it.
  bool OpenCommandLink(bool receiver, const std::string& path);
  // Moves the command channel between the cable and the receiver: from the
  // link in use to the other one at `path`. The old link is closed; the
  // device greets the new one (OnLinkSwitched). Lost when the other link
  // cannot be opened (the channel is then closed).
  // StaysOnReceiver: the cable's node could not be opened (yet); the
  // receiver link it was to replace goes on.
  enum class LinkSwitch { Lost, ToCable, ToReceiver, ToSilentReceiver, StaysOnReceiver };
  LinkSwitch SwitchLink(const std::string& path);
  void CloseCommandLinks();
  bool OpenNotificationLink(bool receiver, const std::string& path);
  void CloseNotificationLink(bool receiver);
  bool IsNotificationLinkOpen(bool receiver) const;

  // A device class with a light thread of its own replaces these.
  virtual void StartLightThread();
  virtual void StopLightThread();
  virtual bool IsLightThreadRunning() const { return m_lightThread.IsRunning(); }

  // The code stored by the last sync request, for OnDeviceSyncRequest.
  uint16_t LastSyncCode() const { return m_nLastSyncCode; }

  CDeviceChannel m_cmdChannel;
  CDeviceChannel m_notifyChannel;
  std::string m_strLayoutFile;
  std::string m_strProfileName;
  std::string m_strLightConfig;
  std::string m_strFolder;
  int m_nCategory = 0;
  int m_nKind = 0;
  std::atomic<int> m_nSelectedKey{-1};
  std::vector<bool> m_keyButtons;    // by key index: the picture has a "key_N"
  std::vector<bool> m_lightButtons;  // by LED index: the picture has a "light_N"
  std::array<uint8_t, 14> m_lightState{};
  std::atomic<bool> m_bControlLight{false};
  std::atomic<bool> m_bWindowActive{false};
  bool m_bSyncEnabled = false;
  // Set while the window is hidden in the tray. Status polls then go out at
  // a slower rate instead of stopping: the tray's battery tooltip and the
  // low-battery notices need readings while the window is away.
  std::atomic<bool> m_bPollPaused{false};
  static constexpr unsigned kPausedPollDivider = 12;  // 5 s polls -> one a minute
  DeviceIdentity m_identity;
  AudioLightSetting m_audioLight;
  std::vector<uint8_t> m_ledMap;
  // The two list locks of the lighting lists the light thread reads.
  std::recursive_mutex m_csEffectList;
  std::recursive_mutex m_csSequence;

 protected:
  // Whether this status poll goes out: every one while the window is shown,
  // one in kPausedPollDivider while it is in the tray (first one at once).
  bool StatusPollDue();

  // One pass of the light frames on the worker; the milliseconds to the next.
  int LightFrameTick();
  // The device's greeting on a link it was just moved to. False when the
  // receiver does not answer at all: nothing more is sent to it then, since
  // each request would wait out the receiver's time-out.
  virtual bool OnLinkSwitched(bool toReceiver) { return true; }
  // The device is told that the host drives its lights (worker thread); the
  // command's result.
  virtual int OnHostControlsLight() { return kResultOk; }
  // A device class calls it wherever its light mode is set.
  void LightModeMayHaveChanged();
  // What the LED colours are needed for may have changed (the mode, the
  // link, the frames, the lighting control): a light thread that sleeps
  // while nobody looks wakes up to see.
  virtual void OnLightDemandChanged() {}

  void NotificationLoop(bool receiver, const CStopEvent& stop);
  void LightLoop(const CStopEvent& stop);

  IDevicePageHost* m_pPage = nullptr;
  int m_nKeyCount = 0;
  int m_nLedCount = 0;
  int m_nFunctionPage = 1;
  int m_nDeviceIndex = 0;
  std::unique_ptr<std::atomic<uint32_t>[]> m_ledColors;
  std::atomic<uint16_t> m_nLastSyncCode{0};
  CWorkerThread m_lightThread;
  CWorkerThread m_notifyThreadCable;
  CWorkerThread m_notifyThreadReceiver;
  std::atomic<bool> m_bFramesOn{false};
  std::atomic<unsigned> m_nPausedPolls{0};
  std::function<void()> m_lightModeObserver;
  CDeviceWorker m_worker;
};

}  // namespace tarn
