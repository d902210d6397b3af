/*
 * Links each device page's power reports to the tray. The constructor installs on every page an
 * observer that passes the page index, the entry's name text id and the raw block to
 * CBatteryStatus, then resets the tooltip. The destructor clears these observers because they
 * capture this. Refresh drops the lines of pages whose entry is missing or hidden.
 */
#include "app/tray_battery.h"

#include "app/pages/device_option_ui.h"
#include "app/pages/device_page_ui.h"
#include "app/pages/device_pages.h"
#include "ui/tray_icon.h"

namespace tarn {

CTrayBattery::CTrayBattery(CDevicePages& pages, CTrayIcon& tray, Translate translate)
    : m_pages(pages), m_tray(tray), m_status(m_notifications, std::move(translate)) {
  for (int i = 0; i < m_pages.PageCount(); ++i) {
    CDevicePageUI* page = m_pages.Page(i);
    if (page == nullptr) continue;
    page->SetPowerObserver([this, i, page](const uint8_t* block, size_t length) {
      CDeviceOptionUI* entry = page->GetOption();
      // Reports for an entry that is missing or hidden are ignored, so such a page adds no line.
      if (entry == nullptr || !entry->IsShown()) return;
      m_status.OnPowerStatus(i, entry->GetNameTextId(), block, length);
      m_tray.SetToolTip(m_status.TooltipText());
    });
  }
}

CTrayBattery::~CTrayBattery() {
  for (int i = 0; i < m_pages.PageCount(); ++i)
    if (CDevicePageUI* page = m_pages.Page(i)) page->SetPowerObserver(nullptr);
}

void CTrayBattery::Refresh() {
  for (int i = 0; i < m_pages.PageCount(); ++i) {
    CDevicePageUI* page = m_pages.Page(i);
    CDeviceOptionUI* entry = page != nullptr ? page->GetOption() : nullptr;
    if (entry == nullptr || !entry->IsShown()) m_status.OnDeviceGone(i);
  }
  m_tray.SetToolTip(m_status.TooltipText());
}

}  // namespace tarn
