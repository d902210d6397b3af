#pragma once
// The four named sound-light styles of the audio capture program, kept in
// "AudioFile.json" as {"Device": {"AudioLightInfo": {...}}}, and the colour
// block the capture program is sent.
#include <json/json.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn::lighting {

inline constexpr unsigned kAudioStyleCount = 4;
inline constexpr uint8_t kAudioStyleColourMax = 9;
// Copy-data kind of the style colour block, and its size.
inline constexpr int64_t kStyleColourKind = 10;
inline constexpr std::size_t kStyleColourBlockSize = 40;

struct AudioStyleInfo {
  uint8_t style = 0;                                    // 0-3
  std::array<std::string, kAudioStyleCount> names;      // UTF-8
  std::array<uint8_t, kAudioStyleCount * 3> colours{};  // red, green, blue of each style, 0-9
  bool operator==(const AudioStyleInfo&) const = default;

  uint8_t Colour(unsigned style, unsigned component) const { return colours[(style % 4) * 3 + component % 3]; }
  void SetColour(unsigned style, unsigned component, int value);
};

// The name an empty style name is shown as ("第一组" ... "第四组").
const std::string& DefaultAudioStyleName(unsigned style);

// The record of a document (the "Device" member). Missing keys read as 0 and
// empty names; a style outside 0-3 reads as 0, colours clamp to 0-9.
AudioStyleInfo ReadAudioStyleInfo(const Json::Value& device);
// Writes all 20 keys into the document's "AudioLightInfo".
void WriteAudioStyleInfo(const AudioStyleInfo& info, Json::Value& device);

// The block sent with kind 10: the current style's red, green and blue as
// little-endian int32 (green 0 goes as 1, which the capture program takes
// as its own default), then zeros.
std::vector<uint8_t> BuildStyleColourBlock(const AudioStyleInfo& info);

// The audio document and its file.
class CAudioStyleDocument {
 public:
  // userPath: the user's "AudioFile.json"; defaultPath: the shipped one.
  CAudioStyleDocument(std::string userPath, std::string defaultPath);

  // Reads the user file; when that gives nothing, the default file's
  // "Device" becomes the document and the user file is written.
  void Load();
  // After a profile reset: the default's content replaces the user file.
  void Reset();
  AudioStyleInfo Get() const { return ReadAudioStyleInfo(m_device); }
  // Keeps the record in the document and writes the file. 0 on success.
  int Set(const AudioStyleInfo& info);
  const Json::Value& Document() const { return m_device; }

 private:
  int Save() const;

  std::string m_userPath;
  std::string m_defaultPath;
  Json::Value m_device;
};

}  // namespace tarn::lighting
