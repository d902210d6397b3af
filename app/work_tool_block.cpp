/*
 * Builds the reply block from the device class table. DevicePageKinds maps each class row to its
 * vendor id, its product id and the cable type of its kind. BuildWorkToolBlock writes the header,
 * the count and the rows into a zeroed block.
 */
#include "app/work_tool_block.h"

#include "app/pages/device_classes.h"

namespace tarn {
namespace {

void PutValue(std::vector<uint8_t>& block, size_t offset, uint32_t value) {
  // Lowest byte first: a value of 0x0102 is written as 02 01 00 00.
  for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<WorkToolRow> DevicePageKinds() {
  std::vector<WorkToolRow> rows;
  for (const DeviceClassRow& row : DeviceClasses())
    rows.push_back({row.vendorId, row.productId, KindRow(row.kind).cableType});
  return rows;
}

std::vector<uint8_t> BuildWorkToolBlock(const std::vector<WorkToolRow>& rows) {
  std::vector<uint8_t> block(kWorkToolBlockSize, 0);
  const uint32_t head[] = {2, 3, 0, 2};
  for (size_t i = 0; i < 4; ++i) PutValue(block, i * 4, head[i]);
  constexpr size_t kFirstRow = 20;
  constexpr size_t kRowSize = 12;
  // (1024 − 20) / 12 gives 83 rows. A 90-row table writes only the first 83 rows and a count of
  // 83.
  size_t fit = (kWorkToolBlockSize - kFirstRow) / kRowSize;
  size_t count = rows.size() < fit ? rows.size() : fit;
  PutValue(block, 16, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    size_t at = kFirstRow + i * kRowSize;
    PutValue(block, at, rows[i].vendorId);
    PutValue(block, at + 4, rows[i].productId);
    PutValue(block, at + 8, rows[i].deviceType);
  }
  return block;
}

}  // namespace tarn
