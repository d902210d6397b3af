// The key setting panel on the keyboard's page with the virtual keyboard on
// the cable: notifications as the toolkit raises them, keys captured
// through the process's input hook (capture at Tarn's own window), saves
// through the device's worker into the firmware model.
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <linux/input.h>

#include <algorithm>

#include "app/input_capture_window.h"
#include "app/input_hook_host.h"
#include "app/panels/key_set_panel.h"
#include "emulator/keyboard_firmware_layout.h"
#include "keyset/catalogue_tables.h"
#include "keyset/macro_references.h"
#include "macro/macro_event.h"
#include "macro/macro_file.h"
#include "macro/macro_list.h"
#include "profile/basic_profile.h"
#include "profile/keyboard_profile.h"
#include "tests/app/keyboard_page/page_fixture.h"
#include "ui/basic_controls.h"
#include "ui/input_controls.h"
#include "ui/resource_manager.h"

namespace tarn {
namespace {

constexpr KeyFunction kMediaPlay{0x30, 0xCD, 0x00};
constexpr KeyFunction kShiftC{0x20, 0x02, 0x06};
constexpr KeyFunction kKeyC{0x20, 0x00, 0x06};
constexpr KeyFunction kUnset{0xFF, 0xFF, 0xFF};    // the key keeps what it has
constexpr KeyFunction kDefault{0xFE, 0xFE, 0xFE};  // the key's default

// What the user does to one control: a combo item chosen, a number typed
// into an edit and the edit left, a button clicked or a check box chosen.
struct Step {
  const char* type;  // "itemselect", "killfocus", "click", "selectchanged"
  const char* name;
  int item = -1;     // "itemselect": combo item; -1 for the function combo's item of `page`
  int page = -1;
  const char* text = "";
};
Step ChooseFunction(int page) { return {"itemselect", "keyset_function_combo", -1, page}; }
Step Choose(const char* combo, int item) { return {"itemselect", combo, item}; }
Step Type(const char* edit, const char* text) { return {"killfocus", edit, -1, -1, text}; }
Step Press(const char* name) { return {"click", name}; }

// A control as the user sees it: "shown"/"hidden", a combo's item, an
// edit's text, "on"/"off" for a check box.
struct Seen {
  const char* name;
  std::string value;
};

class KeySetPanelTest : public test::KeyboardPageFixture {
 protected:
  static constexpr int kKey = 3;  // "key_3" (F3) on the picture

  void SetUp() override {
    KeyboardPageFixture::SetUp();
    ASSERT_TRUE(CResourceManager::Instance().LoadLanguage("lan_en.xml"));
    BuildPage();
    Plug();
    PageDialogs dialogs;
    dialogs.messageBox = [this](const std::string& key, int, const std::string& text) {
      m_messages.push_back(text.empty() ? key : key + ": " + text);
      return 1;
    };
    // The process's hook, capturing at Tarn's own window; its heartbeat
    // timer needs the application the fixture made.
    m_hook = std::make_unique<CInputHookHost>([] { return std::make_unique<CWindowInputCapture>(SystemClock()); });
    m_page->SetDialogs(dialogs);
    m_panel = m_page->FindPanel<CKeySetPanel>();
    ASSERT_NE(m_panel, nullptr);
  }
  void TearDown() override {
    KeyboardPageFixture::TearDown();
    m_hook.reset();
  }

