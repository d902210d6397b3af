#pragma once
// For benches of the keyboard page: the page of the shipped layout, with its
// device object and panels, in a window of the bench, connected to a virtual
// keyboard on the cable. The window is created here and shown by the bench
// if it wants painting.
#include <cstdio>
#include <memory>
#include <string>

#include "app/pages/device_classes.h"
#include "app/keyboard_page/keyboard_page_ui.h"
#include "device/hid_path.h"
#include "ui/dialog_builder.h"
#include "ui/window.h"

namespace tarn::bench {

constexpr const char* kKeyboardPageLayout = "XML\\DeviceXml\\keyboarddevice.xml";

// Null, with the reason on stderr, when the page cannot be built or the
// keyboard at `node` cannot be reached. The light thread is stopped so that
// it does not weigh on the figures.
inline CKeyboardPageUI* OpenKeyboardPage(CWindowUI& window, const std::string& node) {
  window.Create(nullptr, "bench");
  auto* root = new CVerticalLayoutUI();
  window.SetRoot(root);
  CDialogBuilder builder;
  auto* page = dynamic_cast<CKeyboardPageUI*>(builder.Create(kKeyboardPageLayout, &window, &window, root));
  if (page == nullptr) {
    std::fprintf(stderr, "keyboard page not built: %s\n", builder.LastError().c_str());
    return nullptr;
  }
  page->SetDevice(std::make_unique<keyboard::CVantorKeyboardDevice>());
  page->Keyboard()->m_strLayoutFile = kKeyboardPageLayout;
  FindDeviceClassOfKind(DeviceKind::Keyboard)->addPanels(*page);
  page->InitPage();
  keyboard::CVantorKeyboardDevice& device = *page->Keyboard();
  if (!device.OpenCommandLink(false, MakeHidInterfacePath(0x320F, 0x5055, 1, 4, node))) {
    std::fprintf(stderr, "virtual keyboard not reachable\n");
    return nullptr;
  }
  device.OnDeviceConnected();
  device.StopLightThread();
  return page;
}

}  // namespace tarn::bench
