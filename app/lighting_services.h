#pragma once
// The main window's lighting across devices: the lighting control switch,
// synchronised lighting with its thread, game-event lighting, the sound data
// the capture program sends, and the audio light styles it is told about.
// Everything runs on the UI thread except the sync-light thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lighting/audio_style.h"
#include "lighting/sound_data.h"
#include "lighting/sync_light_thread.h"
#include "platform/bus_names.h"
#include "profile/profile_records.h"

namespace tarn {

class CMainWnd;
class CVantorUSBDevice;

class CLightingServices {
 public:
  explicit CLightingServices(CMainWnd& wnd);
  ~CLightingServices();
  CLightingServices(const CLightingServices&) = delete;
  CLightingServices& operator=(const CLightingServices&) = delete;

  // Window initialisation: the audio document, its colour to the capture
  // program, the sync-light thread. Stop ends the thread (before the devices
  // go).
  void Start();
  void Stop();

  // ---- lighting control ----
  bool ControlLight() const { return m_bControlLight; }
  // "control_light_status": flips the state and tells every program on the bus.
  void ToggleControlLight();
  // Tool message 17 from a peer: the state without a broadcast.
  void SetControlLight(bool on);
  // Every device again (after resume).
  void ApplyControlLight();

  // ---- synchronised and game-event lighting ----
  void StartSyncLight();  // "deng_same_mode"
  void OnGameEvent(int64_t wParam, int64_t lParam);
  void OnGameLightTimer();
  // The light panel of a device's page shows a new state.
  void SetPanelShow(std::function<void(CVantorUSBDevice&, const LightState&)> show) { m_panelShow = std::move(show); }
  lighting::CSyncLightThread& SyncThread() { return m_sync; }

  // ---- sound data and audio styles ----
  void OnSoundData(int64_t kind, const std::vector<uint8_t>& bytes);
  const lighting::CSoundData& Sound() const { return m_sound; }
  lighting::AudioStyleInfo GetAudioStyleInfo() const { return m_audio.Get(); }
  void SetAudioStyleInfo(const lighting::AudioStyleInfo& info);
  void ResetAudioStyles();
  // The current style's colour to the capture program, when it is on the bus.
  void SendStyleColour(const lighting::AudioStyleInfo& info);
  // "R_light_slider" and its two siblings: component 0-2.
  void OnColourSlider(int component, int value);
  void OnPeerNamed(const std::string& name);
  // At the end of the teardown: tool message 19 with 2, 4 and 5.
  void NotifyCaptureClosing();

 private:
  std::vector<CVantorUSBDevice*> DevicesOf(int category) const;
  CVantorUSBDevice* FirstKeyboard() const;
  void Store(CVantorUSBDevice& device, const LightState& state);
  void ShowControlLabel();
  bool SendToolMessage19(int64_t wParam, int64_t lParam);

  CMainWnd& m_wnd;
  bool m_bControlLight = true;
  lighting::CSyncLightThread m_sync;
  lighting::CSoundData m_sound;
  lighting::CAudioStyleDocument m_audio;
  std::function<void(CVantorUSBDevice&, const LightState&)> m_panelShow;
};

}  // namespace tarn
