// The keyboard's command protocol end to end: the real channel and transport
// against the virtual keyboard's firmware model.
#include "device/keyboard/keyboard_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "device/hid_path.h"
#include "emulator/keyboard_firmware_layout.h"
#include "emulator/virtual_keyboard.h"
#include "macro/macro_event.h"
#include "macro/macro_file.h"
#include "macro/macro_list.h"
#include "platform/settings_file.h"
#include "profile/data_folders.h"

namespace tarn::keyboard {
namespace {

using emu::CKeyboardFirmware;
using emu::CVirtualBus;
using emu::CVirtualKeyboard;
using emu::Fault;
using emu::KeyboardLink;

// Each test has its own bus, virtual keyboard and device, with the device pointed at profile
// "profile1". TearDown closes the command links before the members are destroyed.
class KeyboardDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { m_device.m_strProfileName = "profile1"; }
  void TearDown() override { m_device.CloseCommandLinks(); }

  // The link chosen picks the node name and the product id, 0x5088 for the receiver and 0x5055 for
  // the cable. The command link always goes to interface 1, collection 4.
  void Open(KeyboardLink link) {
    const bool receiver = link == KeyboardLink::Receiver;
    std::string node = m_keyboard.Plug(m_bus, link, receiver ? "rx" : "cable");
    ASSERT_TRUE(m_device.OpenCommandLink(
        receiver, MakeHidInterfacePath(0x320F, receiver ? 0x5088 : 0x5055, 1, 4, node)));
  }
  // Runs use on the firmware inside WithFirmware and returns its result. The result type must be
  // default-constructible, so lambdas used only for their side effects return 0.
  template <typename F>
  auto Firmware(F use) {
    decltype(use(std::declval<CKeyboardFirmware&>())) result{};
    m_keyboard.WithFirmware([&](CKeyboardFirmware& f) { result = use(f); });
    return result;
  }
  // Commands the firmware answered since the last clear, consecutive repeats
  // (the packets of one block) folded into one.
  std::vector<uint8_t> Commands() {
    return Firmware([](CKeyboardFirmware& f) {
      std::vector<uint8_t> commands;
      for (const auto& entry : f.CommandLog()) {
        if (commands.empty() || commands.back() != entry.command) commands.push_back(entry.command);
      }
      return commands;
    });
  }
  void ClearLog() {
    m_keyboard.WithFirmware([](CKeyboardFirmware& f) { f.ClearCommandLog(); });
  }
  // Used to compare the profile file byte for byte before and after a failed read.
  std::string ProfileBytes() {
    std::string bytes;
    ReadWholeFile(m_device.GetProfilePath(), bytes);
    return bytes;
  }
  // The device's worker runs what was posted to it (the host-light command).
  void WaitIdle() {
    while (m_device.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Stops the light thread that a connect starts; these tests look at the
  // command traffic only.
  void Connect() {
    m_device.OnDeviceConnected();
    m_device.StopLightThread();
  }

  CVirtualBus m_bus;
  CVirtualKeyboard m_keyboard;
  CVantorKeyboardDevice m_device;
};

// requests() waits for the worker to go idle before reading the firmware's host-light count.
// Switching on sends one request, switching off sends none, and switching on again sends the
// second.
TEST_F(KeyboardDeviceTest, ControlLightTellsTheKeyboardWhenSwitchedOn) {
  Open(KeyboardLink::Cable);
  auto requests = [&] {
    // The command goes on the device's worker: its completion ends it.
    while (m_device.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    uint64_t count = 0;
    m_keyboard.WithFirmware([&](emu::CKeyboardFirmware& f) { count = f.HostLightRequestCount(); });
    return count;
  };
  m_device.SetControlLight(true);
  EXPECT_TRUE(m_device.m_bControlLight);
  EXPECT_EQ(requests(), 1u);
  m_device.SetControlLight(false);
  EXPECT_FALSE(m_device.m_bControlLight);
  EXPECT_EQ(requests(), 1u);
  m_device.SetControlLight(true);
  EXPECT_EQ(requests(), 2u);
}

TEST_F(KeyboardDeviceTest, ConnectReadsLayoutThenSettingsInOrder) {
  Open(KeyboardLink::Cable);
  // The keyboard runs settings block 2 in a custom colour.
  Firmware([](CKeyboardFirmware& f) {
    f.SetSettingsByte(0, 2);
    const size_t base = 2 * kSettingsBlockSize;
    const uint8_t block[] = {0, 6, 3, 1, 1, 1, 10, 20, 30};
    for (size_t i = 0; i < sizeof block; ++i) f.SetSettingsByte(base + i, block[i]);
    f.SetSettingsByte(base + 19, 1);
    f.SetSettingsByte(base + 25, 4);
    f.ClearCommandLog();
    return 0;
  });
  Connect();
  EXPECT_EQ(Commands(), (std::vector<uint8_t>{0x01, 0x03, 0x07, 0x1B, 0x02, 0x05}));
  // 378 / 56 = 6.75, so the layout takes 7 packets, which Commands() folds into one 0x07.
  EXPECT_EQ(Firmware([](CKeyboardFirmware& f) { return f.CommandCount(0x07); }), 7u) << "378 bytes in 56-byte chunks";
  // The connect must close every transaction it opened, even one spread over several packets.
  EXPECT_FALSE(Firmware([](CKeyboardFirmware& f) { return f.IsTransactionOpen(); }));

  // The maps follow the firmware's own key order, not the on-screen order.
  KeyMaps maps = m_device.Maps();
  // The sampled rows include the first and the last (125) of the 126 keys. Each must map to the
  // firmware's position and that position's factory LED slot.
  for (int row : {0, 1, 56, 108, 125}) {
    int position = emu::PositionOfIdentityRow(row);
    EXPECT_EQ(maps.keyPos[row], position) << row;
    EXPECT_EQ(maps.keyLed[row], emu::FactoryLedMap()[position]) << row;
  }
  EXPECT_EQ(m_device.Info().KeyCount(), 126u);

  LightState light = m_device.CurrentLightState();
  EXPECT_EQ(light.selectItem, 6);
  EXPECT_EQ(light.light, 3);
  EXPECT_EQ(light.speed, 3);
  EXPECT_EQ(light.multiColor, 0);
  EXPECT_EQ(light.red, 10);
  EXPECT_EQ(light.customGroup, 4);
  EXPECT_EQ(m_device.Stages().WFlag(), 1);
  EXPECT_EQ(m_device.ActiveBlock(), 2);

  // What was read is in the profile file.
  CKeyboardProfiledata stored;
  stored.SetProfilePath(m_device.GetProfilePath());
  stored.Load();
  EXPECT_EQ(stored.GetLightInfo().selectItem, 6);
  EXPECT_EQ(stored.GetKeyboardStages()[2] & 0xFFFF, 1u);
}

// Each setter must return 1 after one transaction (01, 06, 02), with its single settings byte
// changed to the value given.
TEST_F(KeyboardDeviceTest, EachSettingsControlReachesItsByteWithOneTransaction) {
  Open(KeyboardLink::Cable);
  Connect();
  struct Case {
    const char* control;
    std::function<int(CVantorKeyboardDevice&)> change;
    size_t byte;
    uint8_t value;
  } cases[] = {
      {"polling rate", [](CVantorKeyboardDevice& d) { return d.SetPollingRate(3); }, 22, 3},
      {"win lock", [](CVantorKeyboardDevice& d) { return d.SetWinLockFlag(true); }, 21, 1},
      {"w flag", [](CVantorKeyboardDevice& d) { return d.SetWFlag(true); }, 19, 1},
      {"6 flag", [](CVantorKeyboardDevice& d) { return d.SetKey6Flag(true); }, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    ClearLog();
    EXPECT_EQ(c.change(m_device), 1);
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{0x01, 0x06, 0x02}));
    EXPECT_EQ(Firmware([&](CKeyboardFirmware& f) { return f.SettingsMemory()[c.byte]; }), c.value);
  }
  // Repeat rate and delay live in the profile only.
  ClearLog();
  m_device.SetRepeat(20);
  m_device.SetRepeatDelay(2);
  EXPECT_TRUE(Commands().empty());
  CKeyboardProfiledata stored;
  stored.SetProfilePath(m_device.GetProfilePath());
  stored.Load();
  StageWords words = stored.GetKeyboardStages();
  EXPECT_EQ(words[0], (2u << 16) | 20u);
  EXPECT_EQ(words[1] >> 16, 3u) << "polling rate saved";
  EXPECT_EQ(words[2], (1u << 16) | 1u);
}

TEST_F(KeyboardDeviceTest, HostDrivenModesAreWrittenAsFE) {
  Open(KeyboardLink::Cable);
  Connect();
  LightState light = m_device.CurrentLightState();
  // Mode 29 is driven by the host, and its settings byte must go out as 0xFE.
  light.selectItem = 29;
  m_device.SetKeyboardLightState(light);
  ASSERT_EQ(m_device.WriteSettingsRecord(nullptr, 0, 1, 0, 0), 1);
  EXPECT_EQ(Firmware([](CKeyboardFirmware& f) { return f.SettingsMemory()[1]; }), 0xFE);
  // Reading 0xFE back keeps the mode.
  m_device.ReadSettings();
  EXPECT_EQ(m_device.CurrentLightState().selectItem, 29);
}

// Macros: two keys share macro 1, one uses macro 0, one a macro that does
// not exist.
class KeyboardMacroTest : public KeyboardDeviceTest {
 protected:
  // Creates two macros. Macro m holds m + 1 press/release pairs, each press with delay 10 and
  // release with delay 20, on keys starting at 4, so macro 0 has 2 events and macro 1 has 4.
  void SetUp() override {
    KeyboardDeviceTest::SetUp();
    std::string folder = GetDeviceUserFolder("keyboard");
    CMacroList list(folder);
    list.Load();
    for (int m = 0; m < 2; ++m) {
      ASSERT_FALSE(list.Add().empty());
      std::vector<Json::Value> events;
      for (int e = 0; e <= m; ++e) {
        events.push_back(MakeMacroEvent(kMacroKey, true, static_cast<uint8_t>(4 + e), 10));
        events.push_back(MakeMacroEvent(kMacroKey, false, static_cast<uint8_t>(4 + e), 20));
      }
      const MacroInfo& info = list.Macros()[static_cast<size_t>(m)];
      ASSERT_EQ(WriteMacroEventFile(folder + info.guid + kMacroFileExtension, info.guid, info.name, events), 0);
    }
  }
  // Keys 1 and 2 point at macro 1, key 3 at macro 0 and key 4 at macro 7, which does not exist.
  void AssignKeys() {
    KeyList keys = m_device.Keys();
    ASSERT_GE(keys.size(), 5u);
    keys[1].current = KeyAssignment::Make(0x70, 1, 0, 1);
    keys[2].current = KeyAssignment::Make(0x70, 1, 0, 2);
    keys[3].current = KeyAssignment::Make(0x71, 0, 0, 3);
    keys[4].current = KeyAssignment::Make(0x70, 7, 0, 4);
    m_device.SetKeyList(keys);
  }
  // Each firmware position holds three bytes, so the position of the row's key p covers table
  // bytes 3p to 3p + 2.
  std::vector<uint8_t> KeyAt(int row) {
    return Firmware([&](CKeyboardFirmware& f) {
      auto table = f.KeyTable();
      size_t p = static_cast<size_t>(emu::PositionOfIdentityRow(row));
      return std::vector<uint8_t>(table.begin() + 3 * p, table.begin() + 3 * p + 3);
    });
  }
};

TEST_F(KeyboardMacroTest, ProfileDownloadSendsSettingsMacrosThenKeys) {
  Open(KeyboardLink::Cable);
  Connect();
  AssignKeys();
  ClearLog();
  ASSERT_EQ(m_device.DownloadProfile(), 0);
  // Settings (06), macros (15) and keys (09) are each sent in their own 01 to 02 transaction, with
  // a 03 before the macro and key transactions.
  EXPECT_EQ(Commands(), (std::vector<uint8_t>{0x01, 0x06, 0x02, 0x03, 0x01, 0x15, 0x02, 0x03, 0x01, 0x09, 0x02}));

  std::vector<emu::FirmwareMacro> macros;
  ASSERT_TRUE(Firmware([&](CKeyboardFirmware& f) { return f.DecodeMacroImage(macros); }));
  // Macros are numbered in the order the keys first use them. Macro 1 becomes firmware macro 0 and
  // macro 0 becomes 1, and each is stored once although two keys use macro 1.
  ASSERT_EQ(macros.size(), 2u) << "macro 1 once, then macro 0";
  EXPECT_EQ(macros[0].size(), 4u);
  EXPECT_EQ(macros[1].size(), 2u);
  // A press is marked with 0x80 | kMacroKey and a release with kMacroKey alone, each with its
  // delay and key code.
  EXPECT_EQ(macros[1][0], (emu::FirmwareMacroEvent{10, 0x80 | kMacroKey, 4}));
  EXPECT_EQ(macros[1][1], (emu::FirmwareMacroEvent{20, kMacroKey, 4}));

  EXPECT_EQ(KeyAt(1), (std::vector<uint8_t>{0x70, 0, 0}));
  EXPECT_EQ(KeyAt(2), (std::vector<uint8_t>{0x70, 0, 0}));
  EXPECT_EQ(KeyAt(3), (std::vector<uint8_t>{0x71, 1, 0}));
  // The key pointing at the missing macro falls back to its default entry, the same form as
  // untouched key 5.
  EXPECT_EQ(KeyAt(4), (std::vector<uint8_t>{0x20, 0, 0x3D})) << "missing macro: the key's default";
  EXPECT_EQ(KeyAt(5), (std::vector<uint8_t>{0x20, 0, 0x3E}));
}

TEST_F(KeyboardMacroTest, ImageOverTheMacroMemoryIsRefusedAndNoKeysAreWritten) {
  Open(KeyboardLink::Cable);
  Connect();
  AssignKeys();
  // Macros 1 and 0 need 16 + 12 + 4 * 6 = 52 bytes; leave 48.
  Firmware([](CKeyboardFirmware& f) {
    f.SetMacroMemoryUnits(0);
    return 0;
  });
  // With no memory units, the 52-byte image is refused, returning 52 / 4 + 1 = 14. A whole-profile
  // download returns the same and sends neither the macro image (0x15) nor the key table (0x09).
  EXPECT_EQ(m_device.DownloadMacroNumbers(m_device.GetMacroNumbers()), 52 / 4 + 1);
  ClearLog();
  EXPECT_EQ(m_device.DownloadProfile(), 52 / 4 + 1);
  std::vector<uint8_t> commands = Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x15), 0);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x09), 0);
  // Four bytes over one 128-byte unit: 16 + 6 * 2 + 4 * (2 + 24) = 132.
  {
    CMacroList list(GetDeviceUserFolder("keyboard"));
    list.Load();
    std::vector<Json::Value> events;
    for (int e = 0; e < 24; ++e) events.push_back(MakeMacroEvent(kMacroKey, e % 2 == 0, 4, 1));
    // Macro 1 gets 24 events, making the image 132 bytes, four more than one unit holds.
    ASSERT_TRUE(list.SaveEvents(1, events));
  }
  Firmware([](CKeyboardFirmware& f) {
    f.SetMacroMemoryUnits(1);
    return 0;
  });
  EXPECT_EQ(m_device.DownloadMacroNumbers(m_device.GetMacroNumbers()), 2);
}

