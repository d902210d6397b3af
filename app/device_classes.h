#pragma once
namespace tarn {
// Registers the program's device classes (app/pages/device_classes.h) and
// the control classes of their pages and panels with the toolkit. Start-up
// calls it once, before the device pages are built.
void RegisterDeviceClasses();
}  // namespace tarn
