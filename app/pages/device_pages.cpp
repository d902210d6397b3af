#include "app/pages/device_pages.h"

#include <poll.h>
#include <unistd.h>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "app/pages/device_discovery.h"
#include "app/pages/device_option_ui.h"
#include "app/pages/device_page_ui.h"
#include "app/pages/device_classes.h"
#include "app/pages/known_device_list.h"
#include "app/pages/mp_device_power_ui.h"
#include "app/pages/register_controls.h"
#include "app/pages/virtual_devices.h"
#include "device/hid_path.h"
#include "platform/debug_output.h"
#include "ui/basic_controls.h"
#include "ui/container.h"
#include "ui/ui_string.h"
#include "ui/post_to_thread.h"

namespace tarn {
namespace {

// The first wait passed to StartReceiverWatch after a switch to a receiver link, in milliseconds.
constexpr int kFirstReceiverWatchMs = 2000;

// Log lines for a known type found or lost; other types return null and are not logged.
const char* AddLine(uint16_t type) {
  switch (type) {
    case kTypeKeyboardCable:
    case kTypeKeyboardReceiver: return "添加一个键盘设备";
    case kTypeMouseCable:
    case kTypeMouseReceiver: return "添加一个鼠标设备";
    case kTypeMousePad: return "添加一个鼠标垫设备";
    default: return nullptr;
  }
}
const char* LostLine(uint16_t type) {
  switch (type) {
    case kTypeKeyboardCable:
    case kTypeKeyboardReceiver: return "删除一个键盘设备";
    case kTypeMouseCable:
    case kTypeMouseReceiver: return "删除一个鼠标设备";
    case kTypeMousePad: return "删除一个鼠标垫设备";
    default: return nullptr;
  }
}

// Shared by HandOver's waiting thread and the posted work; the mutex makes finishing and
// cancelling exclusive, so the work either runs to its end or sees cancelled and does nothing.
struct HandOverState {
  std::mutex mutex;
  bool cancelled = false;
  bool deferred = false;
  CStopEvent done;
};

}  // namespace

// Holds the known-device list, discovery and one record per built page; as the discovery host it
// re-runs the discovery thread's messages on the UI thread.
struct CDevicePages::Impl : public IDiscoveryHost {
  struct PageRecord {
    QPointer<CMpDevicePowerUI> power;
    QPointer<CDeviceOptionUI> entry;
    QPointer<CDevicePageUI> page;
    // The kind's page row, which identifies a record; BuildPage makes at most one record per page
    // row.
    int pageRow = -1;
  };

  Impl(CDevicePages& owner, CWindowUI& window) : self(owner), wnd(window) {}

  CDevicePages& self;
  CWindowUI& wnd;
  CKnownDeviceList list;
  std::unique_ptr<CDeviceDiscovery> discovery;
  std::vector<PageRecord> records;
  // Context for work posted to the UI thread; a QPointer to it lets late completions see that Impl
  // is gone.
  std::unique_ptr<QObject> context = std::make_unique<QObject>();
  std::function<void()> activate;
  std::function<void()> beforeCurrentLost;
  std::function<void(bool)> syncPossible;
  std::function<void(CDevicePageUI*)> currentChanged;
  std::function<void()> lightModeChanged;
  CDevicePageUI* current = nullptr;
  // Set by HoldDiscovery; while set, handed-over messages are not handled and report Deferred.
  std::atomic<bool> held{false};
  // Set when a node failed to open for lack of access; cleared when a command link opens.
  bool permissionHint = false;
  int selectedIndex = -1;
  int selectedType = 0;
  int selectedRole = 0;

  // Looked up once: a look-up walks every control of the window, and the
  // light and power timers ask for the current page many times a second.
  template <class T>
  T* Cached(QPointer<T>& cache, const char* name) const {
    // The QPointer clears itself when the control is destroyed, so the next call looks it up
    // again; a failed look-up is retried on each call.
    if (!cache) cache = dynamic_cast<T*>(wnd.FindControl(name));
    return cache.data();
  }
  CTabLayoutUI* PowerSwitch() const { return Cached(powerSwitch, "device_power_switch"); }
  CTabLayoutUI* DeviceSwitch() const { return Cached(deviceSwitch, "device_switch"); }
  CContainerUI* SelectLayout() const { return Cached(selectLayout, "device_select_layout"); }
  mutable QPointer<CTabLayoutUI> powerSwitch;
  mutable QPointer<CTabLayoutUI> deviceSwitch;
  mutable QPointer<CContainerUI> selectLayout;

