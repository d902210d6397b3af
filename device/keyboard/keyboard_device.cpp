/*
 * Keeps the keyboard's state in this object and moves it between the keyboard, the profile and the
 * light engine. Cached copies (info block, key maps, settings block, light state, stage words, key
 * list, power) sit under m_csState, and each talk with the keyboard holds the recursive
 * m_csCommand. Connect, sync and profile download run in two halves: a first part reads the
 * keyboard or takes a snapshot, and it returns a closure that applies or writes the result. The
 * engine computes LED colours; the light worker streams them through WriteLightFrame, and custom
 * tables go out through SendCustomTable.
 */
#include "device/keyboard/keyboard_device.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "device/keyboard/keyboard_commands.h"
#include "device/keyboard/light_frame.h"
#include "keyset/macro_references.h"
#include "macro/macro_event.h"
#include "macro/macro_list.h"
#include "platform/debug_output.h"
#include "profile/data_folders.h"

namespace tarn::keyboard {
namespace {

constexpr unsigned kCategory = kCategoryKeyboard;
// A failed query is followed by a 50 ms gap, the last one too, so 26 failed tries wait about 26 ×
// 50 = 1300 ms plus the commands' own time.
constexpr int kReceiverQueryTries = 26;
constexpr int kReceiverQueryGapMs = 50;
// Brightness and speed run 0-4 on the keyboard.
constexpr int kMaxLightLevel = 4;

// Runs the commands of one configuration transaction and always closes it.
template <typename Body>
int InTransaction(CDeviceChannel& channel, Body body) {
  // CmdEnd runs on every path, even after a failed begin, and the begin's error is what the caller
  // gets back.
  int result = CmdBegin(channel);
  if (result != kResultOk) {
    CmdEnd(channel);
    return result;
  }
  result = body();
  int end = CmdEnd(channel);
  // The body's error outranks the end's: a body giving -102 with an end giving 1 returns -102, and
  // a body giving 1 with an end giving -1 returns -1.
  return result != kResultOk ? result : end;
}

}  // namespace

// The light host reads the panel's selected group, which is -1 while no view is set through
// SetCustomGroupView. It shows a group, and it writes custom tables through SendCustomTable. The
// engine draws through that host, and the light worker is given predicates for an open channel, a
// pending light sync and frame streaming.
CVantorKeyboardDevice::CVantorKeyboardDevice(IClock& clock, IRandom& random)
    : m_lightHost(m_profile, CProfileLightHost::Callbacks{
                                 [this] { return m_panelGroup ? m_panelGroup() : -1; },
                                 [this](unsigned group) {
                                   if (m_showGroup) m_showGroup(group);
                                 },
                                 [this](const light::LedSnapshot& leds, bool scaled) { SendCustomTable(leds, scaled); }}),
      m_engine(clock, random, &m_lightHost),
      m_lightWorker(
          m_engine, clock, [this] { return m_cmdChannel.IsOpen(); },
          [this] { return m_cmdChannel.m_bSyncLight != 0; }, [this] { return StreamsLightFrames(); },
          [this] {
            // The worker asks the page for a light refresh through an entry timer started with
            // delay 0, and only while a page is attached.
            if (m_pPage) m_pPage->StartEntryTimer(kTimerRefreshLights, 0);
          }) {
  m_nCategory = kCategory;
  m_strFolder = DeviceFolderName(kCategory);
  m_strLightConfig = kLightConfigName;
  // The keyboard picture has a button and an LED for every identity row.
  SetKeyCount(kKeyIdentityRows);
  SetLedCount(kKeyIdentityRows);
  // ReadKeyLayout copies into these buffers without resizing them, so they keep this full size,
  // and bytes past the last read keep their earlier values.
  m_keyTable.assign(kMaxKeyTableBytes, 0);
  m_ledMapCache.assign(kMaxKeyTableBytes, 0);
  // Every key has no position and no LED until a key layout has been read.
  m_maps.keyPos.fill(kNoPosition);
  m_maps.keyLed.fill(kNoPosition);
  m_profile.SetDefaultProfilePath(GetDefaultProfilePath(m_strFolder));
  m_profile.SetDeviceIndex(0);
}

CVantorKeyboardDevice::~CVantorKeyboardDevice() {
  // The command worker stops first, then the light worker.
  StopWorker();
  m_lightWorker.Stop();
}

void CVantorKeyboardDevice::StartLightThread() { m_lightWorker.Start(); }

void CVantorKeyboardDevice::StopLightThread() { m_lightWorker.Stop(); }

// Always returns 1, whether or not the channel is open.
int CVantorKeyboardDevice::ApplyProfile() {
  ApplyProfileLighting(m_engine, m_profile);
  if (IsOpen()) WakeLightFrames();  // a host-driven mode streams at once
  return 1;
}

void CVantorKeyboardDevice::SetLedColor(int index, uint32_t color) {
  // A negative index is ignored; a packed colour is unpacked before it reaches the engine's LED
  // set.
  if (index >= 0) m_engine.Leds().Set(static_cast<unsigned>(index), light::CLedColours::Unpack(color));
}

uint32_t CVantorKeyboardDevice::GetLedColor(int index) const {
  // A negative index reads as 0.
  return index < 0 ? 0 : light::CLedColours::Pack(m_engine.Leds().Get(static_cast<unsigned>(index)));
}

// Sound the current mode shows reaches the keyboard with the next frame, not
// a step later.
void CVantorKeyboardDevice::OnAudioSpectrum(const int* values, int count) {
  if (m_engine.OnAudioSpectrum(values, count)) m_lightWorker.DrawSound();
}

void CVantorKeyboardDevice::OnAudioLevels(const int* values, int count) {
  if (m_engine.OnAudioLevels(values, count)) m_lightWorker.DrawSound();
}

void CVantorKeyboardDevice::OnLightDemandChanged() { m_lightWorker.Wake(); }

bool CVantorKeyboardDevice::StreamsLightFrames() const {
  // Frames stream only when all four hold: frames switched on, this program controls the light,
  // the channel is open, and the selected mode sends host frames on the current link.
  return m_bFramesOn && m_bControlLight && IsOpen() &&
         SendsLightFrame(m_engine.GetLightState().selectItem, m_cmdChannel.IsReceiverMode());
}

void CVantorKeyboardDevice::SendCustomTable(const light::LedSnapshot& leds, bool scaled) {
  LightLayout layout = CurrentLightLayout();
  const uint8_t group = layout.light.customGroup;
  // The table is built from the given snapshot through the key-to-LED map, for the capped key
  // count of the current layout.
  std::vector<uint8_t> table = BuildCustomLightTable(leds, layout.maps.keyLed, layout.keyCount, scaled);
  // An empty table or a closed channel sends nothing.
  if (table.empty() || !IsOpen()) return;
  // The table is moved into the closure, so it outlives this call when the closure is posted.
  auto write = [this, group, table = std::move(table)] {
    const int result = CmdWriteLightTable(m_cmdChannel, group, table.data(), table.size());
    // A failed write holds its thread 200 ms before the result is returned.
    if (result != kResultOk) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return result;
  };
  // On the worker thread the table is written at once and its result is dropped.
  if (OnWorkerThread()) {
    write();
    return;
  }
  // The window never waits on the keyboard; a table that waits is replaced
  // by a newer one of the same group.
  Post(std::move(write), {}, "custom_table_" + std::to_string(group));
}

// ---- the light panel ----

ILightPanelDevice::ModeList CVantorKeyboardDevice::LightModes() const {
  // Brightness and speed both get 4 as their top level.
  return {m_names.lightModeNames, m_names.lightModeVisible, kMaxLightLevel, kMaxLightLevel};
}

// An empty function leaves the host's callbacks as they are without a view: the group reads -1 and
// showing does nothing.
void CVantorKeyboardDevice::SetCustomGroupView(std::function<int()> selected, std::function<void(unsigned)> show) {
  m_panelGroup = std::move(selected);
  m_showGroup = std::move(show);
}

// The engine gets the group as given, but the cached light state stores it as a byte capped at
// 255, so 300 is kept as 255.
void CVantorKeyboardDevice::SelectCustomGroup(unsigned group) {
  m_engine.SetCustomGroup(group);
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_light.customGroup = static_cast<uint8_t>(std::min(group, 255u));
  }
  StoreStagesAndLight();
}