TEST_F(KeyboardMacroTest, AFailingStepStopsTheDownloadAndSaysSo) {
  Open(KeyboardLink::Cable);
  Connect();
  AssignKeys();
  // Each fault hits one reply. StatusError must end the download with -102 and StatusBusy with
  // -103, before any macro or key write, and with no transaction left open.
  for (Fault fault : {Fault::StatusError, Fault::StatusBusy}) {
    ClearLog();
    m_keyboard.Node(KeyboardLink::Cable)->InjectFault(fault, 1);
    EXPECT_EQ(m_device.DownloadProfile(), fault == Fault::StatusError ? -102 : -103);
    std::vector<uint8_t> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x15), 0);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x09), 0);
    EXPECT_FALSE(Firmware([](CKeyboardFirmware& f) { return f.IsTransactionOpen(); }));
  }
}

TEST_F(KeyboardDeviceTest, TimedOutSettingsReadLeavesTheProfileByteForByte) {
  Open(KeyboardLink::Cable);
  Connect();
  std::string before = ProfileBytes();
  ASSERT_FALSE(before.empty());
  // The one read that gets no reply must fail. The profile must stay exactly as it was, with
  // nothing written from partial data.
  m_keyboard.Node(KeyboardLink::Cable)->InjectFault(Fault::NoReply, 1);
  EXPECT_LT(m_device.ReadSettings(), 0);
  EXPECT_EQ(ProfileBytes(), before);
}

