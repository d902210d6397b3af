#pragma once
// What the update check asks about and how it reads the answers: the table of
// updatable products, the request body, the installed and offered versions.
// Answers come from a server and are outside input: every reader here takes
// any bytes and never throws.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

struct UpdateModelRow {
  int nKind = 0;  // 0: decimal versions; 1, 2: hexadecimal versions
  int nLink = 1;  // 1: wired; -1: through the receiver
  int64_t nVersion = 0;
  std::string strVendor, strModelCode, strModelName, strDisplayName, strVersionText;

  bool IsHexadecimal() const { return nKind != 0; }
};

// Rows 0-2 follow the first three device selector entries; row 3 ("ALL") is
// the application.
constexpr size_t kUpdateDeviceRows = 3;
const std::array<UpdateModelRow, 4>& UpdateModelTable();

// "QUVEX_1_ZT3K1_Tarn_1"; "NULL" for a row whose version is 0.
std::string ApplicationKey(const UpdateModelRow& row);
// "app_key=<key>&version=<%x or %d>". The request sends it with its
// terminating zero byte.
std::string UpdateRequestBody(const UpdateModelRow& row);

// "1.0.9" -> 109: the dots removed, the rest read as a decimal number. 0 when
// nothing is left, a character is not a digit or the number does not fit.
int64_t ParseDottedVersion(const std::string& text);
// A version number as the server writes it (base 16 or 10, optional "0x" for
// base 16). False for anything else or a number above 2^31 - 1.
bool ParseOfferedVersion(const std::string& text, bool hexadecimal, int64_t& version);

// The installed version as shown: "V%04x" for hexadecimal rows; for decimal
// rows the version text, or "V%d" once the server answered.
std::string InstalledVersionText(const UpdateModelRow& row, bool answered);

struct UpdateAnswer {
  std::string strPath, strName, strVersionName, strVersion, strSha256, strSignature;
  int nDeviceId = 0;
};
// Reads the server's JSON object; members of the wrong type read as empty.
// False when the text is not a JSON object.
bool ParseUpdateAnswer(const std::string& text, UpdateAnswer& answer);

// What a device selector entry tells about the installed firmware.
struct InstalledDevice {
  bool bPresent = false;
  bool bViaReceiver = false;
  uint16_t nWiredVersion = 0;     // HID version of the device's wired interface
  uint16_t nReceiverVersion = 0;  // HID version of the receiver
};
// The model table with the installed versions filled in, rows of version 0
// left out: devices[i] fills row i, appVersion the application row.
std::vector<UpdateModelRow> BuildUpdateRows(const std::array<InstalledDevice, kUpdateDeviceRows>& devices,
                                            int64_t appVersion);

}  // namespace tarn
