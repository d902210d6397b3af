/*
 * Maps an AudioStyleInfo record to and from the "AudioLightInfo" object inside a JSON "Device"
 * member. It also packs the chosen style's colour into the fixed block sent to the capture
 * program. CAudioStyleDocument holds that "Device" member in m_device: Load takes it from the user
 * file or falls back to Reset, Reset copies it from the default file and saves, and Set writes a
 * record into it and saves. Get reads the record back from m_device, so it reflects every Set made
 * since the last Load or Reset.
 */
#include "lighting/audio_style.h"

#include <algorithm>

#include "profile/json_file.h"

namespace tarn::lighting {

namespace {

constexpr const char* kDeviceKey = "Device";
constexpr const char* kInfoKey = "AudioLightInfo";
constexpr const char* kStyleKey = "nAudioStyle";
constexpr const char* kComponentLetters = "RGB";

// Name keys count from 1 but colour keys count from 0, so style 2 reads "nStyleName3" and takes
// its green from "nStyleG2".
std::string NameKey(unsigned style) { return "nStyleName" + std::to_string(style + 1); }
std::string ColourKey(unsigned style, unsigned component) {
  return std::string("nStyle") + kComponentLetters[component] + std::to_string(style);
}

// Stored colour values are limited to 0-9, so 12 is kept as 9 and -3 as 0.
uint8_t ClampColour(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, kAudioStyleColourMax)); }

// Writes little-endian, so 7 becomes 07 00 00 00 at out[at] through out[at+3]; the caller keeps
// at+4 within the vector.
void PutInt32(std::vector<uint8_t>& out, std::size_t at, int32_t v) {
  for (unsigned k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
}

}  // namespace

void AudioStyleInfo::SetColour(unsigned s, unsigned component, int value) {
  // Indices out of range wrap instead of failing: style 5, component 4 lands at 1*3+1 = 4, which
  // is the green of style 1.
  colours[(s % 4) * 3 + component % 3] = ClampColour(value);
}

const std::string& DefaultAudioStyleName(unsigned style) {
  static const std::array<std::string, kAudioStyleCount> kNames = {"第一组", "第二组", "第三组", "第四组"};
  return kNames[style % kAudioStyleCount];
}

AudioStyleInfo ReadAudioStyleInfo(const Json::Value& device) {
  const Json::Value& info = JsonMember(device, kInfoKey);
  AudioStyleInfo r;
  const int64_t style = JsonInt64(info, kStyleKey);
  // A missing value, a negative value and any value of 4 or more all become style 0.
  r.style = style >= 0 && style < kAudioStyleCount ? static_cast<uint8_t>(style) : 0;
  for (unsigned s = 0; s < kAudioStyleCount; ++s) {
    r.names[s] = JsonString(info, NameKey(s).c_str());
    for (unsigned c = 0; c < 3; ++c) r.colours[s * 3 + c] = ClampColour(JsonInt64(info, ColourKey(s, c).c_str()));
  }
  return r;
}

void WriteAudioStyleInfo(const AudioStyleInfo& r, Json::Value& device) {
  Json::Value& info = JsonObjectMember(device, kInfoKey);
  if (!info.isObject()) info = Json::Value(Json::objectValue);
  info[kStyleKey] = r.style;
  for (unsigned s = 0; s < kAudioStyleCount; ++s) {
    info[NameKey(s)] = r.names[s];
    for (unsigned c = 0; c < 3; ++c) info[ColourKey(s, c)] = r.colours[s * 3 + c];
  }
}

std::vector<uint8_t> BuildStyleColourBlock(const AudioStyleInfo& info) {
  std::vector<uint8_t> block(kStyleColourBlockSize, 0);
  const unsigned s = info.style % kAudioStyleCount;
  const uint8_t green = info.Colour(s, 1);
  PutInt32(block, 0, info.Colour(s, 0));
  // A stored green of 0 is sent as 1; bytes 12-39 of the 40 stay zero.
  PutInt32(block, 4, green == 0 ? 1 : green);
  PutInt32(block, 8, info.Colour(s, 2));
  return block;
}

CAudioStyleDocument::CAudioStyleDocument(std::string userPath, std::string defaultPath)
    : m_userPath(std::move(userPath)), m_defaultPath(std::move(defaultPath)) {}

void CAudioStyleDocument::Load() {
  const Json::Value user = ReadJsonFile(m_userPath);
  // A user file without an object "Device" falls through to Reset, which then also rewrites the
  // user file.
  if (JsonMember(user, kDeviceKey).isObject()) {
    m_device = user[kDeviceKey];
    return;
  }
  Reset();
}

void CAudioStyleDocument::Reset() {
  const Json::Value shipped = ReadJsonFile(m_defaultPath);
  const Json::Value& device = JsonMember(shipped, kDeviceKey);
  // Without a shipped file the document stays as it was: nothing the user
  // had is thrown away for an empty default.
  if (!device.isObject()) return;
  m_device = device;
  Save();
}

int CAudioStyleDocument::Set(const AudioStyleInfo& info) {
  WriteAudioStyleInfo(info, m_device);
  return Save();
}

int CAudioStyleDocument::Save() const {
  Json::Value root(Json::objectValue);
  // A document that was never loaded is saved as an empty object rather than null.
  root[kDeviceKey] = m_device.isNull() ? Json::Value(Json::objectValue) : m_device;
  return WriteJsonFile(root, m_userPath);
}

}  // namespace tarn::lighting