  // ---- discovery host ----
  HandOverResult HandOver(uint32_t message, int row, const CStopEvent& stop) override {
    // The work runs on the context's thread; held defers it without handling, and done is set
    // either way so the waiter wakes.
    auto state = std::make_shared<HandOverState>();
    PostToThreadOf(context.get(), [this, state, message, row]() {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->cancelled) return;
      if (held)
        state->deferred = true;
      else
        self.HandleMessage(message, row, 0);
      state->done.Set();
    });
    // Waits on both the done event and the caller's stop event; EINTR restarts the poll, any other
    // error ends the wait as if stopped.
    pollfd fds[2] = {{state->done.Fd(), POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
    while (!state->done.IsSet() && !stop.IsSet()) {
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    }
    // Locking again means the work cannot run between this check and cancelled being set:
    // unfinished now means it never runs.
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->done.IsSet()) return state->deferred ? HandOverResult::Deferred : HandOverResult::Handled;
    state->cancelled = true;
    return HandOverResult::Stopped;
  }

  // Queued so the no-device view is updated and the window raised on the UI thread.
  void PostActivation() override {
    PostToThreadOf(context.get(), [this]() {
      UpdateNoDevice();
      if (activate) activate();
    });
  }

  // ---- lookups ----
  // Some link of the device is an emulated node: a connected row of its
  // vendor and kind whose path a virtual bus serves.
  bool IsVirtual(const CVantorUSBDevice& device) const {
    // Matches vendor and category only, not product, so any connected emulated node of the same
    // vendor and kind marks the device virtual.
    const DeviceIdentity& id = device.m_identity;
    for (size_t i = 0; i < list.Size(); ++i) {
      const DeviceIdentity& row = list.Row(i);
      if (row.Connected && row.VendorId == id.VendorId &&
          CategoryOfType(row.DeviceType) == CategoryOfType(id.DeviceType) && IsVirtualDevicePath(row.Path))
        return true;
    }
    return false;
  }
  int EntryIndexOf(const PageRecord& record) const {
    CContainerUI* layout = SelectLayout();
    return layout && record.entry ? layout->GetItemIndex(record.entry) : -1;
  }
  PageRecord* RecordOfDevice(const DeviceIdentity& identity) {
    for (PageRecord& r : records)
      if (r.page && r.page->GetDevice() && r.page->GetDevice()->m_identity == identity) return &r;
    return nullptr;
  }
  PageRecord* RecordOfPageRow(int pageRow) {
    for (PageRecord& r : records)
      if (r.pageRow == pageRow) return &r;
    return nullptr;
  }
  std::vector<DeviceIdentity> PageIdentities() const {
    // Identities of pages whose entry and device exist; HasDevicePage checks a found row against
    // them.
    std::vector<DeviceIdentity> out;
    for (const PageRecord& r : records)
      if (r.entry && r.page && r.page->GetDevice()) out.push_back(r.page->GetDevice()->m_identity);
    return out;
  }

  // Tells the owner when the selection moved to another page.
  void NoteCurrentPage() {
    CDevicePageUI* now = self.CurrentPage();
    // Compared by pointer, so a reselected page does not call the owner again.
    if (now == current) return;
    current = now;
    if (currentChanged) currentChanged(now);
  }

  void UpdateNoDevice() {
    int index = -1, count = 0;
    // any means some entry is shown, not merely built.
    const bool any = self.FirstVisibleEntry(index, count);
    if (CControlUI* none = wnd.FindControl("No_device_Link")) none->SetVisible(!any);
    // Without a device the page and power switches would show the empty
    // controls of a page whose device is absent above the message.
    for (CTabLayoutUI* tabs : {DeviceSwitch(), PowerSwitch()})
      if (tabs) tabs->SetVisible(any);
    CControlUI* hint = wnd.FindControl("device_permission_hint");
    // The hint label is created once, inside the No_device_Link container, and only after a
    // permission failure; FindControl finds it afterwards.
    if (!hint && permissionHint) {
      if (auto* area = dynamic_cast<CContainerUI*>(wnd.FindControl("No_device_Link"))) {
        auto* text = new CTextUI();
        text->SetName("device_permission_hint");
        text->SetText("device_permission_hint");
        area->Add(text);
        hint = text;
      }
    }
    // Shown only while no entry is visible and a permission failure is pending.
    if (hint) hint->SetVisible(permissionHint && !any);
  }

