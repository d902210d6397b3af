/*
 * Describes the updatable products and turns them into server requests. It also reads version
 * numbers and the server's JSON answer. BuildUpdateRows fills the model table with installed
 * versions, and the other functions format request bodies and version text or parse versions and
 * answers from those rows.
 */
#include "update/update_model.h"

#include <cctype>
#include <cstdarg>
#include <limits>

#include "platform/string_format.h"
#include "profile/json_file.h"

namespace tarn {
namespace {

// The attribute lets the compiler check each call's arguments against its printf format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = VFormat(format, args);
  va_end(args);
  return text;
}

}  // namespace

const std::array<UpdateModelRow, 4>& UpdateModelTable() {
  static const std::array<UpdateModelRow, 4> table = {{
      {1, 1, 0, "QUVEX", "ZT3M1", "Wren", "Wren", ""},
      {1, 1, 0, "QUVEX", "ZT3K1", "Tarn", "Tarn", ""},
      {2, 1, 0, "QUVEX", "ZT3K2_1", "Fenn", "Fenn", ""},
      {0, 1, 0, "QUVEX", "ALL", "Tarn", "AP", "V1.0.0.0"},
  }};
  return table;
}

std::string ApplicationKey(const UpdateModelRow& row) {
  // A row with no installed version has no key; otherwise a receiver row ends in "_-1" instead of
  // "_1".
  if (row.nVersion == 0) return "NULL";
  return row.strVendor + "_" + std::to_string(row.nKind) + "_" + row.strModelCode + "_" + row.strModelName + "_" +
         std::to_string(row.nLink);
}

std::string UpdateRequestBody(const UpdateModelRow& row) {
  // Hexadecimal rows send the version in hex: 0x105 goes out as "version=105", and a decimal 109
  // as "version=109".
  return Format(row.IsHexadecimal() ? "app_key=%s&version=%llx" : "app_key=%s&version=%lld",
                ApplicationKey(row).c_str(), static_cast<long long>(row.nVersion));
}

int64_t ParseDottedVersion(const std::string& text) {
  int64_t value = 0;
  bool digits = false;
  for (char c : text) {
    if (c == '.') continue;
    if (c < '0' || c > '9') return 0;
    // Rejects before multiplying, so value * 10 + digit never passes 2^31 - 1: "1..2" gives 12,
    // while "" and "." give 0.
    if (value > (std::numeric_limits<int32_t>::max() - (c - '0')) / 10) return 0;
    value = value * 10 + (c - '0');
    digits = true;
  }
  return digits ? value : 0;
}

bool ParseOfferedVersion(const std::string& text, bool hexadecimal, int64_t& version) {
  size_t start = 0;
  // A bare "0x" is not skipped, so its 'x' fails the digit test below.
  if (hexadecimal && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) start = 2;
  if (start >= text.size()) return false;
  int base = hexadecimal ? 16 : 10;
  int64_t value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (std::isdigit(c)) digit = c - '0';
    else if (hexadecimal && std::isxdigit(c)) digit = std::tolower(c) - 'a' + 10;
    else return false;
    if (value > (std::numeric_limits<int32_t>::max() - digit) / base) return false;
    value = value * base + digit;
  }
  version = value;
  return true;
}

std::string InstalledVersionText(const UpdateModelRow& row, bool answered) {
  // 0x105 shows as "V0105"; decimal rows show their table text until the server has answered.
  if (row.IsHexadecimal()) return Format("V%04llx", static_cast<long long>(row.nVersion));
  return answered ? Format("V%lld", static_cast<long long>(row.nVersion)) : row.strVersionText;
}

bool ParseUpdateAnswer(const std::string& text, UpdateAnswer& answer) {
  // Cleared first, so a false return leaves an empty answer.
  answer = UpdateAnswer{};
  Json::Value document;
  if (!ParseJsonText(text, document) || !document.isObject()) return false;
  answer.strPath = JsonString(document, "path");
  answer.strName = JsonString(document, "name");
  answer.strVersionName = JsonString(document, "version_name");
  answer.strVersion = JsonString(document, "version");
  answer.strSha256 = JsonString(document, "sha256");
  answer.strSignature = JsonString(document, "signature");
  const Json::Value& deviceId = JsonMember(document, "device_id");
  // A missing or non-integer device_id reads as 0.
  answer.nDeviceId = deviceId.isIntegral() ? JsonAsInt(deviceId) : 0;
  return true;
}

std::vector<UpdateModelRow> BuildUpdateRows(const std::array<InstalledDevice, kUpdateDeviceRows>& devices,
                                            int64_t appVersion) {
  std::vector<UpdateModelRow> rows;
  const auto& table = UpdateModelTable();
  for (size_t i = 0; i < table.size(); ++i) {
    UpdateModelRow row = table[i];
    if (i < kUpdateDeviceRows) {
      const InstalledDevice& device = devices[i];
      // An absent device gives 0; a receiver link takes the receiver's version and a wired one the
      // device's.
      row.nVersion = !device.bPresent ? 0 : device.bViaReceiver ? device.nReceiverVersion : device.nWiredVersion;
      if (device.bPresent && device.bViaReceiver) row.nLink = -1;
    } else {
      row.nVersion = appVersion;
    }
    // Rows with version 0 are dropped, so result indexes need not match table indexes.
    if (row.nVersion != 0) rows.push_back(row);
  }
  return rows;
}

}  // namespace tarn