TEST_F(KeyboardDeviceTest, AKeyTableIsOnlyWrittenOverTheKeyboardsOwnTable) {
  Open(KeyboardLink::Cable);
  auto keyTable = [this] {
    return Firmware([](CKeyboardFirmware& f) {
      const auto table = f.KeyTable();
      return std::vector<uint8_t>(table.begin(), table.end());
    });
  };
  const std::vector<uint8_t> factory = keyTable();
  // The connect loses one reply, so the layout is never read and the maps stay at kNoPosition.
  m_keyboard.Node(KeyboardLink::Cable)->InjectFault(Fault::NoReply, 1);
  Connect();
  ASSERT_EQ(m_device.Maps().keyPos[0], kNoPosition) << "the connect could not read the tables";
  // While they still cannot be read, nothing is written.
  m_keyboard.Node(KeyboardLink::Cable)->InjectFault(Fault::NoReply, 1);
  // With another reply lost, the write refuses to send a table built on unknown positions, and no
  // 0x09 reaches the keyboard.
  EXPECT_NE(m_device.WriteKeyTable(0, m_device.Keys()), 1);
  EXPECT_EQ(Firmware([](CKeyboardFirmware& f) { return f.CommandCount(0x09); }), 0u);
  // Once the keyboard answers, they are read before the write, and every key
  // keeps its function instead of going out as "none".
  ClearLog();
  EXPECT_EQ(m_device.WriteKeyTable(0, m_device.Keys()), 1);
  // Once the keyboard answers, the layout read (01, 03, 07, 1B, 02) runs before the key table
  // write. The written table then equals the factory one.
  EXPECT_EQ(Commands(), (std::vector<uint8_t>{0x01, 0x03, 0x07, 0x1B, 0x02, 0x03, 0x01, 0x09, 0x02}));
  EXPECT_EQ(keyTable(), factory);
}