  // ---- page building ----
  PageRecord* BuildPage(int knownRow) {
    if (!list.IsValidRow(knownRow)) return nullptr;
    const DeviceIdentity& k = list.Row(static_cast<size_t>(knownRow));
    const DeviceClassRow* deviceClass = FindDeviceClass(k.VendorId, k.ProductId, k.DeviceType, kRoleCommand);
    if (!deviceClass) return nullptr;
    const DeviceKindRow& kind = KindRow(deviceClass->kind);
    // Rows that map to the same kind share one page: the existing record is returned.
    if (PageRecord* existing = RecordOfPageRow(kind.pageRow)) return existing;
    CTabLayoutUI* powerSwitch = PowerSwitch();
    CTabLayoutUI* deviceSwitch = DeviceSwitch();
    CContainerUI* selectLayout = SelectLayout();
    // Nothing is created unless all three window containers exist.
    if (!powerSwitch || !deviceSwitch || !selectLayout) return nullptr;

    CControlUI* powerControl = CDialogBuilder().Create(kPowerLayout, &self, &wnd);
    CControlUI* pageControl = CDialogBuilder().Create(deviceClass->layout, &self, &wnd);
    CControlUI* entryControl = CDialogBuilder().Create(kSelectorEntryLayout, &self, &wnd);
    auto* power = dynamic_cast<CMpDevicePowerUI*>(powerControl);
    auto* page = dynamic_cast<CDevicePageUI*>(pageControl);
    auto* entry = dynamic_cast<CDeviceOptionUI*>(entryControl);
    // If any layout did not produce the expected class, all three controls are deleted through
    // their widgets and no record is made.
    if (!power || !page || !entry) {
      DebugOutputF("设备页面创建失败: %s", deviceClass->layout);
      for (CControlUI* c : {powerControl, pageControl, entryControl})
        if (c) delete c->GetWidget();
      return nullptr;
    }
    powerSwitch->Add(power);
    power->SetKind(kind.cableType, kRoleCommand);

    // A class without a device factory gets a plain CVantorUSBDevice.
    page->SetDevice(deviceClass->createDevice ? deviceClass->createDevice() : std::make_unique<CVantorUSBDevice>());
    CVantorUSBDevice* device = page->GetDevice();
    device->SetLightModeObserver(lightModeChanged);
    page->SetMainWindow(&wnd);
    // What a page reports (its link state) goes to the main window like any
    // device message: the window hands it back here and also updates what
    // shows the devices elsewhere (the tray's battery tip).
    page->SetMessageSink([this](uint32_t m, int64_t w, int64_t l) { wnd.HandleMessage(m, w, l); });
    device->m_strLayoutFile = deviceClass->layout;
    device->SetKeyCount(deviceClass->keyCount);
    device->SetLedCount(deviceClass->ledCount);
    device->m_nKind = kind.pageRow;
    device->m_bSyncEnabled = deviceClass->syncEnabled;
    device->m_strProfileName.clear();
    device->m_strFolder = kind.folder;
    device->m_nCategory = kind.category;
    page->SetPower(power);
    // The identity is the known row's with Connected 0 and no path; Found sets it again the same
    // way when a command link opens.
    device->m_identity = k;
    device->m_identity.Connected = 0;
    device->m_identity.Path.clear();
    device->SetDeviceIndex(kind.variantIndex);
    device->m_strLightConfig = deviceClass->lightConfig;
    // The page joins the device switch before panels and InitPage, so those run with the page in
    // the window's tree and its index is known for the entry.
    deviceSwitch->Add(page);
    if (deviceClass->addPanels) deviceClass->addPanels(*page);
    page->InitPage();

    selectLayout->Add(entry);
    // The entry stays hidden until ShowEntry shows it.
    entry->SetVisible(false);
    entry->BindPage("device_switch", deviceSwitch->GetItemIndex(page));
    entry->SetPowerTarget(kPowerSwitchName, powerSwitch->GetItemIndex(power));
    entry->SetGroup(kSelectorTabHeader);
    entry->SetDeviceType(kind.cableType, kRoleCommand);
    entry->SetDisplayName(kind.folder);
    entry->SetDevice(device, page);
    records.push_back({power, entry, page, kind.pageRow});
    // The returned pointer is into records and holds only until the next page is built.
    return &records.back();
  }

