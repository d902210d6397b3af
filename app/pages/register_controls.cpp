#include "app/pages/register_controls.h"

#include "app/pages/device_classes.h"
#include "app/pages/device_option_ui.h"
#include "app/pages/device_page_ui.h"
#include "app/pages/mp_device_power_ui.h"
#include "ui/dialog_builder.h"

namespace tarn {

void RegisterDevicePageControls() {
  CControlFactory& factory = CControlFactory::Instance();
  factory.RegistControl("DeviceOption", [] { return new CDeviceOptionUI(); });
  factory.RegistControl("MpDevicePower", [] { return new CMpDevicePowerUI(); });
  // The page class of each device class, looked up when the layout is built
  // so that a table registered later applies.
  for (const DeviceClassRow& row : DeviceClasses()) {
    std::string name = row.pageClass;
    factory.RegistControl(name, [name]() -> CControlUI* {
      const DeviceClassRow* found = FindDeviceClassByPage(name);
      return found && found->createPage ? found->createPage() : new CDevicePageUI();
    });
  }
}

}  // namespace tarn