void CVantorKeyboardDevice::ColourCustomLeds(const std::vector<int>& leds) {
  std::vector<unsigned> chosen;
  // Negative LED indices are dropped before the engine colours the rest.
  for (int led : leds)
    if (led >= 0) chosen.push_back(static_cast<unsigned>(led));
  m_engine.SetKeyColours(chosen);
}

// ---- connection ----

void CVantorKeyboardDevice::OnDeviceConnected() { ConnectOnWorker()(); }

// Both halves run here on the calling thread.
void CVantorKeyboardDevice::OnDeviceSyncRequest() { SyncRequestOnWorker()(); }

// The profile, the lighting state and the page change on the UI thread only;
// the worker brings the keyboard's answers.
std::function<void()> CVantorKeyboardDevice::ConnectOnWorker() {
  // This result is not checked; when it fails, m_bKeyLayoutRead stays false and WriteKeyTable
  // reads the layout again before writing keys.
  ReadKeyLayout();
  // Shared so every copy of the returned std::function refers to the same fetched settings.
  auto settings = std::make_shared<FetchedSettings>();
  // The keyboard is read now, on the worker; TakeSettings later stops at a failed result and
  // leaves the cache as it was.
  settings->result = FetchSettings(*settings);
  return [this, settings] {
    ReloadProfile();
    TakeSettings(*settings);
    RefreshPanels();
    // The light thread starts only after the profile and the keyboard's settings are in place.
    StartLightThread();
  };
}

std::function<void()> CVantorKeyboardDevice::SyncRequestOnWorker() {
  // Decided now, from the last sync code, not when the closure later runs.
  const bool reload = LastSyncCode() == kNotifyProfileChanged;
  auto settings = std::make_shared<FetchedSettings>();
  settings->result = FetchSettings(*settings);
  return [this, settings, reload] {
    if (reload) ReloadProfile();
    TakeSettings(*settings);
    RefreshPanels();
  };
}

