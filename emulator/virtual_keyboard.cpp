/*
 * Keeps one firmware model behind two slots, cable and receiver, each holding the bus, name and
 * HID node it was plugged with, plus a latency that outlives the node. Plug builds a node whose
 * output-report handler runs the firmware under m_mutex, and Unplug takes a slot's contents out
 * under the lock before unplugging the node and the bus. The mutex guards the firmware, slots,
 * version and latencies, and nodes are called only with it released. The destructor unplugs both
 * links.
 */
#include "emulator/virtual_keyboard.h"

#include "emulator/keyboard_report_descriptor.h"

namespace tarn::emu {
namespace {

// Cable maps to slot 0; any other link value, receiver included, maps to slot 1.
size_t Slot(KeyboardLink link) { return link == KeyboardLink::Cable ? 0 : 1; }

}  // namespace

CVirtualKeyboard::CVirtualKeyboard(KeyboardLink made) : m_firmware(made) {}

CVirtualKeyboard::~CVirtualKeyboard() {
  Unplug(KeyboardLink::Cable);
  Unplug(KeyboardLink::Receiver);
}

void CVirtualKeyboard::SetHidVersion(uint16_t version) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_nHidVersion = version;
}

std::string CVirtualKeyboard::Plug(CVirtualBus& bus, KeyboardLink link, const std::string& name) {
  // Replugging a link first removes its old node from its bus, so a slot never leaves a node
  // behind.
  Unplug(link);
  HidNodeInfo info;
  info.vendorId = kVirtualVendorId;
  info.productId = link == KeyboardLink::Cable ? kVirtualCableProductId : kVirtualReceiverProductId;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    info.versionNumber = m_nHidVersion;
  }
  info.interfaceNumber = 1;
  info.reportDescriptor = KeyboardInterfaceDescriptor();
  // The handler captures this, so it must not run after the keyboard is gone; the firmware is told
  // which link each report came by.
  auto node = std::make_shared<CVirtualHidDevice>(std::move(info), [this, link](const uint8_t* report, size_t length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_firmware.HandleOutputReportVia(link, report, length);
  });
  // Latency locks m_mutex itself, so it is read here before the lock below is taken; the mutex is
  // not recursive.
  node->SetReplyDelay(Latency(link));
  std::string nodeName = bus.Plug(name, node);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_buses[Slot(link)] = &bus;
  m_names[Slot(link)] = name;
  m_nodes[Slot(link)] = std::move(node);
  return nodeName;
}

void CVirtualKeyboard::Unplug(KeyboardLink link) {
  CVirtualBus* bus;
  std::string name;
  std::shared_ptr<CVirtualHidDevice> node;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    bus = m_buses[Slot(link)];
    name = m_names[Slot(link)];
    // Moving the node out empties the slot, so a second Unplug of the same link returns at the
    // null check; the name stays but is unused until the next Plug.
    node = std::move(m_nodes[Slot(link)]);
    m_buses[Slot(link)] = nullptr;
  }
  if (!node) return;
  // Node and bus are unplugged with the lock released, since the node's handler locks m_mutex.
  node->Unplug();
  if (bus) bus->Unplug(name);
}

std::shared_ptr<CVirtualHidDevice> CVirtualKeyboard::Node(KeyboardLink link) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nodes[Slot(link)];
}

void CVirtualKeyboard::SetLatency(KeyboardLink link, int ms) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Negative values clamp to 0; -5 stores 0.
  m_latencyMs[Slot(link)] = ms < 0 ? 0 : ms;
  if (m_nodes[Slot(link)]) m_nodes[Slot(link)]->SetReplyDelay(m_latencyMs[Slot(link)]);
}

int CVirtualKeyboard::Latency(KeyboardLink link) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_latencyMs[Slot(link)];
}

void CVirtualKeyboard::Notify(KeyboardLink link, uint16_t value) {
  std::shared_ptr<CVirtualHidDevice> node;
  Report report;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    node = m_nodes[Slot(link)];
    // The report is built under the lock but sent after it is released, keeping the node call
    // outside the mutex.
    report = m_firmware.MakeNotificationReport(value);
  }
  if (node) node->SendInputReport(report);
}

void CVirtualKeyboard::WithFirmware(const std::function<void(CKeyboardFirmware&)>& use) {
  std::lock_guard<std::mutex> lock(m_mutex);
  use(m_firmware);
}

}  // namespace tarn::emu
