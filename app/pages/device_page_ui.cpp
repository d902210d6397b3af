/*
 * Hosts one device object and its panels as the device's page, and answers what the device asks of
 * its host. SetDevice makes the page the device's host. InitPage then runs the panels' Init, the
 * derived page's BuildPage and the device's InitDevice, in that order. The picture's key and LED
 * buttons are found once under the select panel and cached in maps by number, which the host
 * calls, click routes and painting share. Work that may arrive from the device's threads goes to
 * the UI thread through PostToThreadOf, and the destructor stops those threads before any member
 * is destroyed.
 */
#include "app/pages/device_page_ui.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <mutex>

#include "app/pages/device_option_ui.h"
#include "app/pages/mp_device_power_ui.h"
#include "ui/basic_controls.h"
#include "ui/controls/device_key_button.h"
#include "ui/dialog_builder.h"
#include "ui/resource_manager.h"
#include "ui/ui_string.h"
#include "ui/window.h"
#include "ui/post_to_thread.h"

namespace tarn {
namespace {

// True when there is no application object, so calls made without one run inline instead of being
// posted.
bool OnUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

// Appends every descendant depth first, each parent before its children; a control that is not a
// container adds nothing.
void CollectDescendants(CControlUI* control, std::vector<CControlUI*>& out) {
  auto* container = dynamic_cast<CContainerUI*>(control);
  if (!container) return;
  for (int i = 0; i < container->GetCount(); ++i) {
    CControlUI* child = container->GetItemAt(i);
    out.push_back(child);
    CollectDescendants(child, out);
  }
}

}  // namespace

CDevicePageUI::CDevicePageUI() = default;

CDevicePageUI::~CDevicePageUI() { StopDeviceThreads(); }

// Clearing the flag first tells anything holding m_alive that the page is going; the host pointer
// is cleared last, after the threads that use it have been stopped.
void CDevicePageUI::StopDeviceThreads() {
  *m_alive = false;
  // The device's threads may still ask their host; they end before it goes.
  if (m_device) {
    m_device->StopLightThread();
    m_device->CloseNotificationLink(false);
    m_device->CloseNotificationLink(true);
    m_device->StopWorker();  // closes the command links; nothing completes after it
    m_device->SetPageHost(nullptr);
  }
}

// Passing null drops the previous device and attaches nothing; the busy callback captures this,
// which is why the destructor stops the device's threads first.
void CDevicePageUI::SetDevice(std::unique_ptr<CVantorUSBDevice> device) {
  m_device = std::move(device);
  if (!m_device) return;
  m_device->SetPageHost(this);
  m_device->SetBusyCallback([this](bool busy) { OnDeviceBusy(busy); });
}

// Hiding is immediate but showing waits kBusyMarkDelayMs and then checks the device again, so an
// operation ending after 200 ms never shows the mark. The page is the timer's context, so the
// check does not fire once the page is destroyed.
void CDevicePageUI::OnDeviceBusy(bool busy) {
  CControlUI* mark = CachedControl("device_busy_mark");
  if (!mark) return;
  if (!busy) {
    mark->SetVisible(false);
    return;
  }
  QTimer::singleShot(kBusyMarkDelayMs, this, [this, mark] {
    if (m_device && m_device->IsBusy()) mark->SetVisible(true);
  });
}

bool CDevicePageUI::IsBusyMarkShown() {
  CControlUI* mark = CachedControl("device_busy_mark");
  return mark && mark->IsVisible();
}

// The collected flag is reset after BuildPage so the next button lookup also sees controls
// BuildPage added; the device's InitDevice runs last, with panels and buttons in place.
void CDevicePageUI::InitPage() {
  for (auto& panel : m_panels) panel->Init();
  BuildPage();
  m_bButtonsCollected = false;
  if (m_device) m_device->InitDevice();
}

// ---- panels ----

void CDevicePageUI::AddPanel(std::unique_ptr<IPagePanel> panel) {
  if (panel) m_panels.push_back(std::move(panel));
  // Set even for a null panel, so HandleNotify rebuilds its own router with every current panel's
  // rows.
  m_bOwnRoutes = false;
}

void CDevicePageUI::AddRoutes(CNotifyRouter& router) {
  AddPictureRoutes(router);
  AddPageRoutes(router);
  for (auto& panel : m_panels) panel->AddRoutes(router);
}

bool CDevicePageUI::HandleMenuCommand(const std::string& item) {
  for (auto& panel : m_panels)
    if (panel->OnMenuCommand(item)) return true;
  return false;
}

void CDevicePageUI::OnDeviceLostUi() {
  for (auto& panel : m_panels) panel->OnDeviceLost();
}

bool CDevicePageUI::HandleNotify(TNotifyUI& msg) {
  // The page's own router is built lazily on first use and again after any AddPanel.
  if (!m_bOwnRoutes) {
    m_ownRouter.Clear();
    AddRoutes(m_ownRouter);
    m_bOwnRoutes = true;
  }
  return m_ownRouter.Route(msg);
}

void CDevicePageUI::NotifyPictureSelection(const PictureSelection& selection) {
  for (auto& panel : m_panels) panel->OnPictureSelection(selection);
}

void CDevicePageUI::AddPictureRoutes(CNotifyRouter& router) {
  // Any control named key_N triggers this row; comparing the sender with the cached button ignores
  // a same-named control outside the select panel. The derived page hears the click first, then
  // the outline is refreshed, then panels get keys {N}, no lights, not a band.
  router.OnPrefix("click", "key_", [this](TNotifyUI& msg, int number) {
    if (KeyButton(number) != msg.pSender) return;
    OnKeyClicked(number);
    ShowSelectedKey();
    NotifyPictureSelection({{number}, {}, false});
  });
  router.OnPrefix("click", "light_", [this](TNotifyUI& msg, int number) {
    if (LightButton(number) == msg.pSender) NotifyPictureSelection({{}, {number}, false});
  });
  // Collecting now finds the select panel; without a named one no drag-end row is added.
  CollectButtons();
  if (m_pSelectPanel == nullptr || m_pSelectPanel->GetName().empty()) return;
  router.OnName("click_select_end", m_pSelectPanel->GetName(), [this](TNotifyUI&) {
    PictureSelection selection;
    selection.band = true;
    // The maps are ordered, so the band selection lists keys and lights in ascending index order.
    for (auto& [index, button] : m_keyButtonMap)
      if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(button); key && key->IsBandSelected())
        selection.keys.push_back(index);
    for (auto& [index, button] : m_lightButtonMap)
      if (auto* light = dynamic_cast<CDeviceKeyButtonUI*>(button); light && light->IsBandSelected())
        selection.lights.push_back(index);
    NotifyPictureSelection(selection);
  });
}