  // A notification as the toolkit raises it, routed as the main window does.
  void Notify(const std::string& type, const std::string& name, int64_t wParam = 0) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = m_page->FindSubControl(name);
    msg.wParam = wParam;
    ASSERT_NE(msg.pSender, nullptr) << name;
    EXPECT_TRUE(m_page->HandleNotify(msg)) << type << " " << name;
  }
  void Do(const Step& step) {
    const std::string type = step.type;
    if (type == "itemselect") {
      auto* combo = Control<CComboUI>(step.name);
      ASSERT_NE(combo, nullptr) << step.name;
      int item = step.item >= 0 ? step.item : FunctionItem(step.page);
      ASSERT_GE(item, 0) << "no function item for page " << step.page;
      combo->SelectItem(item);
      Notify(type, step.name, item);
    } else if (type == "killfocus") {
      Control<CControlUI>(step.name)->SetText(step.text);
      Notify(type, step.name);
    } else if (type == "selectchanged") {
      Control<COptionUI>(step.name)->setChecked(true);
      Notify(type, step.name, 1);
    } else {
      Notify(type, step.name);
    }
  }
  int FunctionItem(int page) {
    auto* combo = Control<CComboUI>("keyset_function_combo");
    for (int i = 0; i < combo->GetCount(); ++i)
      if (combo->GetItemUserData(i) == std::to_string(page)) return i;
    return -1;
  }
  // The key takes `f` in the device's key list, then the user clicks it.
  void SelectKey(int index, KeyFunction f = kUnset) {
    if (!(f == kUnset)) {
      KeyList keys = Device().Keys();
      ASSERT_GT(keys.size(), static_cast<size_t>(index));
      KeyEntry& entry = keys[static_cast<size_t>(index)];
      SetFunction(entry.current, f == kDefault ? FunctionOf(entry.defaultAssignment) : f);
      Device().SetKeyList(keys);
    }
    Notify("click", "key_" + std::to_string(index));
  }
  KeyFunction Stored(int index) { return FunctionOf(Device().Keys().at(static_cast<size_t>(index)).current); }
  KeyFunction InProfileFile(int index) {
    CBasicProfiledata document;
    document.SetProfilePath(Device().GetProfilePath());
    document.SetDeviceIndex(Device().GetDeviceIndex());
    document.Load();
    return FunctionOf(document.GetKeyList().at(static_cast<size_t>(index)).current);
  }
  KeyFunction Default(int index) { return FunctionOf(Device().Keys().at(static_cast<size_t>(index)).defaultAssignment); }
  // The page shown, -1 while the editing area is hidden; the hint to click
  // a key stands in its place then, and only then.
  int ShownPage() {
    const bool shown = Control<CControlUI>("keyset_layout")->IsVisible();
    CControlUI* hint = Control<CControlUI>("keyset_pick_hint");
    EXPECT_TRUE(hint != nullptr && hint->IsVisible() != shown) << "the hint to click a key";
    if (!shown) return -1;
    return Control<CTabLayoutUI>("function_switch_tablayout")->GetCurSel();
  }
  std::string Shown(const char* name) {
    CControlUI* control = Control<CControlUI>(name);
    if (control == nullptr) return "missing";
    if (auto* combo = dynamic_cast<CComboUI*>(control)) return std::to_string(combo->GetCurSel());
    if (auto* option = dynamic_cast<COptionUI*>(control)) return option->IsSelected() ? "on" : "off";
    if (dynamic_cast<CContainerUI*>(control) != nullptr) return control->IsVisible() ? "shown" : "hidden";
    return control->GetText();
  }
  bool Enabled(const char* name) { return Control<CControlUI>(name)->IsEnabled(); }
  std::vector<uint8_t> KeyAt(int index) {
    return Firmware([&](emu::CKeyboardFirmware& f) {
      auto table = f.KeyTable();
      size_t p = static_cast<size_t>(emu::PositionOfIdentityRow(index));
      return std::vector<uint8_t>(table.begin() + 3 * p, table.begin() + 3 * p + 3);
    });
  }
  // A key at Tarn's window as the platform gives it (XKB code = kernel's + 8).
  void Key(bool press, int qtKey, uint16_t linuxKey) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier, linuxKey + 8u, 0, 0);
    QCoreApplication::sendEvent(m_window->windowHandle(), &event);
  }
  // What the hook queued has reached the panel.
  void Deliver() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Macro "n" of the user folder: A pressed and released.
  void AddMacro() {
    CMacroList list(m_userFolder);
    list.Load();
    ASSERT_FALSE(list.Add().empty());
    const MacroInfo& info = list.Macros().back();
    const std::vector<Json::Value> events = {MakeMacroEvent(kMacroKey, true, 0x04, 30),
                                             MakeMacroEvent(kMacroKey, false, 0x04, 40)};
    ASSERT_EQ(WriteMacroEventFile(m_userFolder + info.guid + kMacroFileExtension, info.guid, info.name, events), 0);
    m_page->RefreshPanels();
  }

  std::unique_ptr<CInputHookHost> m_hook;
  CKeySetPanel* m_panel = nullptr;
  std::vector<std::string> m_messages;
};