int CVantorKeyboardDevice::ReadKeyLayout() {
  if (!IsOpen()) return kResultNoReply;
  // The lock covers the whole transaction, so no other command comes between the info, key table
  // and LED map reads.
  std::lock_guard<std::recursive_mutex> command(m_cmdChannel.m_csCommand);
  InfoBlock info;
  bool infoRead = false;
  std::vector<uint8_t> table, leds;
  int result = InTransaction(m_cmdChannel, [&] {
    int r = CmdReadInfo(m_cmdChannel, info);
    if (r != kResultOk) return r;
    infoRead = true;
    // A key count the host cannot hold ends the read before any table.
    if (!info.KeyCountUsable() || !m_cmdChannel.SetDataSize(static_cast<uint16_t>(info.KeyCount() * 3))) {
      DebugOutputF("键盘按键数量无效：%u", info.KeyCount());
      // The transaction still closes, and the read gives kResultNoReply.
      return kResultNoReply;
    }
    size_t size = m_cmdChannel.DataSize();
    table.assign(size, 0);
    r = CmdReadKeyTable(m_cmdChannel, table.data(), size);
    if (r != kResultOk) return r;
    leds.assign(size / 3, 0);
    return CmdReadLedMap(m_cmdChannel, leds.data(), leds.size());
  });
  std::lock_guard<std::mutex> state(m_csState);
  // A good info block is kept even when a table read after it failed.
  if (infoRead) m_info = info;
  // The maps change only with a complete, consistent set of tables.
  if (result != kResultOk) return result;
  // Only the bytes read are copied into the full-size caches.
  std::copy(table.begin(), table.end(), m_keyTable.begin());
  std::copy(leds.begin(), leds.end(), m_ledMapCache.begin());
  // The key maps are rebuilt from both tables together, and m_ledMap follows them as a copy of the
  // key-to-LED positions.
  m_maps = BuildKeyMaps(table, leds, info.KeyCount());
  m_ledMap.assign(m_maps.keyLed.begin(), m_maps.keyLed.end());
  m_bKeyLayoutRead = true;
  return kResultOk;
}

// Fetches and applies in one step on the calling thread.
int CVantorKeyboardDevice::ReadSettings() {
  FetchedSettings settings;
  settings.result = FetchSettings(settings);
  return TakeSettings(settings);
}

int CVantorKeyboardDevice::FetchSettings(FetchedSettings& settings) {
  // The pending light sync is cleared before the open check, so it is cleared even on a closed
  // channel.
  m_cmdChannel.m_bSyncLight = 0;
  if (!IsOpen()) return kResultNoReply;
  std::lock_guard<std::recursive_mutex> command(m_cmdChannel.m_csCommand);
  // Byte 0 holds the active block's index, and that block is read from index × kSettingsBlockSize.
  int result = CmdReadData(m_cmdChannel, 0, &settings.active, 1);
  // A 0 (no reply) becomes -1; a negative code is passed on as it is.
  if (result != kResultOk) return result < 0 ? result : -1;
  result = CmdReadData(m_cmdChannel, static_cast<uint16_t>(settings.active * kSettingsBlockSize),
                       settings.block.data(), settings.block.size());
  if (result != kResultOk) return result < 0 ? result : -1;
  return kResultOk;
}

int CVantorKeyboardDevice::TakeSettings(FetchedSettings settings) {
  // The cache is left unchanged by a failed fetch.
  if (settings.result != kResultOk) return settings.result;
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_nActiveBlock = settings.active;
    // Byte 16 is zeroed in the copy that is both cached and decoded; the caller's copy is
    // unchanged, since it was passed by value.
    settings.block[16] = 0;
    m_settings = settings.block;
    DecodeSettingsBlock(settings.block, m_modeCodes, m_light, m_stages);
  }
  // The engine resets its effects and runs the entry step when the mode moved.
  m_engine.SetLightState(CurrentLightState());
  if (IsOpen()) WakeLightFrames();  // the keyboard itself may have chosen a host-driven mode
  StoreStagesAndLight();
  LightModeMayHaveChanged();
  // On success the active block's index is returned, not kResultOk.
  return settings.active;
}

// ---- settings ----

std::array<uint8_t, kSettingsBlockSize> CVantorKeyboardDevice::SettingsBlockToWrite() const {
  std::lock_guard<std::mutex> state(m_csState);
  return EncodeSettingsBlock(m_settings, 0, m_light, m_stages, m_modeCodes);
}

int CVantorKeyboardDevice::WriteSettingsBlock(const std::array<uint8_t, kSettingsBlockSize>& block) {
  // The command lock is taken before the open check, so the check and the write happen under one
  // lock.
  std::lock_guard<std::recursive_mutex> command(m_cmdChannel.m_csCommand);
  if (!IsOpen()) return kResultNoReply;
  return InTransaction(m_cmdChannel, [&] { return CmdWriteData(m_cmdChannel, 0, block.data(), block.size()); });
}

int CVantorKeyboardDevice::WriteSettings() { return WriteSettingsBlock(SettingsBlockToWrite()); }

std::vector<uint8_t> CVantorKeyboardDevice::SnapshotSettingsRecord() {
  auto block = SettingsBlockToWrite();
  return {block.begin(), block.end()};
}