void CDevicePageUI::RefreshPanels() {
  for (auto& panel : m_panels) panel->Refresh();
}

void CDevicePageUI::OnProfileReset() {
  for (auto& panel : m_panels) panel->OnProfileReset();
  if (m_profileResetObserver) m_profileResetObserver();
}

void CDevicePageUI::OnLanguageChanged() {
  for (auto& panel : m_panels) panel->OnLanguageChanged();
}

void CDevicePageUI::SetScreenSize(int width, int height) {
  m_nScreenWidth = width;
  m_nScreenHeight = height;
  for (auto& panel : m_panels) panel->OnScreenSize(width, height);
}

void CDevicePageUI::SetFunctionPage(int page) {
  if (m_device) m_device->SetFunctionPage(page);
  ShowSelectedKey();
}

void CDevicePageUI::ShowSelectedKey() {
  constexpr int kKeyPage = 2;  // the function page of the key setting panel
  CollectButtons();
  // The outline shows only on the key page; otherwise selected is -1 and each key button with
  // another index is cleared. The selected key is read atomically since the device's threads may
  // change it.
  const int selected = m_device && m_device->GetFunctionPage() == kKeyPage ? m_device->m_nSelectedKey.load() : -1;
  for (auto& [index, button] : m_keyButtonMap)
    if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(button)) key->SetKeySelected(index == selected);
}

CControlUI* CDevicePageUI::CachedControl(const std::string& name) {
  // Lower-cased keys let differently cased names share one entry; a miss is stored as null, so a
  // missing control is searched for only once.
  std::string key = MakeLower(name);
  auto found = m_controls.find(key);
  if (found == m_controls.end()) found = m_controls.emplace(key, FindSubControl(name)).first;
  return found->second;
}

std::string CDevicePageUI::Translate(const std::string& id) {
  // With a text_test label, the id is set as resource text and read back, so the label's lookup
  // does the translation; the probe's shown text is overwritten each call.
  auto* probe = Cached<CLabelUI>("text_test");
  if (probe == nullptr) return CResourceManager::Instance().GetText(id);
  probe->SetResourceText(true);
  probe->SetText(id);
  return probe->GetText();
}

// ---- picture ----

void CDevicePageUI::CollectButtons() {
  // Set before the walk, so a page without a select panel is not walked again until InitPage
  // clears the flag.
  if (m_bButtonsCollected) return;
  m_bButtonsCollected = true;
  m_keyButtonMap.clear();
  m_lightButtonMap.clear();
  // The picture's panel: a control of the select panel class, else one named so.
  std::vector<CControlUI*> all;
  CollectDescendants(this, all);
  m_pSelectPanel = nullptr;
  for (CControlUI* control : all)
    if (control->GetClass() == "SelectPanel") {
      m_pSelectPanel = control;
      break;
    }
  if (!m_pSelectPanel) m_pSelectPanel = FindSubControl("SelectPanel");
  if (!m_pSelectPanel) return;
  std::vector<CControlUI*> children;
  CollectDescendants(m_pSelectPanel, children);
  // Key buttons are of the key button class; a picture without any (a plain
  // layout) names ordinary buttons instead.
  bool anyKeyButton = false;
  // If any DeviceKeyButton exists, ordinary children are skipped below even when their names
  // match; with none, any child named key_ or light_ plus a number counts.
  for (CControlUI* child : children) anyKeyButton = anyKeyButton || child->GetClass() == "DeviceKeyButton";
  for (CControlUI* child : children) {
    if (anyKeyButton && child->GetClass() != "DeviceKeyButton") continue;
    std::string prefix;
    int number = 0;
    if (!SplitNameNumber(child->GetName(), prefix, number)) continue;
    // The prefix is compared lower-cased, so "Key_" matches; emplace keeps the first button found
    // for a repeated number.
    prefix = MakeLower(prefix);
    if (prefix == "key_")
      m_keyButtonMap.emplace(number, child);
    else if (prefix == "light_")
      m_lightButtonMap.emplace(number, child);
  }
}