TEST_F(KeyboardDeviceTest, ImpossibleKeyCountsStopBeforeAnyTable) {
  Open(KeyboardLink::Cable);
  // Counts above the 126 real keys, up to 255, must end the layout read after the count query. Its
  // transaction is closed, no table is read, and the maps keep kNoPosition.
  for (uint8_t count : {171, 200, 255}) {
    SCOPED_TRACE(count);
    Firmware([&](CKeyboardFirmware& f) {
      f.SetKeyCount(count);
      f.ClearCommandLog();
      return 0;
    });
    EXPECT_NE(m_device.ReadKeyLayout(), 1);
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{0x01, 0x03, 0x02})) << "transaction closed, no table read";
    KeyMaps maps = m_device.Maps();
    EXPECT_EQ(maps.keyPos[0], kNoPosition) << "maps keep what they had";
    // Without a layout, a key table write fails before sending anything.
    EXPECT_NE(m_device.WriteKeyTable(0, m_device.Keys()), 1);
    EXPECT_EQ(Firmware([](CKeyboardFirmware& f) { return f.CommandCount(0x09); }), 0u);
  }
}

TEST_F(KeyboardDeviceTest, BlockNotificationsMoveTheActiveBlock) {
  Open(KeyboardLink::Cable);
  Connect();
  // 0x1123 moves the active block to 3 and 0x1005 to 5, while settings byte 17 stays 2. 0x0404
  // leaves the block at 5.
  m_device.OnNotification(0x1123);
  EXPECT_EQ(m_device.ActiveBlock(), 3);
  EXPECT_EQ(m_device.Settings()[17], 2);
  m_device.OnNotification(0x1005);
  EXPECT_EQ(m_device.ActiveBlock(), 5);
  EXPECT_EQ(m_device.Settings()[17], 2);
  m_device.OnNotification(0x0404);
  EXPECT_EQ(m_device.ActiveBlock(), 5);
}

