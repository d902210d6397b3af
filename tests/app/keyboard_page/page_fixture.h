#pragma once
// The keyboard page as the program builds it (the shipped layout, the real
// device object), in a window that hands its notifications to the page the
// way the main window routes them; the virtual keyboard on the cable.
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/device_classes.h"
#include "app/pages/device_classes.h"
#include "app/panels/device_profile_ui.h"
#include "app/panels/keyboard_settings_panel.h"
#include "app/panels/profile_bar_panel.h"
#include "app/keyboard_page/keyboard_page_ui.h"
#include "device/hid_path.h"
#include "emulator/virtual_keyboard.h"
#include "platform/settings_file.h"
#include "profile/data_folders.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls/own_controls.h"
#include "ui/dialog_builder.h"
#include "ui/ui_string.h"

namespace tarn::test {

class CPageWindow : public CWindowUI {
 public:
  std::string GetSkinFile() const override { return m_layout; }
  void Notify(TNotifyUI& msg) override {
    log.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : ""));
    if (page != nullptr) page->HandleNotify(msg);
  }
  // Items of the pop-up menus the page's panels open, as the main window
  // forwards them.
  void OnMenuCommand(const std::string& item) override {
    menuItems.push_back(item);
    if (page != nullptr) page->HandleMenuCommand(item);
  }
  CControlUI* CreateControl(const std::string& type) override {
    // The keyboard's layout may be hosted by the base page class instead.
    if (plainPage && EqualsNoCase(type, "KeyboardDevice")) return new CDevicePageUI();
    if (EqualsNoCase(type, "DeviceProfileUI"))
      return CDialogBuilder().Create("XML\\CustomControlXML\\DeviceProfile.xml", this, this, nullptr);
    if (EqualsNoCase(type, "LightSetControlUI"))
      return CDialogBuilder().Create("XML\\CustomControlXML\\LightControl.xml", this, this, nullptr);
    return nullptr;
  }
  std::string m_layout;
  CDevicePageUI* page = nullptr;
  bool plainPage = false;
  std::vector<std::string> log;
  std::vector<std::string> menuItems;
};

class KeyboardPageFixture : public ::testing::Test {
 public:
  void SetUp() override {
    App();
    RegisterOwnControls();
    RegisterDeviceClasses();
    CResourceManager::Instance().SetResourcePath(std::string(TARN_SOURCE_DIR) + "/skin/");
    CResourceManager::Instance().FreeImageCache();
    // Every test starts with an empty user folder (profiles, macros, list).
    std::filesystem::remove_all(GetDeviceUserFolder("keyboard"));
    m_userFolder = GetDeviceUserFolder("keyboard");
  }
  void TearDown() override {
    if (m_window) {
      m_window->page = nullptr;
      m_window.reset();
    }
  }
  // Builds a page from a layout file of the skin (or of a scratch skin).
  void BuildPage(const std::string& layout = "XML\\DeviceXml\\keyboarddevice.xml") {
    auto device = std::make_unique<keyboard::CVantorKeyboardDevice>();
    device->m_strLayoutFile = layout;
    BuildHostPage(layout, std::move(device), false);
    m_page = dynamic_cast<CKeyboardPageUI*>(m_host);
    ASSERT_NE(m_page, nullptr);
  }
  // The layout hosted by the base page class (plain) or by its own, with the
  // keyboard's panels, on any device.
  void BuildHostPage(const std::string& layout, std::unique_ptr<CVantorUSBDevice> device, bool plain) {
    m_window = std::make_unique<CPageWindow>();
    m_window->plainPage = plain;
    m_window->m_layout = UseLayout("kb_page_window", R"(<Window size="800,600"><VerticalLayout name="root"/></Window>)");
    m_window->Create(nullptr, "keyboard");
    CResourceManager::Instance().SetResourcePath(m_skin.empty() ? std::string(TARN_SOURCE_DIR) + "/skin/" : m_skin);
    auto* root = dynamic_cast<CContainerUI*>(m_window->FindControl("root"));
    ASSERT_NE(root, nullptr);
    CDialogBuilder builder;
    CControlUI* built = builder.Create(layout, m_window.get(), m_window.get(), root);
    ASSERT_NE(built, nullptr) << builder.LastError();
    m_host = dynamic_cast<CDevicePageUI*>(built);
    ASSERT_NE(m_host, nullptr) << built->GetClass();
    m_host->SetDevice(std::move(device));
    FindDeviceClassOfKind(DeviceKind::Keyboard)->addPanels(*m_host);
    m_host->InitPage();
    m_window->page = m_host;
    m_window->resize(800, 600);
    m_window->show();
    Pump();
  }
  keyboard::CVantorKeyboardDevice& Device() { return *m_page->Keyboard(); }
  CKeyboardSettingsPanel& Settings() { return *m_page->Settings(); }
  CProfileBarPanel& BarPanel() { return *m_page->ProfileBarPanel(); }
  void Plug() {
    m_node = m_keyboard.Plug(m_bus, emu::KeyboardLink::Cable, "cable");
    ASSERT_TRUE(Device().OpenCommandLink(false, MakeHidInterfacePath(0x320F, 0x5055, 1, 4, m_node)));
    Device().OnDeviceConnected();
    Device().StopLightThread();
  }
  // Everything posted to the device's worker has completed.
  void Settle() {
    if (m_host != nullptr && m_host->GetDevice() != nullptr) {
      EXPECT_TRUE(WaitFor([this] { return !m_host->GetDevice()->IsBusy(); }));
    }
  }
  // The firmware model as the device left it once its posted work was done.
  template <typename F>
  auto Firmware(F use) {
    Settle();
    decltype(use(std::declval<emu::CKeyboardFirmware&>())) result{};
    m_keyboard.WithFirmware([&](emu::CKeyboardFirmware& f) { result = use(f); });
    return result;
  }
  std::vector<uint8_t> Commands() {
    return Firmware([](emu::CKeyboardFirmware& f) {
      std::vector<uint8_t> commands;
      for (const auto& entry : f.CommandLog())
        if (commands.empty() || commands.back() != entry.command) commands.push_back(entry.command);
      return commands;
    });
  }
  void ClearLog() {
    m_keyboard.WithFirmware([](emu::CKeyboardFirmware& f) { f.ClearCommandLog(); });
  }
  template <class T>
  T* Control(const std::string& name) {
    return dynamic_cast<T*>(m_page->FindSubControl(name));
  }
  void Click(const std::string& name) {
    CControlUI* control = m_page->FindSubControl(name);
    ASSERT_NE(control, nullptr) << name;
    QWidget* widget = control->GetWidget();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    Settle();
  }

  std::string m_skin;
  std::string m_userFolder;
  std::string m_node;
  emu::CVirtualBus m_bus;
  emu::CVirtualKeyboard m_keyboard;
  std::unique_ptr<CPageWindow> m_window;
  CDevicePageUI* m_host = nullptr;
  CKeyboardPageUI* m_page = nullptr;
};

}  // namespace tarn::test