std::vector<int> CDevicePageUI::KeyButtonIndices() {
  CollectButtons();
  std::vector<int> out;
  for (auto& [index, button] : m_keyButtonMap) out.push_back(index);
  return out;
}

std::vector<int> CDevicePageUI::LightButtonIndices() {
  CollectButtons();
  std::vector<int> out;
  for (auto& [index, button] : m_lightButtonMap) out.push_back(index);
  return out;
}

CControlUI* CDevicePageUI::KeyButton(int index) {
  CollectButtons();
  auto it = m_keyButtonMap.find(index);
  return it == m_keyButtonMap.end() ? nullptr : it->second;
}

CControlUI* CDevicePageUI::LightButton(int index) {
  CollectButtons();
  auto it = m_lightButtonMap.find(index);
  return it == m_lightButtonMap.end() ? nullptr : it->second;
}

bool CDevicePageUI::IsLightButtonShown(int index) {
  CControlUI* button = LightButton(index);
  return button && !button->GetWidget()->isHidden();
}

void CDevicePageUI::PaintLightButton(int index, uint32_t rgb, uint8_t brightness) {
  CControlUI* button = LightButton(index);
  if (!button) return;
  auto& painted = m_painted[index];
  // Repainting is skipped for an unchanged colour and brightness unless the background reads 0, so
  // a background cleared elsewhere is painted again. Only rgb's low 24 bits are kept.
  if (painted.first == (rgb & 0xFFFFFF) && painted.second == brightness && button->GetBkColor() != 0) return;
  painted = {rgb & 0xFFFFFF, brightness};
  // The brightness shows as the colour's opacity; 0 keeps a faint outline visible.
  button->SetBkColor(uint32_t{brightness == 0 ? uint8_t{1} : brightness} << 24 | (rgb & 0xFFFFFF));
}

uint32_t CDevicePageUI::PaintedColor(int index) const {
  auto it = m_painted.find(index);
  return it == m_painted.end() ? 0 : it->second.first;
}

uint8_t CDevicePageUI::PaintedBrightness(int index) const {
  auto it = m_painted.find(index);
  return it == m_painted.end() ? 0 : it->second.second;
}

bool CDevicePageUI::HasSwitch(const std::string& name) {
  std::string key = MakeLower(name);
  auto it = m_switches.find(key);
  if (it == m_switches.end())
    it = m_switches.emplace(key, dynamic_cast<CTabLayoutUI*>(FindSubControl(name))).first;
  return it->second != nullptr;
}

void CDevicePageUI::SelectSwitchPage(const std::string& name, int page) {
  if (!HasSwitch(name)) return;
  if (auto* tab = dynamic_cast<CTabLayoutUI*>(m_switches[MakeLower(name)])) tab->SelectItem(page);
}

void CDevicePageUI::ShowAudioLightSetting(const AudioLightSetting&) {}

AudioLightSetting CDevicePageUI::ReadAudioLightSetting() {
  return m_device ? m_device->m_audioLight : AudioLightSetting{};
}

void CDevicePageUI::StartEntryTimer(int timerId, int intervalMs) {
  // On the UI thread the option's timer starts at once; elsewhere the start is queued, and
  // m_pOption is read when it runs.
  if (OnUiThread()) {
    if (m_pOption) m_pOption->StartEntryTimer(timerId, intervalMs);
    return;
  }
  PostToThreadOf(this, [this, timerId, intervalMs]() {
    if (m_pOption) m_pOption->StartEntryTimer(timerId, intervalMs);
  });
}

void CDevicePageUI::PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Always queued, even from the UI thread, so the sink runs after the caller returns; the
  // pointer-sized parameters are widened to int64_t.
  PostToThreadOf(this, [this, message, wParam, lParam]() {
    if (m_messageSink) m_messageSink(message, static_cast<int64_t>(wParam), static_cast<int64_t>(lParam));
  });
}

void CDevicePageUI::ShowPowerStatus(const uint8_t* status, size_t length) {
  // Copied because the work may run on the UI thread after the caller has returned and its buffer
  // is gone.
  std::vector<uint8_t> copy(status, status + length);
  RunOnUiThread([this, copy]() {
    if (m_pPower) m_pPower->SetPowerStatus(copy.data(), copy.size());
    if (m_powerObserver) m_powerObserver(copy.data(), copy.size());
  });
}

void CDevicePageUI::RunOnUiThread(std::function<void()> work) {
  if (OnUiThread()) {
    work();
    return;
  }
  PostToThreadOf(this, std::move(work));
}

}  // namespace tarn
