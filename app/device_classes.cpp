/*
 * Describes the program's device classes to the page registry and registers the controls their
 * pages and panels use. ProgramDeviceClasses builds one row per device kind, in page order. Only
 * the keyboard row carries factories for its page, its device object and its panels; the other
 * rows pass null for all three. RegisterDeviceClasses hands the rows to SetDeviceClasses before it
 * registers the page and panel control classes.
 */
#include "app/device_classes.h"

#include <memory>

#include "app/keyboard_page/keyboard_page_ui.h"
#include "app/pages/device_classes.h"
#include "app/pages/register_controls.h"
#include "app/panels/key_set_panel.h"
#include "app/panels/keyboard_settings_panel.h"
#include "app/panels/light_control_panel.h"
#include "app/panels/macro_editor_panel.h"
#include "app/panels/profile_bar_panel.h"
#include "app/panels/register_panel_controls.h"
#include "device/device_identity.h"
#include "device/keyboard/keyboard_device.h"

namespace tarn {
namespace {

// The keyboard page's panels, added in this order; each panel is built with the page it belongs
// to.
void AddKeyboardPanels(CDevicePageUI& page) {
  page.AddPanel(std::make_unique<CProfileBarPanel>(page));
  page.AddPanel(std::make_unique<CKeyboardSettingsPanel>(page));
  page.AddPanel(std::make_unique<CMacroEditorPanel>(page));
  page.AddPanel(std::make_unique<CLightControlUI>(page));
  page.AddPanel(std::make_unique<CKeySetPanel>(page));
}

std::vector<DeviceClassRow> ProgramDeviceClasses() {
  // Stateless factories, so each call makes a new object: the page comes back as a raw pointer,
  // the device as a unique_ptr.
  auto keyboardPage = []() -> CDevicePageUI* { return new CKeyboardPageUI(); };
  auto keyboardDevice = []() -> std::unique_ptr<CVantorUSBDevice> {
    return std::make_unique<keyboard::CVantorKeyboardDevice>();
  };
  // Rows in page order. The classes without a device of their own yet get
  // the base object and a plain page; their panels come with their devices.
  return {
      {DeviceKind::Mouse, "MouseDevice", "XML\\DeviceXml\\mousedevice.xml", kVantorVendorId, 0x0000, 15, 11, true,
       "quvex_light", nullptr, nullptr, nullptr},
      {DeviceKind::Keyboard, CKeyboardPageUI::kClassName, "XML\\DeviceXml\\keyboarddevice.xml", kVantorVendorId,
       kKeyboardCableProductId, 170, 170, true, "quvex_light", keyboardPage, keyboardDevice, AddKeyboardPanels},
      {DeviceKind::MousePad, "MousePadDevice", "XML\\DeviceXml\\mousepaddevice.xml", kVantorVendorId, 0x0000, 15, 0,
       false, "quvex_light", nullptr, nullptr, nullptr},
      {DeviceKind::Headset, "HeadsetDevice", "XML\\DeviceXml\\ro6533device.xml", 0x0C76, 0x0000, 13, 0, false,
       "quvex_light", nullptr, nullptr, nullptr},
  };
}

}  // namespace

void RegisterDeviceClasses() {
  SetDeviceClasses(ProgramDeviceClasses());
  RegisterDevicePageControls();
  RegisterPanelControls();
}

}  // namespace tarn