TEST_F(KeyboardDeviceTest, LightFramesOnlyOnTheCableInHostModes) {
  // Each link is plugged, connected and given control of the lights. Frames are expected only for
  // mode 29 on the cable. The link is unplugged at the end so the next round plugs afresh.
  for (KeyboardLink link : {KeyboardLink::Receiver, KeyboardLink::Cable}) {
    const bool cable = link == KeyboardLink::Cable;
    SCOPED_TRACE(cable);
    m_device.CloseCommandLinks();
    Open(link);
    Connect();
    m_device.SetControlLight(true);
    WaitIdle();
    LightState light = m_device.CurrentLightState();
    for (uint8_t mode : {6, 29}) {
      light.selectItem = mode;
      m_device.SetKeyboardLightState(light);
      m_device.SetLedColor(0, MakeLedEntry(200, 100, 50, 128));
      m_device.RefreshLights();
      uint64_t packets = Firmware([](CKeyboardFirmware& f) { return f.LightFramePacketCount(); });
      EXPECT_EQ(packets > 0, cable && mode == 29) << int(mode);
    }
    m_keyboard.Unplug(link);
  }
  // Esc's slot carries its colour scaled by brightness.
  std::vector<uint8_t> frame = m_device.CurrentLightFrame();
  uint8_t slot = m_device.Maps().keyLed[0];
  auto sent = Firmware([](CKeyboardFirmware& f) {
    auto span = f.LightFrame();
    return std::vector<uint8_t>(span.begin(), span.end());
  });
  ASSERT_GT(sent.size(), 3u * slot + 2);
  EXPECT_EQ(sent[3 * slot], (200 * 128) >> 8);
  EXPECT_EQ(sent[3 * slot + 1], (100 * 128) >> 8);
  EXPECT_EQ(sent[3 * slot + 2], (50 * 128) >> 8);
  EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + static_cast<long>(frame.size())), frame);
}