// A record taken earlier (a snapshot of what the user set) goes as it was
// taken; without one, the record as it stands now.
int CVantorKeyboardDevice::WriteSettingsRecord(const uint8_t* block, int, int, int, int) {
  // A null block writes the current settings as built now.
  if (!block) return WriteSettings();
  std::array<uint8_t, kSettingsBlockSize> record;
  // Exactly kSettingsBlockSize bytes are read from block, so the caller must supply at least that
  // many.
  std::copy_n(block, record.size(), record.begin());
  return WriteSettingsBlock(record);
}

void CVantorKeyboardDevice::StoreStagesAndLight() {
  LightState light;
  KeyboardStages stages;
  {
    // Copies are taken under the lock, so the profile save below runs without m_csState held.
    std::lock_guard<std::mutex> state(m_csState);
    light = m_light;
    stages = m_stages;
  }
  m_profile.SetLightInfo(light);
  m_profile.SetKeyboardStages(stages.words[0], stages.words[1], stages.words[2]);
  m_profile.Save();
  // The light state's bytes are kept here as well as in the profile.
  m_lightState = light.Bytes();
}

void CVantorKeyboardDevice::SetLightState(uint32_t a, uint32_t b, uint32_t c, uint16_t d) {
  // The base class call comes first; the light state is then read back from m_lightState and
  // applied as the keyboard's.
  CVantorUSBDevice::SetLightState(a, b, c, d);
  SetKeyboardLightState(LightState::FromBytes(m_lightState.data()));
}

void CVantorKeyboardDevice::SetKeyboardLightState(const LightState& light) {
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_light = light;
  }
  m_engine.SetLightState(light);
  if (IsOpen()) WakeLightFrames();
  StoreStagesAndLight();
  LightModeMayHaveChanged();
}

// Unlike the other stage setters, this one neither saves the profile nor writes to the keyboard.
void CVantorKeyboardDevice::SetStages(uint32_t a, uint32_t b, uint32_t c) {
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_stages.words[0] = a;
    m_stages.words[1] = b;
    m_stages.words[2] = c;
  }
  m_profile.SetKeyboardStages(a, b, c);
}

StageWords CVantorKeyboardDevice::CurrentStageWords() const {
  std::lock_guard<std::mutex> state(m_csState);
  return {m_stages.words[0], m_stages.words[1], m_stages.words[2]};
}

StageWords CVantorKeyboardDevice::DefaultStageWords() {
  // A separate profile object whose both paths point at the default document, so loading it reads
  // the defaults and leaves m_profile untouched.
  CKeyboardProfiledata defaults;
  defaults.SetProfilePath(m_profile.GetDefaultProfilePath());
  defaults.SetDefaultProfilePath(m_profile.GetDefaultProfilePath());
  defaults.SetDeviceIndex(m_profile.GetDeviceIndex());
  defaults.Load();
  return defaults.GetKeyboardStages();
}

void CVantorKeyboardDevice::StoreStageWords(const StageWords& words) {
  {
    std::lock_guard<std::mutex> state(m_csState);
    for (size_t i = 0; i < words.size(); ++i) m_stages.words[i] = words[i];
  }
  StoreStagesAndLight();
}

int CVantorKeyboardDevice::SetPollingRate(int rate) {
  // A rate outside 0-3 becomes 0, so 5 is stored as 0; the new rate then goes to the keyboard at
  // once.
  if (rate < 0 || rate > 3) rate = 0;
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_stages.SetPollingRate(static_cast<uint16_t>(rate));
  }
  StoreStagesAndLight();
  return WriteSettings();
}

void CVantorKeyboardDevice::SetRepeat(int repeat) {
  {
    std::lock_guard<std::mutex> state(m_csState);
    // The repeat is clamped to 16 bits: -3 is stored as 0, and 70000 as 65535. It is stored in the
    // profile only; nothing is written to the keyboard.
    m_stages.SetRepeat(static_cast<uint16_t>(std::clamp(repeat, 0, 0xFFFF)));
  }
  StoreStagesAndLight();
}

void CVantorKeyboardDevice::SetRepeatDelay(int delay) {
  // A delay outside 0-3 becomes 0; like the repeat, it is stored but not written to the keyboard.
  if (delay < 0 || delay > 3) delay = 0;
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_stages.SetRepeatDelay(static_cast<uint16_t>(delay));
  }
  StoreStagesAndLight();
}

// The flag is stored in the profile and then written to the keyboard with the whole settings
// block, as are the W and key-6 flags below.
int CVantorKeyboardDevice::SetWinLockFlag(bool on) {
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_stages.SetWinFlag(on ? 1 : 0);
  }
  StoreStagesAndLight();
  return WriteSettings();
}

int CVantorKeyboardDevice::SetWFlag(bool on) {
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_stages.SetWFlag(on ? 1 : 0);
  }
  StoreStagesAndLight();
  return WriteSettings();
}

int CVantorKeyboardDevice::SetKey6Flag(bool on) {
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_stages.SetKey6Flag(on ? 1 : 0);
  }
  StoreStagesAndLight();
  return WriteSettings();
}