TEST_F(KeySetPanelTest, ControlsBuildTheCodeAndShowItsPage) {
  struct Case {
    const char* what;
    KeyFunction start;  // the key's function when clicked
    std::vector<Step> steps;
    KeyFunction stored;  // kDefault: the key's default
    int page;            // -1: the editing area hidden
    std::vector<Seen> seen;
  };
  const Case cases[] = {
      {"wheel down 3, delay 2, speed 5", kUnset,
       {ChooseFunction(3), Choose("keyset_mousewheel_combo", 1), Type("keyset_mousewheel_num_edit", "3"),
        Type("keyset_mousewheel_delay_edit", "2"), Type("keyset_mousewheel_speed_edit", "5")},
       {0x12, 0x25, 0xFD}, 3, {}},
      {"the wheel code shown again", {0x12, 0x25, 0xFD}, {}, {0x12, 0x25, 0xFD}, 3,
       {{"keyset_mousewheel_combo", "1"}, {"keyset_mousewheel_num_edit", "3"},
        {"keyset_mousewheel_delay_edit", "2"}, {"keyset_mousewheel_speed_edit", "5"}}},
      {"move right 3 takes its own count, not the fire page's", kUnset,
       {Type("keyset_mousefire_num_edit", "9"), ChooseFunction(2), Choose("keyset_mouseswing_combo", 1),
        Type("keyset_mouseswing_num_edit", "3"), Type("keyset_mouseswing_delay_edit", "2"),
        Type("keyset_mouseswing_speed_edit", "5")},
       {0x11, 0x25, 0x83}, 2, {{"keyset_mouseswing_combo", "1"}}},
      {"a delay of 20 is stored as 4", {0x11, 0x25, 0x83}, {Type("keyset_mouseswing_delay_edit", "20")},
       {0x11, 0x45, 0x83}, 2, {}},
      {"the default shows page 0", kDefault, {}, kDefault, 0, {}},
      {"apply on page 0 stores the default", kMediaPlay, {ChooseFunction(0), Press("key_butt_keysave")}, kDefault,
       0, {}},
      {"combined modifiers show as none and are lost on apply", {0x20, 0x03, 0x06}, {Press("key_butt_keysave")},
       kKeyC, 6, {{"key_ComBox_check_0", "on"}, {"key_ComBox_check_2", "off"}}},
      {"right Ctrl with a key is the office shortcut page", {0x20, 0x10, 0x06}, {}, {0x20, 0x10, 0x06}, 11,
       {{"keyset_combokey_combo", "4"}}},
      {"a DPI shift has no page", {0x16, 0, 0}, {}, {0x16, 0, 0}, -1, {}},
      {"the keyboard-key page starts empty and applies at once", {0x20, 0x02, 0x06}, {ChooseFunction(6)},
       {0x20, 0, 0}, 6,
       {{"keyset_keyboard_text_edit", ""}, {"key_ComBox_check_0", "off"}, {"key_ComBox_check_2", "off"}}},
      {"a modifier check box alone", kUnset, {ChooseFunction(6), {"selectchanged", "key_ComBox_check_3"}},
       {0x20, 0x04, 0}, 6, {{"key_ComBox_check_3", "on"}}},
      {"media play", kUnset, {ChooseFunction(7), Choose("keyset_media_combo", 1)}, kMediaPlay, 7, {}},
      {"system sleep", kUnset, {ChooseFunction(8), Choose("keyset_system_combo", 1)}, {0x40, 0x02, 0}, 8, {}},
      {"fire key", kUnset,
       {ChooseFunction(5), Type("keyset_mousefire_interval_edit", "300"), Type("keyset_mousefire_num_edit", "7")},
       {0x14, 44, 7}, 5, {}},
      {"run mode 4 repeats and shows the count", kUnset,
       {ChooseFunction(9), Choose("keyset_macro_combo", 0), Choose("keyset_macro_over_combo", 4),
        Type("keyset_macro_cycle_edit", "6")},
       {0x71, 0, 6}, 9, {{"keyset_macro_cycle_layout", "shown"}}},
      {"another run mode hides the count", {0x71, 0, 6}, {Choose("keyset_macro_over_combo", 2)}, {0x70, 0, 2}, 9,
       {{"keyset_macro_cycle_layout", "hidden"}, {"keyset_macro_combo", "0"}}},
      {"a macro number equal to the count names no macro", {0x70, 1, 0}, {}, {0x70, 1, 0}, 9,
       {{"keyset_macro_combo", "-1"}, {"keyset_macro_over_combo", "-1"}}},
      {"the macro page keeps the function while no macro is chosen", {0x70, 1, 0}, {Press("key_butt_keysave")},
       {0x70, 1, 0}, 9, {}},
  };
  AddMacro();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectKey(kKey, c.start);
    for (const Step& step : c.steps) Do(step);
    EXPECT_EQ(Stored(kKey), c.stored == kDefault ? Default(kKey) : c.stored);
    EXPECT_EQ(ShownPage(), c.page);
    for (const Seen& seen : c.seen) EXPECT_EQ(Shown(seen.name), seen.value) << seen.name;
  }
}