TEST_F(KeyboardDeviceTest, NoLightFramesWhileAnotherProgramControlsTheLighting) {
  Open(KeyboardLink::Cable);
  Connect();
  LightState light = m_device.CurrentLightState();
  light.selectItem = 29;
  m_device.SetKeyboardLightState(light);
  // With control off, even a host-driven mode sends no frames. Switching control on sends one
  // host-light request, and the next refresh sends frames.
  m_device.SetControlLight(false);
  for (int i = 0; i < 3; ++i) m_device.RefreshLights();
  EXPECT_EQ(Firmware([](CKeyboardFirmware& f) { return f.LightFramePacketCount(); }), 0u);
  const uint64_t requests = Firmware([](CKeyboardFirmware& f) { return f.HostLightRequestCount(); });
  m_device.SetControlLight(true);
  WaitIdle();
  EXPECT_EQ(Firmware([](CKeyboardFirmware& f) { return f.HostLightRequestCount(); }), requests + 1);
  m_device.RefreshLights();
  EXPECT_GT(Firmware([](CKeyboardFirmware& f) { return f.LightFramePacketCount(); }), 0u);
}

TEST_F(KeyboardDeviceTest, TheLightThreadStepsTheEngineAfterAConnect) {
  Open(KeyboardLink::Cable);
  // Connects without stopping the light thread, unlike Connect().
  m_device.OnDeviceConnected();
  ASSERT_TRUE(m_device.IsLightThreadRunning());
  LightState light = m_device.CurrentLightState();
  light.selectItem = 6;  // static
  light.light = 4;
  light.red = 255;
  light.green = 0;
  light.blue = 0;
  m_device.SetKeyboardLightState(light);
  uint32_t esc = 0;
  // Polls every 10 ms for up to about two seconds. WantLightColours is called each round, and the
  // loop ends once Esc's low byte, the red part, is non-zero.
  for (int i = 0; i < 200 && (esc & 0xFF) == 0; ++i) {
    m_device.WantLightColours();  // as the on-screen preview does while shown
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    esc = m_device.GetLedColor(0);
  }
  EXPECT_NE(esc & 0xFF, 0u) << "the static step lit Esc red";
  // Bits 8 to 23 must stay zero, as green and blue are 0.
  EXPECT_EQ(esc & 0xFFFF00, 0u);
  std::vector<uint8_t> frame = m_device.CurrentLightFrame();
  uint8_t slot = m_device.Maps().keyLed[0];
  ASSERT_GT(frame.size(), 3u * slot);
  EXPECT_GT(frame[3 * slot], 0);
  m_device.StopLightThread();
  EXPECT_FALSE(m_device.IsLightThreadRunning());
}

