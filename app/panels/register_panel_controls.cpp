#include "app/panels/register_panel_controls.h"

#include "app/panels/device_profile_ui.h"
#include "ui/dialog_builder.h"

namespace tarn {

void RegisterPanelControls() {
  CControlFactory::Instance().RegistControl("CDeviceProfileUI", []() -> CControlUI* { return new CDeviceProfileUI(); });
}

}  // namespace tarn