// ---- keys and macros ----

std::string CVantorKeyboardDevice::UserFolder() const { return GetDeviceUserFolder(m_strFolder); }

unsigned CVantorKeyboardDevice::MacroCount() const {
  // The macro list is loaded from disk on each call.
  CMacroList macros(UserFolder());
  macros.Load();
  return static_cast<unsigned>(macros.Count());
}

std::vector<uint8_t> CVantorKeyboardDevice::GetMacroNumbers() {
  KeyMaps maps;
  std::vector<uint8_t> cache;
  unsigned keyCount;
  {
    std::lock_guard<std::mutex> state(m_csState);
    maps = m_maps;
    cache = m_keyTable;
    keyCount = std::min(m_info.KeyCount(), kMaxKeyCount);
  }
  // Keys() and MacroCount() are called after the lock is released; Keys() takes m_csState itself,
  // and that mutex is not recursive.
  return BuildKeyTableWrite(cache, keyCount, maps, Keys(), MacroCount()).usedMacros;
}

int CVantorKeyboardDevice::WriteKeyTable(int page, const KeyList& keys) {
  if (!IsOpen()) return kResultNoReply;
  std::lock_guard<std::recursive_mutex> command(m_cmdChannel.m_csCommand);
  // The keyboard's own table is the base of the write and gives the keys
  // their positions. Without it (its read failed at the connect) every key
  // would go out as "none": it is read now, or nothing is written.
  bool layoutRead;
  {
    std::lock_guard<std::mutex> state(m_csState);
    layoutRead = m_bKeyLayoutRead;
  }
  if (!layoutRead) {
    // ReadKeyLayout takes m_csCommand again, which the recursive mutex allows.
    const int read = ReadKeyLayout();
    if (read != kResultOk) return read;
  }
  InfoBlock info;
  // The info read runs outside a transaction, before the one that writes.
  int result = CmdReadInfo(m_cmdChannel, info);
  if (result != kResultOk) return result;
  // The keyboard's answer is checked again: it could have changed.
  if (!info.KeyCountUsable() || info.KeyCount() * 3 > m_cmdChannel.m_nMaxDataSize) return kResultNoReply;
  KeyTableWrite write;
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_info = info;
    write = BuildKeyTableWrite(m_keyTable, info.KeyCount(), m_maps, keys, MacroCount());
  }
  // The channel's data size is set to the built table's length; the result of this call is not
  // checked.
  m_cmdChannel.SetDataSize(static_cast<uint16_t>(write.table.size()));
  return InTransaction(m_cmdChannel,
                       [&] { return CmdWriteKeyTable(m_cmdChannel, page, write.table.data(), write.table.size()); });
}

int CVantorKeyboardDevice::WriteProfileKeyTable(int page) { return WriteKeyTable(page, Keys()); }

// Returns 0 when done or when there is nothing to send, a negative code on a failure, or a
// positive overflow count when the image is too large.
int CVantorKeyboardDevice::DownloadMacroNumbers(const std::vector<uint8_t>& macros) {
  std::lock_guard<std::recursive_mutex> command(m_cmdChannel.m_csCommand);
  InfoBlock info;
  {
    std::lock_guard<std::mutex> state(m_csState);
    info = m_info;
  }
  // On a closed channel the cached info block is used as it was.
  if (IsOpen()) {
    int result = CmdReadInfo(m_cmdChannel, info);
    if (result != kResultOk) return result < 0 ? result : -1;
    std::lock_guard<std::mutex> state(m_csState);
    m_info = info;
  }
  // An empty list writes nothing.
  if (macros.empty()) return 0;
  CMacroList list(UserFolder());
  list.Load();
  std::vector<std::vector<MacroEventBytes>> images;
  for (uint8_t number : macros) {
    std::vector<MacroEventBytes> events;
    // Only valid events come back: a bad row is left out, never sent as zeros.
    for (const Json::Value& event : list.ReadEvents(number).events) {
      auto bytes = EncodeMacroEvent(event);
      // The first two bytes form a 16-bit little-endian value, and byte 2 splits into 7 low bits
      // and a flag: {0x34, 0x12, 0x85, 0x07} gives 0x1234, 5, true, 7.
      events.push_back({static_cast<uint16_t>(bytes[0] | bytes[1] << 8), static_cast<uint8_t>(bytes[2] & 0x7F),
                        (bytes[2] & 0x80) != 0, bytes[3]});
    }
    images.push_back(std::move(events));
  }
  size_t size = MacroImageSize(images);
  size_t memory = info.MacroMemoryBytes();
  // The overflow is counted in 4-byte units, rounded up by one: an image of 1030 bytes against
  // 1000 bytes of memory gives 30 / 4 + 1 = 8.
  if (size > memory) return static_cast<int>((size - memory) / 4 + 1);
  std::vector<uint8_t> image = BuildMacroImage(images);
  if (image.empty()) return -1;
  // The image is built and checked even while the channel is closed, and that case still returns
  // 0.
  if (!IsOpen()) return 0;
  int result = InTransaction(m_cmdChannel, [&] { return CmdWriteMacros(m_cmdChannel, image.data(), image.size()); });
  return result == kResultOk ? 0 : (result < 0 ? result : -1);
}