  // ---- found and lost ----
  void NotePermission(const std::string& path) {
    const std::string node = NodeFromHidPath(path);
    // Only nodes under /dev/ are checked; EACCES or EPERM sets the hint, while a missing node or
    // any other error does not.
    if (node.rfind("/dev/", 0) != 0) return;
    if (::access(node.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) permissionHint = true;
  }

  // The row's node could not be opened; one just plugged in is not the
  // user's until udev has applied its rule. The row is freed (unless it was
  // taken again meanwhile), so discovery offers it again a little later.
  void RetryLater(int row, const std::string& path) {
    DebugOutputF("设备打开失败: %s", path.c_str());
    if (discovery) discovery->NoteOpenFailed(path);
    // The path check keeps a row that discovery has meanwhile given to another node from being
    // freed.
    if (list.IsValidRow(row) && list.Row(static_cast<size_t>(row)).Path == path) list.FreeRow(row);
  }

  void Found(int row) {
    // A command row whose partner is not connected is the device's first link: the page is found
    // by the partner's identity for a receiver that has one, and its command link opened. With the
    // partner connected, a cable row switches links instead. A notification row opens that link on
    // a matching page.
    if (!list.IsValidRow(row)) return;
    const DeviceIdentity r = list.Row(static_cast<size_t>(row));
    if (const char* line = AddLine(r.DeviceType)) DebugOutput(line);
    if (!list.HasDevicePage(row, PageIdentities()))
      BuildPage(list.FindKnownRow(r.VendorId, r.ProductId, r.DeviceType, kRoleCommand));
    // Stays true unless the path is a retry, so a node that keeps failing does not raise the
    // window on each pass.
    bool bringToFront = true;
    if (r.Role == kRoleCommand) {
      if (!list.IsPartnerConnected(row)) {
        const int idRow = CKnownDeviceList::IsReceiverType(r.DeviceType) && r.HasPartner ? r.Partner : row;
        PageRecord* record = RecordOfDevice(list.Row(static_cast<size_t>(idRow)));
        CVantorUSBDevice* device = record ? record->page->GetDevice() : nullptr;
        // An already open command link means the device is attached through another row, and
        // nothing happens.
        if (device && !device->m_cmdChannel.IsOpen()) {
          const bool receiver = CKnownDeviceList::IsReceiverType(r.DeviceType);
          if (device->OpenCommandLink(receiver, r.Path)) {
            DeviceIdentity identity = list.Row(static_cast<size_t>(idRow));
            identity.Connected = 0;
            identity.Path.clear();
            device->m_identity = identity;
            permissionHint = false;
            if (discovery) discovery->NoteOpened(r.Path);
            if (!receiver) {
              int index = -1, count = 0;
              // A cable device's entry is shown here, selected only when no entry was visible yet;
              // a receiver's entry is left as it is.
              self.ShowEntry(EntryIndexOf(*record), true, !self.FirstVisibleEntry(index, count));
            }
            if (record->entry) record->entry->StartConnect();
          } else {
            NotePermission(r.Path);
            if (discovery) bringToFront = !discovery->IsRetry(r.Path);
            RetryLater(row, r.Path);
          }
        }
      } else if (CKnownDeviceList::IsCableType(r.DeviceType)) {
        if (discovery) bringToFront = !discovery->IsRetry(r.Path);
        SwitchLink(row);
      }
    } else {
      const bool receiver = CKnownDeviceList::IsReceiverType(r.DeviceType);
      const DeviceIdentity& compare =
          receiver && r.HasPartner ? list.Row(static_cast<size_t>(r.Partner)) : r;
      // Only the first page matching vendor, product and type without that link open is tried,
      // whether or not the open succeeds.
      for (PageRecord& record : records) {
        CVantorUSBDevice* device = record.page ? record.page->GetDevice() : nullptr;
        if (!device || device->IsNotificationLinkOpen(receiver)) continue;
        const DeviceIdentity& id = device->m_identity;
        if (id.VendorId != compare.VendorId || id.ProductId != compare.ProductId ||
            id.DeviceType != compare.DeviceType)
          continue;
        if (device->OpenNotificationLink(receiver, r.Path)) {
          if (discovery) discovery->NoteOpened(r.Path);
        } else {
          RetryLater(row, r.Path);
        }
        break;
      }
    }
    UpdateNoDevice();
    if (bringToFront && activate) activate();
  }

  void Lost(int row) {
    if (!list.IsValidRow(row)) return;
    const DeviceIdentity r = list.Row(static_cast<size_t>(row));
    if (const char* line = LostLine(r.DeviceType)) DebugOutput(line);
    // Only the device's last command link closes its links and hides its entry; a lost cable with
    // a connected partner moves the device to that partner.
    if (r.Role == kRoleCommand) {
      if (!list.IsPartnerConnected(row)) {
        if (r.DeviceType == kTypeKeyboardCable || r.DeviceType == kTypeKeyboardReceiver) DebugOutput("键盘设备丢失");
        if (r.DeviceType == kTypeMouseCable || r.DeviceType == kTypeMouseReceiver) DebugOutput("鼠标设备丢失");
        const int idRow = CKnownDeviceList::IsReceiverType(r.DeviceType) && r.HasPartner ? r.Partner : row;
        PageRecord* record = RecordOfDevice(list.Row(static_cast<size_t>(idRow)));
        if (record && record->page) {
          CVantorUSBDevice* device = record->page->GetDevice();
          device->CloseCommandLinks();
          if (record->entry) record->entry->StopAllEntryTimers();
          self.HideLostEntry(EntryIndexOf(*record));
        }
      } else if (CKnownDeviceList::IsCableType(r.DeviceType)) {
        SwitchLink(row);
      }
    } else {
      const bool receiver = CKnownDeviceList::IsReceiverType(r.DeviceType);
      const DeviceIdentity& compare =
          receiver && r.HasPartner ? list.Row(static_cast<size_t>(r.Partner)) : r;
      for (PageRecord& record : records) {
        CVantorUSBDevice* device = record.page ? record.page->GetDevice() : nullptr;
        // The first matching page with that notification link open has it closed.
        if (!device || !device->IsNotificationLinkOpen(receiver)) continue;
        const DeviceIdentity& id = device->m_identity;
        if (id.VendorId == compare.VendorId && id.ProductId == compare.ProductId &&
            id.DeviceType == compare.DeviceType) {
          device->CloseNotificationLink(receiver);
          break;
        }
      }
    }
    UpdateNoDevice();
  }

  // Moves a device between its cable and its receiver (triggered by row r).
  // The switch runs on the device's worker, since a silent receiver answers
  // only with its time-out; what it found is shown here afterwards.
  void SwitchLink(int row) {
    const DeviceIdentity& r = list.Row(static_cast<size_t>(row));
    PageRecord* record = RecordOfDevice(r);
    // A page keyed by the partner's identity is found through the partner row.
    if (!record && r.HasPartner) record = RecordOfDevice(list.Row(r.Partner));
    if (!record || !record->page) return;
    CVantorUSBDevice* device = record->page->GetDevice();
    // Which link the device leaves is known only when the switch runs:
    // earlier posts may still move it.
    const std::string rowPath = r.Path;
    // Copied because the work runs later on the worker and list rows may change meanwhile.
    const std::string partnerPath = r.HasPartner ? list.Row(r.Partner).Path : std::string();
    const int pageRow = record->pageRow;
    device->Post(
        [device, rowPath, partnerPath] {
          // On the receiver the switch targets rowPath, otherwise the partner's path; for the
          // cable rows passed here that is receiver to cable or cable to receiver.
          const bool wasReceiver = device->m_cmdChannel.IsReceiverMode();
          return static_cast<int>(device->SwitchLink(wasReceiver ? rowPath : partnerPath));
        },
        [this, alive = QPointer<QObject>(context.get()), pageRow, row, rowPath](int result) {
          if (!alive) return;
          const auto outcome = static_cast<CVantorUSBDevice::LinkSwitch>(result);
          if (outcome == CVantorUSBDevice::LinkSwitch::StaysOnReceiver) {
            // The cable row is freed for a later retry, as after a failed open, and the entry is
            // left unchanged.
            RetryLater(row, rowPath);
            return;
          }
          if (outcome == CVantorUSBDevice::LinkSwitch::ToCable && discovery) discovery->NoteOpened(rowPath);
          OnLinkSwitched(pageRow, outcome);
        });
  }

  void OnLinkSwitched(int pageRow, CVantorUSBDevice::LinkSwitch result) {
    PageRecord* record = RecordOfPageRow(pageRow);
    if (!record || !record->page) return;
    CVantorUSBDevice* device = record->page->GetDevice();
    CDeviceOptionUI* entry = record->entry;
    switch (result) {
      case CVantorUSBDevice::LinkSwitch::Lost:
        // The other link is not usable: the device is as good as lost.
        if (entry) entry->StopAllEntryTimers();
        self.HideLostEntry(EntryIndexOf(*record));
        break;
      case CVantorUSBDevice::LinkSwitch::ToReceiver:
      case CVantorUSBDevice::LinkSwitch::ToSilentReceiver:
        // A silent receiver is left to the entry's receiver watch, which
        // finds it once it answers.
        if (entry) {
          // Stopping first restarts a running light refresh at 500 ms; the receiver watch starts
          // at kFirstReceiverWatchMs.
          entry->StopEntryTimer(kTimerRefreshLights);
          entry->StartEntryTimer(kTimerRefreshLights, 500);
          entry->StartReceiverWatch(kFirstReceiverWatchMs);
        }
        break;
      case CVantorUSBDevice::LinkSwitch::StaysOnReceiver: break;
      case CVantorUSBDevice::LinkSwitch::ToCable:
        if (entry) {
          entry->StopEntryTimer(kTimerReceiverLink);
          entry->StartConnect();
          // A link-up state for the page row shows the entry if hidden, selecting it when no entry
          // is visible.
          self.HandleMessage(kMsgLinkState, device->m_nKind, 1);
        }
        break;
    }
  }
};

CDevicePages::CDevicePages(CWindowUI& mainWnd) : m(std::make_unique<Impl>(*this, mainWnd)) {
  RegisterDevicePageControls();
}

CDevicePages::~CDevicePages() {
  // Discovery stops first so no hand-over arrives during teardown; sinks are cleared so device
  // messages stop reaching the window, then each device's threads and links are closed.
  StopDiscovery();
  for (Impl::PageRecord& record : m->records) {
    if (record.entry) record.entry->StopAllEntryTimers();
    if (record.page) {
      record.page->SetMessageSink(nullptr);
      if (CVantorUSBDevice* device = record.page->GetDevice()) {
        device->StopLightThread();
        device->CloseNotificationLink(false);
        device->CloseNotificationLink(true);
        device->CloseCommandLinks();
      }
    }
  }
}

void CDevicePages::BuildInitialPages() {
  // Mouse and keyboard pages are built from their class rows before discovery finds anything;
  // their entries stay hidden.
  for (DeviceKind kind : {DeviceKind::Mouse, DeviceKind::Keyboard}) {
    const DeviceClassRow* row = FindDeviceClassOfKind(kind);
    if (row)
      m->BuildPage(m->list.FindKnownRow(row->vendorId, row->productId, KindRow(kind).cableType, kRoleCommand));
  }
  m->UpdateNoDevice();
}

void CDevicePages::StartDiscovery() {
  // Created once; a stopped discovery is started again, since StopDiscovery keeps the object.
  if (!m->discovery) m->discovery = std::make_unique<CDeviceDiscovery>(m->list, *m);
  if (!m->discovery->IsRunning()) m->discovery->Start();
}

void CDevicePages::StopDiscovery() {
  if (m->discovery) m->discovery->Stop();
}

void CDevicePages::HoldDiscovery(bool hold) {
  // The flag is set before discovery is told, so hand-overs already queued report Deferred.
  m->held = hold;
  if (m->discovery) m->discovery->Hold(hold);
}

void CDevicePages::SetActivationCallback(std::function<void()> activate) { m->activate = std::move(activate); }
void CDevicePages::SetBeforeCurrentLostCallback(std::function<void()> callback) {
  m->beforeCurrentLost = std::move(callback);
}
void CDevicePages::SetSyncPossibleCallback(std::function<void(bool)> callback) {
  m->syncPossible = std::move(callback);
}
void CDevicePages::SetCurrentPageCallback(std::function<void(CDevicePageUI*)> callback) {
  m->currentChanged = std::move(callback);
  // Resetting current makes the new callback hear the selected page at once, if there is one.
  m->current = nullptr;
  m->NoteCurrentPage();
}

void CDevicePages::SetLightModeCallback(std::function<void()> callback) {
  m->lightModeChanged = std::move(callback);
  // Devices built later get this observer in BuildPage.
  for (CVantorUSBDevice* device : Devices()) device->SetLightModeObserver(m->lightModeChanged);
}

CDevicePageUI* CDevicePages::CurrentPage() const {
  CVantorUSBDevice* device = CurrentDevice();
  if (!device) return nullptr;
  for (const Impl::PageRecord& r : m->records)
    if (r.page && r.page->GetDevice() == device) return r.page.data();
  return nullptr;
}

CVantorUSBDevice* CDevicePages::CurrentDevice() const {
  CContainerUI* layout = m->SelectLayout();
  if (!layout) return nullptr;
  for (int i = 0; i < layout->GetCount(); ++i) {
    auto* entry = dynamic_cast<CDeviceOptionUI*>(layout->GetItemAt(i));
    // The first entry both shown and selected gives the device; a selected hidden entry counts for
    // nothing.
    if (entry && entry->IsShown() && entry->IsSelected()) return entry->GetDevice();
  }
  return nullptr;
}

std::vector<CVantorUSBDevice*> CDevicePages::Devices() const {
  std::vector<CVantorUSBDevice*> out;
  for (const Impl::PageRecord& r : m->records)
    if (r.page && r.page->GetDevice()) out.push_back(r.page->GetDevice());
  return out;
}

bool CDevicePages::HasVisibleDevice() const {
  int index = -1, count = 0;
  return FirstVisibleEntry(index, count);
}

CDeviceOptionUI* CDevicePages::Entry(int index) const {
  CContainerUI* layout = m->SelectLayout();
  return layout ? dynamic_cast<CDeviceOptionUI*>(layout->GetItemAt(index)) : nullptr;
}

// Selecting moves both switches to the entry's pages, hiding the power switch when its power page
// is -1. Shown entries are then counted: none resets both switches to 0, sync needs more than one,
// one or none clears every device's light sync, and fewer than two synchro-checked unchecks all,
// so three shown with one checked ends with none.
void CDevicePages::ShowEntry(int index, bool visible, bool select) {
  CDeviceOptionUI* entry = Entry(index);
  if (!entry) return;
  // Rechecked at each show, since it depends on which rows are connected now.
  if (visible && entry->GetDevice()) entry->SetVirtual(m->IsVirtual(*entry->GetDevice()));
  entry->SetVisible(visible);
  if (select) {
    if (CTabLayoutUI* pages = m->DeviceSwitch()) pages->SelectItem(entry->GetBoundPageIndex());
    if (CTabLayoutUI* power = m->PowerSwitch()) {
      power->SetVisible(entry->GetPowerPage() >= 0);
      if (entry->GetPowerPage() >= 0) power->SelectItem(entry->GetPowerPage());
    }
  }
  // Applied when select is false too, so hiding an entry also deselects it.
  entry->Select(select);
  if (select) OnDeviceSelected();
  CContainerUI* layout = m->SelectLayout();
  int shown = 0, synchro = 0;
  for (int i = 0; layout && i < layout->GetCount(); ++i) {
    auto* e = dynamic_cast<CDeviceOptionUI*>(layout->GetItemAt(i));
    if (!e || !e->IsShown()) continue;
    ++shown;
    if (e->IsSynchroSelected()) ++synchro;
  }
  if (shown == 0) {
    if (CTabLayoutUI* power = m->PowerSwitch()) power->SelectItem(0);
    if (CTabLayoutUI* pages = m->DeviceSwitch()) pages->SelectItem(0);
  }
  m->UpdateNoDevice();
  if (m->syncPossible) m->syncPossible(shown > 1);
  if (shown <= 1)
    for (CVantorUSBDevice* device : Devices()) device->m_cmdChannel.m_bSyncLight = 0;
  if (synchro < 2)
    for (int i = 0; layout && i < layout->GetCount(); ++i)
      if (auto* e = dynamic_cast<CDeviceOptionUI*>(layout->GetItemAt(i))) e->SetSynchroSelected(false);
  m->NoteCurrentPage();
}

void CDevicePages::HideLostEntry(int index) {
  CDeviceOptionUI* entry = Entry(index);
  if (!entry) return;
  int other = -1;
  // For the current entry the owner is told before anything changes, and the first other shown
  // entry is picked; it is selected after the lost one is hidden, so with none nothing stays
  // selected.
  if (entry->IsShown() && entry->IsSelected()) {
    if (m->beforeCurrentLost) m->beforeCurrentLost();
    CContainerUI* layout = m->SelectLayout();
    for (int i = 0; layout && i < layout->GetCount(); ++i) {
      auto* e = dynamic_cast<CDeviceOptionUI*>(layout->GetItemAt(i));
      if (i != index && e && e->IsShown()) {
        other = i;
        break;
      }
    }
  }
  // However the device went (unplugged, its receiver silent, a failed link
  // switch), its page ends what needs it: a recording or a key capture
  // holds the desktop's keyboard.
  for (const Impl::PageRecord& record : m->records)
    if (record.entry == entry && record.page) record.page->OnDeviceLostUi();
  ShowEntry(index, false, false);
  if (other >= 0) ShowEntry(other, true, true);
}

bool CDevicePages::FirstVisibleEntry(int& index, int& count) const {
  // index gets the first shown entry or -1, count the number shown.
  index = -1;
  count = 0;
  CContainerUI* layout = m->SelectLayout();
  for (int i = 0; layout && i < layout->GetCount(); ++i) {
    auto* e = dynamic_cast<CDeviceOptionUI*>(layout->GetItemAt(i));
    if (!e || !e->IsShown()) continue;
    if (index < 0) index = i;
    ++count;
  }
  return count > 0;
}

// The first selected entry wins even if hidden; its index, type and role are stored, the switches
// follow it, and its page hears OnPageShown. A bound page below 0 leaves the device switch as it
// is.
void CDevicePages::OnDeviceSelected() {
  CContainerUI* layout = m->SelectLayout();
  for (int i = 0; layout && i < layout->GetCount(); ++i) {
    auto* e = dynamic_cast<CDeviceOptionUI*>(layout->GetItemAt(i));
    if (!e || !e->IsSelected()) continue;
    m->selectedIndex = i;
    m->selectedType = e->GetDeviceType();
    m->selectedRole = e->GetRole();
    if (CTabLayoutUI* pages = m->DeviceSwitch(); pages && e->GetBoundPageIndex() >= 0)
      pages->SelectItem(e->GetBoundPageIndex());
    if (CTabLayoutUI* power = m->PowerSwitch()) {
      power->SetVisible(e->GetPowerPage() >= 0);
      if (e->GetPowerPage() >= 0) power->SelectItem(e->GetPowerPage());
    }
    if (e->GetPage()) e->GetPage()->OnPageShown();
    break;
  }
  m->NoteCurrentPage();
}

namespace {
int SelectedShownEntry(CContainerUI* layout) {
  for (int i = 0; layout && i < layout->GetCount(); ++i) {
    auto* e = dynamic_cast<CDeviceOptionUI*>(layout->GetItemAt(i));
    if (e && e->IsShown() && e->IsSelected()) return i;
  }
  return -1;
}
}  // namespace

// Moves to the nearest shown entry before the selected one; at the first shown entry nothing
// changes.
void CDevicePages::SelectPrevious() {
  CContainerUI* layout = m->SelectLayout();
  const int current = SelectedShownEntry(layout);
  if (current < 0) return;
  for (int i = current - 1; i >= 0; --i)
    if (auto* e = Entry(i); e && e->IsShown()) {
      e->Select(true);
      OnDeviceSelected();
      return;
    }
}

// Moves to the nearest shown entry after the selected one; at the last shown entry nothing
// changes.
void CDevicePages::SelectNext() {
  CContainerUI* layout = m->SelectLayout();
  const int current = SelectedShownEntry(layout);
  if (current < 0 || !layout) return;
  for (int i = current + 1; i < layout->GetCount(); ++i)
    if (auto* e = Entry(i); e && e->IsShown()) {
      e->Select(true);
      OnDeviceSelected();
      return;
    }
}

bool CDevicePages::HandleNotify(TNotifyUI& msg) {
  if (!msg.pSender) return false;
  const std::string& name = msg.pSender->GetName();
  if (msg.sType == "click" && EqualsNoCase(name, "device_select_prev")) {
    SelectPrevious();
    return true;
  }
  if (msg.sType == "click" && EqualsNoCase(name, "device_select_next")) {
    SelectNext();
    return true;
  }
  if (msg.sType == "selectchanged" && EqualsNoCase(name, "device_select")) {
    OnDeviceSelected();
    return true;
  }
  if (msg.sType == "selectchanged" && EqualsNoCase(name, "synchro_device_select")) {
    // The images follow the check; the main window decides what synchronised lighting does.
    for (CContainerUI* p = msg.pSender->GetParent(); p; p = p->GetParent())
      if (auto* entry = dynamic_cast<CDeviceOptionUI*>(p)) {
        entry->SetSynchroSelected(msg.wParam != 0);
        break;
      }
    // False after updating the entry, so the main window still handles the check.
    return false;
  }
  return false;
}

// wParam is a known-list row for found and lost, and a page row for link state; lParam 0 means the
// link went down.
bool CDevicePages::HandleMessage(uint32_t message, int64_t wParam, int64_t lParam) {
  switch (message) {
    case kMsgDeviceFound: m->Found(static_cast<int>(wParam)); break;
    case kMsgDeviceLost: m->Lost(static_cast<int>(wParam)); break;
    case kMsgLinkState: {
      Impl::PageRecord* record = m->RecordOfPageRow(static_cast<int>(wParam));
      // A state for a page row with no page counts as handled.
      if (!record) return true;
      const int index = m->EntryIndexOf(*record);
      if (lParam == 0) {
        HideLostEntry(index);
        DebugOutput("2.4gcesvdfherhue 1");
      } else if (record->entry && !record->entry->IsShown()) {
        int first = -1, count = 0;
        ShowEntry(index, true, !FirstVisibleEntry(first, count));
      }
      break;
    }
    // Other messages return false without the light-mode callback.
    default: return false;
  }
  // A device that came or went takes its light mode with it.
  if (m->lightModeChanged) m->lightModeChanged();
  return true;
}

void CDevicePages::SetWindowActive(bool on) {
  for (CVantorUSBDevice* d : Devices()) d->SetWindowActive(on);
}
void CDevicePages::SetPollPaused(bool paused) {
  // Written straight to each device's flag, with no call into the device.
  for (CVantorUSBDevice* d : Devices()) d->m_bPollPaused = paused;
}
void CDevicePages::SetControlLight(bool on) {
  for (CVantorUSBDevice* d : Devices()) d->SetControlLight(on);
}

const CKnownDeviceList& CDevicePages::KnownDevices() const { return m->list; }
int CDevicePages::PageCount() const { return static_cast<int>(m->records.size()); }
CDevicePageUI* CDevicePages::Page(int index) const {
  // Indices follow build order; out of range gives null.
  return index >= 0 && index < PageCount() ? m->records[static_cast<size_t>(index)].page.data() : nullptr;
}
CDevicePageUI* CDevicePages::PageForRow(int pageRow) const {
  Impl::PageRecord* r = m->RecordOfPageRow(pageRow);
  return r ? r->page.data() : nullptr;
}
bool CDevicePages::PermissionHintShown() const { return m->permissionHint; }
uint64_t CDevicePages::DiscoveryPasses() const { return m->discovery ? m->discovery->Passes() : 0; }

CControlUI* CDevicePages::CreateControl(const std::string& type) {
  // A type named by a device class's page gets that class's page, or a plain CDevicePageUI without
  // a factory; selector entry and power element follow, and anything else goes to the window's
  // factory.
  if (const DeviceClassRow* row = FindDeviceClassByPage(type))
    return row->createPage ? row->createPage() : new CDevicePageUI();
  if (EqualsNoCase(type, "DeviceOption")) return new CDeviceOptionUI();
  if (EqualsNoCase(type, "MpDevicePower")) return new CMpDevicePowerUI();
  return m->wnd.CreateControl(type);
}

}  // namespace tarn