TEST_F(KeySetPanelTest, ATypedNumberBeyondItsFieldStopsAtTheLargestWhenTheEditIsLeft) {
  // The code keeps only as many bits as a field has; a typed 300 must not
  // become an interval of 44 behind the user's back.
  struct Case {
    const char* what;
    std::vector<Step> before;
    const char* edit;
    const char* typed;
    const char* shown;
    int (*field)(KeyFunction);
    int stored;
  };
  auto param1 = [](KeyFunction f) { return int{f.param1}; };
  auto param2 = [](KeyFunction f) { return int{f.param2}; };
  const Case cases[] = {
      {"fire interval", {ChooseFunction(5)}, "keyset_mousefire_interval_edit", "300", "255", param1, 255},
      {"fire interval in range", {ChooseFunction(5)}, "keyset_mousefire_interval_edit", "200", "200", param1, 200},
      {"fire count", {ChooseFunction(5)}, "keyset_mousefire_num_edit", "999", "255", param2, 255},
      {"move delay", {ChooseFunction(2), Choose("keyset_mouseswing_combo", 1)}, "keyset_mouseswing_delay_edit", "20",
       "15", [](KeyFunction f) { return f.param1 >> 4; }, 15},
      {"move count to the right", {ChooseFunction(2), Choose("keyset_mouseswing_combo", 1)},
       "keyset_mouseswing_num_edit", "200", "127", param2, 0x80 | 127},
      {"wheel speed", {ChooseFunction(3), Choose("keyset_mousewheel_combo", 0)}, "keyset_mousewheel_speed_edit",
       "99", "15", [](KeyFunction f) { return f.param1 & 0x0F; }, 15},
      {"macro repeat count",
       {ChooseFunction(9), Choose("keyset_macro_combo", 0), Choose("keyset_macro_over_combo", 4)},
       "keyset_macro_cycle_edit", "300", "255", param2, 255},
  };
  AddMacro();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectKey(kKey);
    for (const Step& step : c.before) Do(step);
    auto* edit = Control<CEditUI>(c.edit);
    ASSERT_NE(edit, nullptr);
    edit->SetText(c.typed);
    // The edit loses the focus as the toolkit tells it, then the page hears
    // of it as the main window routes it.
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &left);
    Notify("killfocus", c.edit);
    EXPECT_EQ(edit->GetText(), c.shown);
    EXPECT_EQ(c.field(Stored(kKey)), c.stored);
  }
}

TEST_F(KeySetPanelTest, TheMacroPageSaysWhenThereIsNoMacroToChoose) {
  auto hintShown = [this] { return Control<CControlUI>("keyset_macro_none_hint")->IsVisible(); };
  SelectKey(kKey);
  Do(ChooseFunction(kPageMacro));
  EXPECT_TRUE(hintShown());
  AddMacro();
  SelectKey(kKey);
  Do(ChooseFunction(kPageMacro));
  EXPECT_FALSE(hintShown());
  EXPECT_EQ(Control<CComboUI>("keyset_macro_combo")->GetCount(), 1);
}

TEST_F(KeySetPanelTest, AProfileResetHidesTheKeySettingsUntilAKeyIsChosenAgain) {
  SelectKey(kKey);
  ASSERT_NE(ShownPage(), -1);
  Notify("click", "device_reset_btn");
  EXPECT_EQ(m_messages, std::vector<std::string>{"message_text_22"});
  EXPECT_EQ(ShownPage(), -1);
  // The reset profile arrives and is shown; the panel stays hidden.
  ASSERT_TRUE(test::WaitFor([this] { return !Device().IsBusy(); }));
  test::Pump(20);
  EXPECT_EQ(ShownPage(), -1);
  SelectKey(kKey);
  EXPECT_NE(ShownPage(), -1);
}

TEST_F(KeySetPanelTest, KeyboardOffersNoDpiOrRecoilItems) {
  EXPECT_EQ(FunctionItem(kPageDpi), -1);
  EXPECT_EQ(FunctionItem(kPageRecoil), -1);
  for (int page : {0, 1, 2, 3, 5, 6, 7, 8, 9, 11}) EXPECT_GE(FunctionItem(page), 0) << page;
  // Hidden until a key is clicked.
  EXPECT_EQ(ShownPage(), -1);
}