// Both halves run here on the calling thread.
int CVantorKeyboardDevice::DownloadProfile() { return PrepareProfileDownload()(); }

// The profile is read and what goes to the keyboard taken here; the returned
// writes may run on another thread.
std::function<int()> CVantorKeyboardDevice::PrepareProfileDownload() {
  // Reload, macro check and panel refresh happen on the calling thread, before the snapshot is
  // taken.
  ReloadProfile();
  CheckMacroKeys();
  RefreshPanels();
  // The settings block, macro numbers and key list are captured now, so later edits do not change
  // what this download writes.
  return [this, block = SettingsBlockToWrite(), macros = GetMacroNumbers(), keys = Keys()] {
    int result = WriteSettingsBlock(block);
    // A failure on a closed channel is passed over, and the download goes on to the macros.
    if (result != kResultOk && IsOpen()) return result < 0 ? result : -1;
    int macroResult = DownloadMacroNumbers(macros);
    // Macro numbers in the key table are only valid with the image that went
    // with them: without the image, the keys are not written either.
    if (macroResult != 0) return macroResult;
    // Keys always go to page 0, the only page the keyboard has.
    result = WriteKeyTable(0, keys);
    if (result != kResultOk && IsOpen()) return result < 0 ? result : -1;
    return 0;
  };
}

bool CVantorKeyboardDevice::GetKeyEntry(int index, KeyEntry& entry) const {
  std::lock_guard<std::mutex> state(m_csState);
  // An index outside the key list gives false and leaves entry unchanged.
  if (index < 0 || index >= static_cast<int>(m_keyList.size())) return false;
  entry = m_keyList[static_cast<size_t>(index)];
  return true;
}

void CVantorKeyboardDevice::SetSelectedEntry(const KeyEntry& entry) {
  // The selected index is read before the lock is taken; the profile's key list is updated but not
  // saved here.
  const int selected = m_nSelectedKey;
  KeyList keys;
  {
    std::lock_guard<std::mutex> state(m_csState);
    if (selected < 0 || selected >= static_cast<int>(m_keyList.size())) return;
    m_keyList[static_cast<size_t>(selected)] = entry;
    keys = m_keyList;
  }
  m_profile.SetKeyList(keys);
}

std::function<int()> CVantorKeyboardDevice::PrepareKeySave() {
  // Unlike the profile download, this one writes no settings block; success is 0.
  return [this, macros = GetMacroNumbers(), keys = Keys()] {
    const int macroResult = DownloadMacroNumbers(macros);
    if (macroResult != 0) return macroResult;
    // A keyboard that is not there has not taken the keys either.
    const int result = WriteKeyTable(0, keys);
    return result == kResultOk ? 0 : (result < 0 ? result : -1);
  };
}

int CVantorKeyboardDevice::ResetToDefaults() {
  ResetToDefaultProfile();
  int keys = WriteProfileKeyTable(0);
  int settings = WriteSettings();
  // The key table's error outranks the settings' error; success is kResultOk, not 0.
  return keys != kResultOk ? keys : settings;
}

// ---- profile ----

void CVantorKeyboardDevice::SetProfilePaths() {
  std::string folder = UserFolder();
  // Both files sit in the user folder: the profile name plus ".Json", and the light configuration
  // name plus ".config".
  m_profile.SetProfilePath(folder + m_strProfileName + ".Json");
  m_profile.SetLightConfigPath(folder + m_strLightConfig + ".config");
}

std::string CVantorKeyboardDevice::GetProfilePath() { return m_profile.GetProfilePath(); }

void CVantorKeyboardDevice::SaveProfile() { m_profile.Save(); }

int CVantorKeyboardDevice::ReloadProfile() {
  SetProfilePaths();
  m_profile.Load();
  KeyList keys = m_profile.GetKeyList();
  LightState light = m_profile.GetLightInfo();
  AudioLightState audio = m_profile.GetAudioLightInfo();
  StageWords words = m_profile.GetKeyboardStages();
  m_profile.LoadLightConfig(m_profile.GetLightConfigPath());
  m_profile.GetLightEffects();
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_keyList = std::move(keys);
    m_light = light;
    m_audio = audio;
    for (int i = 0; i < 3; ++i) m_stages.words[i] = words[i];
  }
  // Applying the profile also wakes frame streaming when the channel is open.
  ApplyProfile();
  LightModeMayHaveChanged();
  return 1;
}

void CVantorKeyboardDevice::ResetToDefaultProfile() {
  std::string path = m_profile.GetProfilePath();
  // Read the default document in place of the user's, then store it as the
  // user's profile.
  CKeyboardProfiledata defaults;
  defaults.SetProfilePath(m_profile.GetDefaultProfilePath());
  defaults.SetDefaultProfilePath(m_profile.GetDefaultProfilePath());
  Json::Value section = defaults.Load();
  // A null default section leaves the user's file as it was, but it is still reloaded and saved.
  if (!section.isNull()) {
    m_profile.SaveSection(section, path.empty() ? GetProfilePath() : path);
  }
  ReloadProfile();
  m_profile.Save();
  RefreshPanels();
}

