#pragma once
// The program's id on the desktop: the name of its desktop entry, icon and
// AppStream metainfo (dist/), which Wayland compositors match with the
// window's application id.
namespace tarn {

constexpr const char* kApplicationId = "org.tarn.Tarn";

}  // namespace tarn
