// Time of one profile switch of the keyboard page, from the switch timer's
// expiry to the end of the key table write, on the virtual keyboard's cable
// link: 170 keys, ten macros of 100 events each in use. Goal: under 60 ms,
// the three 10 ms waits before each transaction's end included.
//   bench_keyboard_page_switch [switches]
// TARN_BENCH_PARTS=1 also times the parts of a switch one by one.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/device_classes.h"
#include "app/pages/device_classes.h"
#include "app/panels/device_profile_ui.h"
#include "app/panels/profile_bar_panel.h"
#include "app/keyboard_page/keyboard_page_ui.h"
#include "bench/keyboard_page_host.h"
#include "emulator/virtual_keyboard.h"
#include "macro/macro_event.h"
#include "macro/macro_file.h"
#include "macro/macro_list.h"
#include "profile/data_folders.h"
#include "profile/keyboard_profile.h"
#include "ui/controls/own_controls.h"
#include "ui/dialog_builder.h"
#include "ui/input_controls.h"
#include "ui/resource_manager.h"
#include "ui/ui_string.h"
#include "ui/window.h"

namespace {

using namespace tarn;
using Clock = std::chrono::steady_clock;

constexpr int kMacros = 10;
// Events are written as press/release pairs, so 100 gives 50 pairs; an odd count would drop one
// event.
constexpr int kEventsPerMacro = 100;
// Only the median is held against this goal when the exit code is chosen.
constexpr double kGoalMs = 60.0;

// When the dialog builder meets a control type, it asks this window for it. Only DeviceProfileUI,
// matched without regard to case, is built here, from its own layout; any other type gets null.
class CBenchWindow : public CWindowUI {
 public:
  CControlUI* CreateControl(const std::string& type) override {
    if (EqualsNoCase(type, "DeviceProfileUI"))
      return CDialogBuilder().Create("XML\\CustomControlXML\\DeviceProfile.xml", this, this, nullptr);
    return nullptr;
  }
};

// Appends kMacros macros to the list already in the folder and writes an event file for each. The
// key codes cycle through 4..29.
void MakeMacros(const std::string& folder) {
  CMacroList list(folder);
  list.Load();
  for (int m = 0; m < kMacros; ++m) {
    list.Add();
    std::vector<Json::Value> events;
    for (int e = 0; e < kEventsPerMacro / 2; ++e) {
      events.push_back(MakeMacroEvent(kMacroKey, true, static_cast<uint8_t>(4 + e % 26), 15));
      events.push_back(MakeMacroEvent(kMacroKey, false, static_cast<uint8_t>(4 + e % 26), 25));
    }
    // The m-th added macro is read at index m, so this relies on the folder holding no macros
    // before, as in the fresh home folder made by main.
    const MacroInfo& info = list.Macros()[static_cast<size_t>(m)];
    WriteMacroEventFile(folder + info.guid + kMacroFileExtension, info.guid, info.name, events);
  }
}

// Every profile uses all ten macros, on different keys, and its own rate.
void PrepareProfile(const std::string& path, const std::string& defaults, int variant) {
  CKeyboardProfiledata profile;
  profile.SetDefaultProfilePath(defaults);
  profile.SetProfilePath(path);
  profile.Load();
  KeyList keys = profile.GetKeyList();
  // Variant 0 assigns keys 22..31 and variant 1 keys 42..51. Any index past the end of the key
  // list is skipped rather than written.
  for (int m = 0; m < kMacros && static_cast<size_t>(22 + m + variant * 20) < keys.size(); ++m)
    keys[static_cast<size_t>(22 + m + variant * 20)].current =
        KeyAssignment::Make(0x70, static_cast<uint8_t>(m), 0, static_cast<uint16_t>(22 + m + variant * 20));
  profile.SetKeyList(keys);
  StageWords words = profile.GetKeyboardStages();
  // Keeps the low 16 bits of the second word and puts variant+1 in the high 16 bits (1 for profile
  // 0, 2 for profile 1), so the two profiles always differ there.
  profile.SetKeyboardStages(words[0], (words[1] & 0xFFFF) | (static_cast<uint32_t>(variant + 1) << 16), words[2]);
  profile.Save();
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults to 40. A zero, negative or non-numeric argument gives 1.
  int switches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  // The process id keeps concurrent runs apart. The folder is wiped first so that earlier macros
  // or profiles cannot leak in.
  std::string home = std::filesystem::temp_directory_path().string() + "/tarn_bench_keyboard_page_" +
                     std::to_string(::getpid());
  std::filesystem::remove_all(home);
  // The XDG paths are always overwritten so every file lands in the temporary home. The last two
  // keep a value the caller already set.
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("TARN_DATA_DIR", TARN_SOURCE_DIR, 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  RegisterOwnControls();
  RegisterDeviceClasses();

  emu::CVirtualBus bus;
  emu::CVirtualKeyboard keyboard;
  keyboard.WithFirmware([](emu::CKeyboardFirmware& f) {
    f.SetKeyCount(170);
    f.SetMacroMemoryUnits(64);
  });
  std::string node = keyboard.Plug(bus, emu::KeyboardLink::Cable, "cable");

  CResourceManager::Instance().SetResourcePath(std::string(TARN_SOURCE_DIR) + "/skin/");
  CBenchWindow window;
  CKeyboardPageUI* page = bench::OpenKeyboardPage(window, node);
  // OpenKeyboardPage has already printed the reason on stderr.
  if (page == nullptr) return 1;
  keyboard::CVantorKeyboardDevice& device = *page->Keyboard();

  std::string folder = GetDeviceUserFolder("keyboard");
  MakeMacros(folder);
  CDeviceProfileUI* bar = page->ProfileBarPanel()->Bar();
  // Adds a second profile, so profile indices 0 and 1 both exist for PrepareProfile and the switch
  // loop.
  bar->AddProfile();
  for (int i = 0; i < 2; ++i) PrepareProfile(bar->GetProfileFilePath(i), device.Profile().GetDefaultProfilePath(), i);
  auto* combo = dynamic_cast<CComboUI*>(page->FindSubControl("device_profile_combo"));

  if (std::getenv("TARN_BENCH_PARTS")) {
    auto time = [](const char* what, auto fn) {
      auto t0 = Clock::now();
      // Each part runs ten times and the mean is printed. These calls run before the timed loop,
      // against the same device.
      for (int i = 0; i < 10; ++i) fn();
      std::printf("  %s: %.2f ms\n", what, std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / 10);
    };
    time("UpdateKeyCaptions", [&] { page->UpdateKeyCaptions(); });
    time("RefreshPanels", [&] { page->RefreshPanels(); });
    time("ReloadProfile", [&] { device.ReloadProfile(); });
    time("CheckMacroKeys", [&] { page->CheckMacroKeys(); });
    time("WriteSettings", [&] { device.WriteSettingsRecord(nullptr, 0, 1, 0, 0); });
    time("Macros", [&] { device.DownloadMacroNumbers(device.GetMacroNumbers()); });
    time("Keys", [&] { device.WriteProfileKeyTable(0); });
  }
  std::vector<double> ms;
  int failures = 0;
  for (int i = 0; i < switches; ++i) {
    // Selects 1, 0, 1, … so each pass switches to the other profile.
    combo->SelectItem((i + 1) % 2);
    // Clearing the log makes the command count below see only this switch's commands.
    keyboard.WithFirmware([](emu::CKeyboardFirmware& f) { f.ClearCommandLog(); });
    auto start = Clock::now();
    page->ProfileBarPanel()->RunProfileSwitch();
    // The download finishes on the device's side: until the key table is in.
    uint64_t keyWrites = 0;
    // A switch that never shows the command within 5 s counts as a failure, yet its time still
    // enters the figures.
    while (keyWrites == 0 && Clock::now() - start < std::chrono::seconds(5)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      keyboard.WithFirmware([&](emu::CKeyboardFirmware& f) { keyWrites = f.CommandCount(0x09); });
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (keyWrites == 0) ++failures;
  }
  std::sort(ms.begin(), ms.end());
  double mean = 0;
  for (double v : ms) mean += v;
  mean /= static_cast<double>(ms.size());
  // With an even count this takes the upper middle value: 40 runs give ms[20].
  double median = ms[ms.size() / 2];
  // 40 runs give index 38. The min keeps tiny counts in range: 1 run gives index 0.
  double p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  std::printf("profile switch, 170 keys, %d macros x %d events, cable: %d runs\n", kMacros, kEventsPerMacro, switches);
  std::printf("  mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms (goal < %.0f ms)%s\n", mean, median, p95,
              ms.back(), kGoalMs, failures ? " — FAILED SWITCHES" : "");
  std::filesystem::remove_all(home);
  // Exit 2 on any failed switch or a median at or over the goal. Exit 1 is used only when the page
  // cannot be opened.
  return failures == 0 && median < kGoalMs ? 0 : 2;
}