void CVantorKeyboardDevice::SetKeyList(const KeyList& keys) {
  {
    // The key list is stored and then saved to disk at once.
    std::lock_guard<std::mutex> state(m_csState);
    m_keyList = keys;
  }
  m_profile.SetKeyList(keys);
  m_profile.Save();
}

void CVantorKeyboardDevice::SetKeyboardAudioLightState(const AudioLightState& audio) {
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_audio = audio;
  }
  // The engine, the cache and the saved profile all get the audio light state.
  m_engine.SetAudioLightState(audio);
  m_profile.SetAudioLightInfo(audio);
  m_profile.Save();
}

AudioLightState CVantorKeyboardDevice::CurrentAudioLightState() const {
  std::lock_guard<std::mutex> state(m_csState);
  return m_audio;
}

void CVantorKeyboardDevice::RefreshPanels() {
  // Does nothing while no refresh callback is set.
  if (m_refreshPanels) m_refreshPanels();
}

void CVantorKeyboardDevice::CheckMacroKeys() {
  LoadDeviceFiles();
  KeyList keys = Keys();
  // The key list is saved only when some key was reset for pointing at a macro that is no longer
  // listed.
  if (ResetKeysForMissingMacros(keys, m_names.macroNames.size())) SetKeyList(keys);
}

void CVantorKeyboardDevice::LoadDeviceFiles() {
  ::tarn::LoadDeviceFiles(kCategory, m_names);
  SetLightModeCodes(m_names.lightModeCodes);
}

void CVantorKeyboardDevice::SetLightModeCodes(const std::vector<int>& codes) {
  std::lock_guard<std::mutex> state(m_csState);
  m_modeCodes = codes;
}

// ---- status and lights ----

int CVantorKeyboardDevice::OnHostControlsLight() {
  std::lock_guard<std::recursive_mutex> command(m_cmdChannel.m_csCommand);
  return CmdHostLight(m_cmdChannel);
}

bool CVantorKeyboardDevice::OnLinkSwitched(bool toReceiver) {
  // Switching to the cable needs no query and succeeds at once.
  if (!toReceiver) return true;
  // Through the receiver the keyboard may still be asleep: it is asked a few
  // times, but a receiver that does not answer at all is asked only once.
  bool silent = false;
  // With sync off, no query is made, and only the begin/end pair below runs.
  if (m_bSyncEnabled) {
    std::lock_guard<std::recursive_mutex> command(m_cmdChannel.m_csCommand);
    for (int attempt = 0; attempt < kReceiverQueryTries; ++attempt) {
      Frame reply{};
      const int result = m_cmdChannel.Command(kCmdQueryReceiver, nullptr, 0, 0, reply.data());
      // A reply of 0xFF in the first byte after the frame header means the keyboard answered
      // through the receiver.
      if (result == kResultOk && reply[kFrameHeaderLength] == 0xFF) break;
      DebugOutput("获取2.4G模式失败");
      // No reply or a failed write ends the queries at once, and the switch reports false. Other
      // codes, such as -101, are retried; after 26 such failures the status is still polled and
      // the switch reports true.
      if (result == kResultNoReply || result == kResultWriteFailed) {
        silent = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kReceiverQueryGapMs));
    }
    DebugOutput("获取2");
    if (!silent) PollDeviceStatus();
  }
  if (silent) return false;
  std::lock_guard<std::recursive_mutex> command(m_cmdChannel.m_csCommand);
  // The raw end command is sent in place of CmdEnd, so the 10 ms wait is skipped.
  if (CmdBegin(m_cmdChannel) == kResultOk) m_cmdChannel.Command(kCmdEnd, nullptr, 0, 0);
  return true;
}

bool CVantorKeyboardDevice::IsLinkAlive() {
  // On the cable this is always false.
  if (!IsOpen() || !m_cmdChannel.IsReceiverMode()) return false;
  return CmdQueryReceiver(m_cmdChannel);
}

void CVantorKeyboardDevice::PollDeviceStatus() {
  // A poll runs only when the channel is open and StatusPollDue allows it.
  if (!IsOpen() || !StatusPollDue()) return;
  if (!CmdQueryReceiver(m_cmdChannel)) return;
  std::array<uint8_t, kPowerStatusSize> raw{};
  if (CmdReadPower(m_cmdChannel, raw) != kResultOk) return;
  // The raw power bytes are converted according to the current link.
  auto status = HostPowerStatus(raw.data(), m_cmdChannel.IsReceiverMode());
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_power = status;
  }
  if (m_pPage) m_pPage->ShowPowerStatus(status.data(), status.size());
}

CVantorKeyboardDevice::LightLayout CVantorKeyboardDevice::CurrentLightLayout() const {
  std::lock_guard<std::mutex> state(m_csState);
  // The key count is capped at kMaxKeyCount, the same cap GetMacroNumbers uses.
  return LightLayout{m_maps, std::min(m_info.KeyCount(), kMaxKeyCount), m_light};
}

std::vector<uint8_t> CVantorKeyboardDevice::CurrentLightFrame() const {
  LightLayout layout = CurrentLightLayout();
  return BuildLightFrame(m_engine.Leds().Snapshot(), layout.maps.keyLed, layout.keyCount);
}

