// The selector entries and power elements, driven by control names.
#include <gtest/gtest.h>

#include "pages_test_support.h"
#include "ui/basic_controls.h"
#include "ui/input_controls.h"

namespace tarn {
namespace {

using test::PagesWindow;

// SetUp builds the four pages, then sends the found message for known rows 8 and 10. All four
// pages must exist before any test runs.
struct SelectorFixture : ::testing::Test {
  PagesWindow w;
  void SetUp() override {
    w.pages->BuildInitialPages();
    // The mouse pad and headset pages come with their first interface; one
    // that cannot be opened still builds its page.
    w.pages->HandleMessage(kMsgDeviceFound, 8, 0);
    w.pages->HandleMessage(kMsgDeviceFound, 10, 0);
    ASSERT_EQ(w.pages->PageCount(), 4);
  }
  CDeviceOptionUI* Entry(int i) { return w.pages->Entry(i); }
  // Returns the first of the four entries that is both shown and selected, or -1 when none is.
  int SelectedShown() {
    for (int i = 0; i < 4; ++i)
      if (Entry(i)->IsShown() && Entry(i)->IsSelected()) return i;
    return -1;
  }
  // Sends a click for the named control straight to the pages and requires them to handle it.
  void Click(const char* name) {
    TNotifyUI msg{"click", w.Find(name)};
    EXPECT_TRUE(w.pages->HandleNotify(msg));
  }
};

// Entries follow the order mouse, keyboard, pad, headset, with types 2, 1, 3 and 7. Each one
// starts hidden and is bound to the same index in both tab layouts. With nothing shown, the
// no-device panel is up and there is no current device.
TEST_F(SelectorFixture, PagesAreBuiltInOrderWithHiddenEntries) {
  const char* folders[] = {"mouse", "keyboard", "MousePad", "HD"};
  const int types[] = {2, 1, 3, 7};
  for (int i = 0; i < 4; ++i) {
    CDeviceOptionUI* entry = Entry(i);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->IsShown()) << i;
    EXPECT_EQ(entry->GetBoundPageName(), "device_switch");
    EXPECT_EQ(entry->GetBoundPageIndex(), i);
    EXPECT_EQ(entry->GetPowerTarget(), "device_power_switch");
    EXPECT_EQ(entry->GetPowerPage(), i);
    EXPECT_EQ(entry->GetDeviceType(), types[i]);
    EXPECT_EQ(entry->NameLabel()->GetText(), folders[i]);
    EXPECT_EQ(entry->SelectOption()->GetGroup(), "tab_header_device");
    EXPECT_EQ(entry->GetDevice()->m_strFolder, folders[i]);
    EXPECT_EQ(entry->GetDevice()->m_nKind, i);
  }
  EXPECT_EQ(Entry(1)->GetDevice()->m_nCategory, 1);
  EXPECT_EQ(Entry(1)->GetDevice()->KeyCount(), 170);
  EXPECT_EQ(Entry(2)->GetDevice()->m_bSyncEnabled, false);
  EXPECT_EQ(Entry(3)->GetDevice()->GetDeviceIndex(), 3);
  EXPECT_TRUE(w.NoDeviceShown());
  EXPECT_EQ(w.pages->CurrentDevice(), nullptr);
}

TEST_F(SelectorFixture, PreviousAndNextStopAtTheEndsAndSkipHiddenEntries) {
  // The third argument selects the entry: showing entry 3 with true leaves it selected and puts
  // the device tab on 3.
  w.pages->ShowEntry(0, true, false);
  w.pages->ShowEntry(1, true, false);
  w.pages->ShowEntry(3, true, true);  // entry 2 stays hidden
  EXPECT_EQ(SelectedShown(), 3);
  EXPECT_EQ(w.Tab("device_switch")->GetCurSel(), 3);
  // Next on the last shown entry keeps the selection where it is.
  Click("device_select_next");
  EXPECT_EQ(SelectedShown(), 3) << "next on the last shown entry";
  Click("device_select_prev");
  // Prev skips the hidden entry 2. The device tab, the power tab and the current device all move
  // with the selection.
  EXPECT_EQ(SelectedShown(), 1) << "the hidden entry 2 is skipped";
  EXPECT_EQ(w.Tab("device_switch")->GetCurSel(), 1);
  EXPECT_EQ(w.Tab("device_power_switch")->GetCurSel(), 1);
  EXPECT_EQ(w.pages->CurrentDevice(), Entry(1)->GetDevice());
  Click("device_select_prev");
  EXPECT_EQ(SelectedShown(), 0);
  Click("device_select_prev");
  EXPECT_EQ(SelectedShown(), 0) << "prev on the first shown entry";
  Click("device_select_next");
  EXPECT_EQ(SelectedShown(), 1);
}

TEST_F(SelectorFixture, LosingTheSelectedEntrySelectsAnotherAndTheLastShowsNoDevice) {
  int lostCalls = 0;
  w.pages->SetBeforeCurrentLostCallback([&] { ++lostCalls; });
  w.pages->ShowEntry(1, true, true);
  w.pages->ShowEntry(2, true, false);
  EXPECT_FALSE(w.NoDeviceShown());
  // Hiding the selected entry runs the before-lost callback once and moves the selection to the
  // other shown entry, 2.
  w.pages->HideLostEntry(1);
  EXPECT_EQ(lostCalls, 1);
  EXPECT_EQ(SelectedShown(), 2);
  EXPECT_EQ(w.Tab("device_switch")->GetCurSel(), 2);
  // A link state of 0 for the only shown entry counts as a second loss. With nothing left, both
  // tabs go back to 0 and the no-device panel shows.
  w.pages->HandleMessage(kMsgLinkState, 2, 0);  // the pad's link stopped answering
  EXPECT_EQ(lostCalls, 2);
  EXPECT_TRUE(w.NoDeviceShown());
  EXPECT_EQ(w.Tab("device_switch")->GetCurSel(), 0);
  EXPECT_EQ(w.Tab("device_power_switch")->GetCurSel(), 0);
  // It answers again: shown, and selected since nothing else is shown.
  w.pages->HandleMessage(kMsgLinkState, 2, 1);
  EXPECT_EQ(SelectedShown(), 2);
  // A second entry coming back is shown but leaves the selection on the entry already selected.
  w.pages->HandleMessage(kMsgLinkState, 3, 1);
  EXPECT_TRUE(Entry(3)->IsShown());
  EXPECT_EQ(SelectedShown(), 2) << "a second device does not take the selection";
}

// Whatever takes the device away, its page's panels hear of it: a recording
// or a key capture must not go on holding the desktop's keyboard.
TEST_F(SelectorFixture, EveryWayOfLosingADeviceTellsItsPanels) {
  // Counts OnDeviceLost calls in the test's own counter; it adds no routes.
  struct LossProbe : IPagePanel {
    explicit LossProbe(int& count) : lost(count) {}
    void AddRoutes(CNotifyRouter&) override {}
    void OnDeviceLost() override { ++lost; }
    int& lost;
  };
  int lost = 0;
  w.pages->Page(1)->AddPanel(std::make_unique<LossProbe>(lost));
  w.pages->ShowEntry(1, true, true);
  // A link state of 0 is one way to lose the device; the link comes back before HideLostEntry
  // gives the second.
  w.pages->HandleMessage(kMsgLinkState, 1, 0);  // its receiver stopped answering
  EXPECT_EQ(lost, 1);
  w.pages->HandleMessage(kMsgLinkState, 1, 1);
  w.pages->HideLostEntry(1);  // its last link went, or a link switch failed
  EXPECT_EQ(lost, 2);
}

TEST_F(SelectorFixture, SynchroNeedsTwoEntriesAndSyncLightNeedsTwoDevices) {
  std::vector<bool> possible;
  w.pages->SetSyncPossibleCallback([&](bool on) { possible.push_back(on); });
  // Showing a second entry is expected to report sync as possible.
  w.pages->ShowEntry(0, true, true);
  w.pages->ShowEntry(1, true, false);
  EXPECT_EQ(possible.back(), true);
  Entry(0)->SetSynchroSelected(true);
  Entry(1)->SetSynchroSelected(true);
  EXPECT_EQ(Entry(0)->SelectOption()->GetAttribute("normalimage"), "common/device_ico/ms_device_synchro_normal.png");
  // Reshowing entry 0 while two entries are synchro keeps its synchro mark.
  w.pages->ShowEntry(0, true, true);
  EXPECT_TRUE(Entry(0)->IsSynchroSelected()) << "two synchro entries stay";
  Entry(1)->SetSynchroSelected(false);
  EXPECT_TRUE(Entry(0)->IsSynchroSelected());
  // With entry 1 no longer synchro, reshowing entry 0 clears its lone mark and its image returns
  // to the plain one.
  w.pages->ShowEntry(0, true, true);
  EXPECT_FALSE(Entry(0)->IsSynchroSelected()) << "synchro on one entry is cleared";
  EXPECT_EQ(Entry(0)->SelectOption()->GetAttribute("normalimage"), "common/device_ico/ms_device_normal.png");

  // Every device's sync light is set first, so the check after the hide shows that losing the
  // second entry reports sync as impossible and resets the light on every device.
  for (CVantorUSBDevice* d : w.pages->Devices()) d->m_cmdChannel.m_bSyncLight = 1;
  w.pages->HideLostEntry(1);
  EXPECT_EQ(possible.back(), false);
  for (CVantorUSBDevice* d : w.pages->Devices()) EXPECT_EQ(d->m_cmdChannel.m_bSyncLight, 0);
}

TEST(DeviceOptionImages, ByTypeAndRole) {
  struct Case {
    int type, role;
    const char* stem;
  };
  // Type 3 splits by role: role 1 gives soft_mp_device and role 0 hard_mp_device. Types 4 and 7
  // share hd_device, and types 9 and 0 fall back to unknow_device.
  const Case cases[] = {{1, 0, "kb_device"},      {2, 0, "ms_device"},     {3, 1, "soft_mp_device"},
                        {3, 0, "hard_mp_device"}, {4, 0, "hd_device"},     {7, 0, "hd_device"},
                        {5, 0, "hub_device"},     {9, 0, "unknow_device"}, {0, 0, "unknow_device"}};
  test::App();
  for (const Case& c : cases) {
    DeviceOptionImages images = DeviceOptionImagesFor(c.type, c.role);
    const std::string base = std::string("common/device_ico/") + c.stem;
    EXPECT_EQ(images.normal, base + "_normal.png") << c.type << "/" << c.role;
    EXPECT_EQ(images.selected, base + "_selected.png");
    EXPECT_EQ(images.synchroNormal, base + "_synchro_normal.png");
    EXPECT_EQ(images.synchroSelected, base + "_synchro_selected.png");
    EXPECT_EQ(images.tooltip, std::string(c.stem) + "_name_text");
  }
  // An entry from its layout applies them; a pad of an unknown role changes nothing.
  CDeviceOptionUI* entry = dynamic_cast<CDeviceOptionUI*>(
      CDialogBuilder().Create("XML\\CustomControlXML\\DeviceOption.xml", nullptr));
  ASSERT_NE(entry, nullptr);
  // An entry freshly built from its layout starts with the unknown-device images.
  EXPECT_EQ(entry->Images().normal, "common/device_ico/unknow_device_normal.png");
  entry->SetDeviceType(1, 0);
  EXPECT_EQ(entry->SelectOption()->GetAttribute("selectedimage"), "common/device_ico/kb_device_selected.png");
  // The disabled image is the type's normal image.
  EXPECT_EQ(entry->SelectOption()->GetAttribute("disabledimage"), "common/device_ico/kb_device_normal.png");
  EXPECT_EQ(entry->SelectOption()->GetToolTip(), "kb_device_name_text");
  // A pad with role 2 has no image set, so the entry keeps type 1 and the keyboard images.
  entry->SetDeviceType(3, 2);
  EXPECT_EQ(entry->GetDeviceType(), 1);
  EXPECT_EQ(entry->SelectOption()->GetAttribute("normalimage"), "common/device_ico/kb_device_normal.png");
  delete entry->GetWidget();
}

TEST(MpDevicePower, StatusBlocks) {
  test::App();
  CResourceManager::Instance().SetResourcePath(std::string(TARN_SOURCE_DIR) + "/skin");
  struct Case {
    int type;
    std::vector<uint8_t> block;
    const char* text;
    int progress;
    bool barShown;
    const char* statusImage;
    int logo;  // 1 shown, 0 hidden, -1 untouched
    const char* phone;
  };
  // Byte 0 is the level, shown clamped to 100%, with the bar holding 100 minus the shown level: 80
  // gives 20, and 250 gives 100% and 0. Byte 1 picks powered, powering or power.png. For types 1
  // and 2, byte 3 shows the wireless logo. Type 2 hides the bar and uses the wuxian_powering image
  // when byte 1 is 1. For type 3, byte 5 picks the phone image: 1, 2 and 3 are named, anything
  // else is no_device. An empty block reads as 0%.
  const Case cases[] = {
      {1, {80, 0, 0, 0}, "80%", 20, true, "file='power/powered.png'", 0, nullptr},
      {1, {80, 0, 0, 1}, "80%", 20, true, "file='power/powered.png'", 1, nullptr},
      {1, {55, 1, 0, 0}, "55%", 45, true, "file='power/powering.png'", 0, nullptr},
      {2, {55, 1, 0, 1}, "55%", 45, false, "file='power/wuxian_powering.png'", 1, nullptr},
      {1, {100, 2, 0, 1}, "100%", 0, true, "file='power/power.png'", 1, nullptr},
      {1, {250, 0, 0, 0}, "100%", 0, true, "file='power/powered.png'", 0, nullptr},
      {1, {}, "0%", 100, true, "file='power/powered.png'", 0, nullptr},
      {3, {10, 0, 0, 1, 0, 1}, "10%", 90, true, "file='power/powered.png'", -1, "Phone_type_iphone"},
      {3, {10, 0, 0, 0, 0, 2}, "10%", 90, true, "file='power/powered.png'", -1, "Phone_type_samsung"},
      {3, {10, 0, 0, 0, 0, 3}, "10%", 90, true, "file='power/powered.png'", -1, "Phone_type_other"},
      {3, {10, 0, 0, 0, 0, 9}, "10%", 90, true, "file='power/powered.png'", -1, "Phone_type_no_device"},
  };
  for (const Case& c : cases) {
    auto* power = dynamic_cast<CMpDevicePowerUI*>(
        CDialogBuilder().Create("XML\\CustomControlXML\\MpDevicePower.xml", nullptr));
    ASSERT_NE(power, nullptr);
    power->SetKind(c.type, 0);
    power->SetPowerStatus(c.block.data(), c.block.size());
    auto* bar = dynamic_cast<CProgressUI*>(power->FindSubControl("device_Power_progress"));
    EXPECT_EQ(power->FindSubControl("device_power_value")->GetText(), c.text) << c.text;
    EXPECT_EQ(bar->GetValue(), c.progress) << c.text;
    EXPECT_EQ(!bar->GetWidget()->isHidden(), c.barShown) << c.text;
    EXPECT_EQ(power->FindSubControl("device_power_status")->GetBkImage(), c.statusImage) << c.text;
    CControlUI* logo = power->FindSubControl("device_wuxian_logo");
    if (c.logo >= 0) {
      EXPECT_EQ(!logo->GetWidget()->isHidden(), c.logo == 1) << c.text;
    } else {
      EXPECT_TRUE(logo->GetWidget()->isHidden()) << "pads leave the logo alone";
    }
    CControlUI* phone = power->FindSubControl("device_phone_type");
    if (c.phone) {
      EXPECT_EQ(phone->GetToolTip(), c.phone);
      EXPECT_EQ(phone->GetBkImage(), std::string("file='power/") + c.phone + ".png'");
    } else {
      EXPECT_TRUE(phone->GetBkImage().empty());
    }
    // Hiding the power hides the whole power layout.
    power->ShowPower(false);
    EXPECT_TRUE(power->FindSubControl("device_power_Layout")->GetWidget()->isHidden());
    delete power->GetWidget();
  }

  // The bar holds the used part, yet reads as a battery: the charge is the
  // bright part, from the left; at 8 % the bar is mostly dark.
  auto* power =
      dynamic_cast<CMpDevicePowerUI*>(CDialogBuilder().Create("XML\\CustomControlXML\\MpDevicePower.xml", nullptr));
  ASSERT_NE(power, nullptr);
  power->SetKind(0, 0);
  for (int level : {8, 100}) {
    const std::array<uint8_t, 6> block = {static_cast<uint8_t>(level), 2, 0, 0, 0, 0};
    power->SetPowerStatus(block.data(), block.size());
    QWidget* bar = power->FindSubControl("device_Power_progress")->GetWidget();
    // The bar is 100 pixels wide, so a sample at a given percent of its width lands on that pixel
    // column at mid-height.
    bar->resize(100, 12);
    const QImage shown = bar->grab().toImage();
    auto lightness = [&](int percent) { return shown.pixelColor(shown.width() * percent / 100, shown.height() / 2).lightness(); };
    EXPECT_GT(lightness(3), 150) << level << "%: the charge starts at the left";
    // At level 8 the bar holds 92, yet the drawn charge is expected bright at the left and dark at
    // 60%.
    if (level == 8) EXPECT_LT(lightness(60), 100) << "the used part is dark";
    else EXPECT_GT(lightness(60), 150) << "a full battery is bright throughout";
  }
  delete power->GetWidget();
}

}  // namespace
}  // namespace tarn