TEST_F(KeySetPanelTest, DefaultAndCancelShowWithoutApplyingAndMoveThePendingMark) {
  SelectKey(kKey, kMediaPlay);
  EXPECT_FALSE(m_panel->IsKeyChangePending());
  Notify("click", "key_butt_keydefalut");
  EXPECT_EQ(ShownPage(), 0);
  EXPECT_EQ(Stored(kKey), kMediaPlay);  // nothing applied yet
  EXPECT_TRUE(m_panel->IsKeyChangePending());
  EXPECT_TRUE(Enabled("key_butt_prosave"));
  Notify("click", "key_butt_keycancel");
  EXPECT_EQ(ShownPage(), 7);
  EXPECT_EQ(Shown("keyset_media_combo"), "1");
  EXPECT_FALSE(m_panel->IsKeyChangePending());
  EXPECT_FALSE(Enabled("key_butt_prosave"));
}

TEST_F(KeySetPanelTest, CaptureTakesPressesOnlyWhileTheKeyFieldHasTheFocus) {
  SelectKey(kKey);
  Do(ChooseFunction(kPageKeyboardKey));
  Notify("setfocus", "keyset_keyboard_text_edit");
  ASSERT_TRUE(m_panel->IsCapturing());
  struct Case {
    const char* what;
    std::vector<std::pair<bool, std::pair<int, uint16_t>>> keys;  // press?, (Qt key, kernel key)
    KeyFunction stored;
    int check;
    const char* keyText;  // the language text of the captured key
  };
  const Case cases[] = {
      {"Shift+C typed as usual", {{true, {Qt::Key_Shift, KEY_LEFTSHIFT}}, {true, {Qt::Key_C, KEY_C}},
                                  {false, {Qt::Key_C, KEY_C}}, {false, {Qt::Key_Shift, KEY_LEFTSHIFT}}},
       kShiftC, 2, "C"},
      {"right Ctrl alone", {{true, {Qt::Key_Control, KEY_RIGHTCTRL}}, {false, {Qt::Key_Control, KEY_RIGHTCTRL}}},
       {0x20, 0x01, 0x00}, 1, ""},
      {"a key with the check box kept", {{true, {Qt::Key_C, KEY_C}}, {false, {Qt::Key_C, KEY_C}}},
       {0x20, 0x01, 0x06}, 1, "C"},
      {"a key the table does not know changes nothing", {{true, {Qt::Key_F13, KEY_F13}}}, {0x20, 0x01, 0x06}, 1,
       "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [press, key] : c.keys) Key(press, key.first, key.second);
    Deliver();
    EXPECT_EQ(Stored(kKey), c.stored);
    EXPECT_EQ(m_panel->GetModifierCheck(), c.check);
    EXPECT_EQ(Shown("keyset_keyboard_text_edit"), c.keyText);
    EXPECT_TRUE(m_panel->IsKeyChangePending());
  }
  // The capture ends when the field loses the focus, and when the user
  // clicks elsewhere (a keyboard grab leaves the window inactive, with no
  // focus changes); keys are no longer taken then.
  const std::function<void()> leaves[] = {
      [&] { Notify("killfocus", "keyset_keyboard_text_edit"); },
      [&] { QTest::mouseClick(Control<CControlUI>("keyset_layout")->GetWidget(), Qt::LeftButton); },
      // A press on another program, as an X capture reports it.
      [&] { m_hook->Hook().EndHooks(CaptureEnd::Deactivated); },
  };
  for (const auto& leave : leaves) {
    Notify("setfocus", "keyset_keyboard_text_edit");
    ASSERT_TRUE(m_panel->IsCapturing());
    leave();
    EXPECT_FALSE(m_panel->IsCapturing());
    EXPECT_FALSE(m_hook->Hook().IsInstalled());
    Key(true, Qt::Key_A, KEY_A);
    Deliver();
    EXPECT_EQ(Stored(kKey), (KeyFunction{0x20, 0x01, 0x06}));
  }
}

TEST_F(KeySetPanelTest, SaveWritesMacrosThenKeysIntoTheKeyboard) {
  AddMacro();
  SelectKey(1);
  Do(ChooseFunction(kPageMedia));
  Do(Choose("keyset_media_combo", 1));
  SelectKey(2);
  Do(ChooseFunction(kPageKeyboardKey));
  Notify("setfocus", "keyset_keyboard_text_edit");
  Key(true, Qt::Key_Shift, KEY_LEFTSHIFT);
  Key(true, Qt::Key_C, KEY_C);
  Key(false, Qt::Key_C, KEY_C);
  Key(false, Qt::Key_Shift, KEY_LEFTSHIFT);
  Deliver();
  Notify("killfocus", "keyset_keyboard_text_edit");
  SelectKey(kKey);
  Do(ChooseFunction(kPageMacro));
  Do(Choose("keyset_macro_combo", 0));
  Do(Choose("keyset_macro_over_combo", 0));
  // Applied in memory only: the keyboard still has its own functions.
  EXPECT_NE(KeyAt(1), (std::vector<uint8_t>{0x30, 0xCD, 0x00}));
  ASSERT_TRUE(m_panel->IsKeyChangePending());

  Notify("click", "key_butt_prosave");
  EXPECT_FALSE(Enabled("key_butt_prosave"));  // no second save while one runs
  ASSERT_TRUE(test::WaitFor([&] { return !m_panel->IsSaving(); }));
  EXPECT_TRUE(m_messages.empty()) << m_messages.front();
  EXPECT_EQ(KeyAt(1), (std::vector<uint8_t>{0x30, 0xCD, 0x00}));
  EXPECT_EQ(KeyAt(2), (std::vector<uint8_t>{0x20, 0x02, 0x06}));
  EXPECT_EQ(KeyAt(kKey), (std::vector<uint8_t>{0x70, 0x00, 0x00}));
  std::vector<emu::FirmwareMacro> macros;
  ASSERT_TRUE(Firmware([&](emu::CKeyboardFirmware& f) { return f.DecodeMacroImage(macros); }));
  ASSERT_EQ(macros.size(), 1u);
  ASSERT_EQ(macros[0].size(), 2u);
  EXPECT_EQ(macros[0][0].button, 0x04);
  EXPECT_NE(macros[0][0].type & 0x80, 0);
  EXPECT_EQ(macros[0][1].type & 0x80, 0);
  // The macros went before the keys that name them.
  const std::vector<uint8_t> commands = Commands();
  const auto macro = std::find(commands.begin(), commands.end(), 0x15);
  const auto keys = std::find(commands.begin(), commands.end(), 0x09);
  EXPECT_TRUE(macro < keys) << ::testing::PrintToString(commands);
  // The profile file holds the keys; nothing is pending.
  CKeyboardProfiledata stored;
  stored.SetProfilePath(Device().GetProfilePath());
  stored.SetDefaultProfilePath(Device().Profile().GetDefaultProfilePath());
  stored.Load();
  EXPECT_EQ(FunctionOf(stored.GetKeyList().at(2).current), kShiftC);
  EXPECT_FALSE(m_panel->IsKeyChangePending());
  EXPECT_FALSE(Enabled("key_butt_prosave"));
}

TEST_F(KeySetPanelTest, AFailedSaveSaysWhyAndLeavesTheButtonsEnabled) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    std::string message;
    bool inProfileFile;  // the change was saved all the same
  };
  const Case cases[] = {
      {"the macros exceed the macro memory",
       [&] { m_keyboard.WithFirmware([](emu::CKeyboardFirmware& f) { f.SetMacroMemoryUnits(0); }); },
       "message_text_16", false},
      {"the keyboard is gone", [&] { m_keyboard.Unplug(emu::KeyboardLink::Cable); }, "message_text_7", true},
  };
  AddMacro();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> before = KeyAt(kKey);
    SelectKey(kKey);
    Do(ChooseFunction(kPageMacro));
    Do(Choose("keyset_macro_combo", 0));
    Do(Choose("keyset_macro_over_combo", 1));
    c.fault();
    m_messages.clear();
    Notify("click", "key_butt_prosave");
    ASSERT_TRUE(test::WaitFor([&] { return !m_panel->IsSaving(); }));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind(c.message, 0), 0u) << m_messages[0];
    EXPECT_EQ(Stored(kKey), (KeyFunction{0x70, 0, 1}));  // kept in memory, to be saved again
    EXPECT_EQ(InProfileFile(kKey) == (KeyFunction{0x70, 0, 1}), c.inProfileFile);
    EXPECT_TRUE(m_panel->IsKeyChangePending());
    for (const char* button : {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"})
      EXPECT_TRUE(Enabled(button)) << button;
    if (c.message == "message_text_7") continue;  // a gone keyboard is not read
    EXPECT_EQ(KeyAt(kKey), before);
  }
}

}  // namespace
}  // namespace tarn