bool CVantorKeyboardDevice::PaintLights() {
  if (!m_bControlLight || !m_pPage) {
    m_nPaintedPage = -1;  // the buttons may show something else meanwhile
    return false;
  }
  WantLightColours();
  light::LedSnapshot leds = m_engine.Leds().Snapshot();
  // Most screen frames find the colours as they were (a hardware mode, a
  // static effect): then there is nothing to look at, button by button.
  // Only a pass that reached every button counts as shown: a button that
  // could not be seen catches up later.
  const int page = GetFunctionPage();
  // With the same page and the same colours as the last full pass, nothing is painted.
  if (page == m_nPaintedPage && leds == m_paintedLeds) return false;
  if (!m_pPage->IsLightPictureShown()) {
    m_nPaintedPage = -1;
    return false;
  }
  bool everyButton = true;
  // The loop is bounded by both the LED count and the snapshot size.
  for (int i = 0; i < m_nLedCount && i < static_cast<int>(leds.size()); ++i) {
    if (!m_lightButtons[static_cast<size_t>(i)]) continue;
    if (!m_pPage->IsLightButtonShown(i)) {
      everyButton = false;
      continue;
    }
    const LightColor& c = leds[static_cast<size_t>(i)];
    // Colours go out as 0xRRGGBB with alpha given apart: red 0x12, green 0x34, blue 0x56 give
    // 0x123456.
    m_pPage->PaintLightButton(i, uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue, c.alpha);
  }
  // A partial pass records -1, so the next call repaints even when the colours did not change.
  m_nPaintedPage = everyButton ? page : -1;
  m_paintedLeds = leds;
  return true;
}

CVantorUSBDevice::LightFrameResult CVantorKeyboardDevice::WriteLightFrame() {
  // With lighting control handed to another program nothing goes out.
  if (!m_bControlLight) return LightFrameResult::Idle;
  LightLayout layout = CurrentLightLayout();
  // A mode that does not send host frames on this link also gives Idle.
  if (!IsOpen() || !SendsLightFrame(layout.light.selectItem, m_cmdChannel.IsReceiverMode()))
    return LightFrameResult::Idle;
  std::vector<uint8_t> frame = BuildLightFrame(m_engine.Leds().Snapshot(), layout.maps.keyLed, layout.keyCount);
  if (frame.empty()) return LightFrameResult::Idle;
  bool dropped = false;
  if (CmdWriteLightFrame(m_cmdChannel, frame.data(), frame.size(), &dropped) == kResultOk)
    return LightFrameResult::Sent;
  // Dropped means the channel was busy with a command; Failed is any other error.
  return dropped ? LightFrameResult::Dropped : LightFrameResult::Failed;
}

void CVantorKeyboardDevice::OnNotification(uint16_t code) {
  auto block = DecodeBlockNotification(code);
  // Notifications that do not decode to a block, or that arrive while the channel is closed, are
  // ignored.
  if (!block || !IsOpen()) return;
  {
    std::lock_guard<std::mutex> state(m_csState);
    m_nActiveBlock = block->activeBlock;
    // Byte 17 of the cached settings changes only when the notification carries it.
    if (block->byte17) m_settings[17] = *block->byte17;
  }
  // The panels are refreshed on the UI thread, and only while a page is attached.
  if (m_pPage) m_pPage->RunOnUiThread([this] { RefreshPanels(); });
}

// ---- state ----

InfoBlock CVantorKeyboardDevice::Info() const {
  std::lock_guard<std::mutex> state(m_csState);
  return m_info;
}
KeyMaps CVantorKeyboardDevice::Maps() const {
  std::lock_guard<std::mutex> state(m_csState);
  return m_maps;
}
std::array<uint8_t, kSettingsBlockSize> CVantorKeyboardDevice::Settings() const {
  std::lock_guard<std::mutex> state(m_csState);
  return m_settings;
}
uint8_t CVantorKeyboardDevice::ActiveBlock() const {
  std::lock_guard<std::mutex> state(m_csState);
  return m_nActiveBlock;
}
bool CVantorKeyboardDevice::HasLightMode(unsigned mode) const {
  const auto& visible = m_names.lightModeVisible;
  // A mode must be within the name list, and a mode beyond the visibility list counts as visible.
  // With 10 names and 8 flags, mode 9 is visible, and mode 3 is visible only when its flag is
  // nonzero.
  return mode < m_names.lightModeNames.size() && (mode >= visible.size() || visible[mode] != 0);
}

LightState CVantorKeyboardDevice::CurrentLightState() const {
  std::lock_guard<std::mutex> state(m_csState);
  return m_light;
}
KeyboardStages CVantorKeyboardDevice::Stages() const {
  std::lock_guard<std::mutex> state(m_csState);
  return m_stages;
}
KeyList CVantorKeyboardDevice::Keys() const {
  std::lock_guard<std::mutex> state(m_csState);
  return m_keyList;
}
std::array<uint8_t, kPowerStatusSize> CVantorKeyboardDevice::PowerStatus() const {
  std::lock_guard<std::mutex> state(m_csState);
  return m_power;
}

}  // namespace tarn::keyboard