// Through the receiver, a keyboard that is switched off must count as not alive. A status poll
// then leaves the power readings at 0.
TEST_F(KeyboardDeviceTest, ReceiverWithTheKeyboardOffIsNotAlive) {
  Open(KeyboardLink::Receiver);
  Firmware([](CKeyboardFirmware& f) {
    f.SetKeyboardOn(false);
    f.SetPowerStatus(80, 2);
    return 0;
  });
  EXPECT_FALSE(m_device.IsLinkAlive());
  m_device.PollDeviceStatus();
  EXPECT_EQ(m_device.PowerStatus()[0], 0) << "nothing polled without a link";
  Firmware([](CKeyboardFirmware& f) {
    f.SetKeyboardOn(true);
    return 0;
  });
  EXPECT_TRUE(m_device.IsLinkAlive());
  m_device.PollDeviceStatus();
  auto power = m_device.PowerStatus();
  // Once the keyboard is on, the poll reports the 80 and 2 set in the firmware. Index 3 is 1
  // because it is reached through the receiver.
  EXPECT_EQ(power[0], 80);
  EXPECT_EQ(power[1], 2);
  EXPECT_EQ(power[3], 1) << "reached through the receiver";
}

TEST_F(KeyboardDeviceTest, StatusPollsSlowDownInTheTrayInsteadOfStopping) {
  Open(KeyboardLink::Receiver);
  auto reads = [&] { return Firmware([](CKeyboardFirmware& f) { return f.CommandCount(0x1A); }); };
  const auto before = reads();
  m_device.m_bPollPaused = true;
  // While paused, 2 × kPausedPollDivider polls give two status reads (0x1A), the first at once.
  // After the pause ends, each of three polls reads once, making 5 in total.
  for (unsigned i = 0; i < 2 * CVantorUSBDevice::kPausedPollDivider; ++i) m_device.PollDeviceStatus();
  EXPECT_EQ(reads() - before, 2u) << "one reading a divider's worth of polls, the first at once";
  m_device.m_bPollPaused = false;
  for (int i = 0; i < 3; ++i) m_device.PollDeviceStatus();
  EXPECT_EQ(reads() - before, 5u) << "every poll once the window is back";
}

}  // namespace
}  // namespace tarn::keyboard
