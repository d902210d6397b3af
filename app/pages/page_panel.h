#pragma once
// What a device page asks of each panel it hosts. A panel owns its controls,
// its routes and its device calls; the page only forwards to it. The base
// every panel derives from is CPanel (app/panels/panel.h).
#include <string>
#include <vector>

namespace tarn {

class CNotifyRouter;

// What the user picked on the device picture: one button by a click, or the
// buttons a dragged rectangle overlapped ("click_select_end").
struct PictureSelection {
  std::vector<int> keys;    // "key_N" buttons
  std::vector<int> lights;  // "light_N" buttons
  bool band = false;        // picked by a drag
};

class IPagePanel {
 public:
  virtual ~IPagePanel() = default;
  // Once, when the page is built: before the page's own building, so that
  // what a panel selects (the profile) is there for it.
  virtual void Init() {}
  // The panel's rows: full names and numbered prefixes.
  virtual void AddRoutes(CNotifyRouter& router) = 0;
  // Shows the device's state in the panel's controls (UI thread).
  virtual void Refresh() {}
  virtual void OnLanguageChanged() {}
  virtual void OnScreenSize(int width, int height) {}
  // The user picked buttons on the device picture (after the page acted).
  virtual void OnPictureSelection(const PictureSelection& selection) {}
  // An item of a pop-up menu the panel opened; true when it was the panel's.
  virtual bool OnMenuCommand(const std::string& item) { return false; }
  // The device lost its last link (UI thread).
  virtual void OnDeviceLost() {}
  // The selected profile was reset to the defaults, before the device takes
  // it over: what the panel held of the old profile is dropped.
  virtual void OnProfileReset() {}
};

}  // namespace tarn
