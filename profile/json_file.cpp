/*
 * Reads and writes the program's JSON documents and gives throw-free accessors over parsed values.
 * Reading runs ReadJsonFileState, then ReadRegularFile with a size cap, then ParseJsonText, and
 * maps each error code to a JsonFileState. Writing runs FormatStyledJson, then
 * WriteFileAtomically. Before the styled writer runs, a copy of the value has blank-ended comments
 * trimmed, and strings or member names the writer would alter are swapped for numbered
 * placeholders. The placeholders are then put back as raw bytes and every line end becomes CR LF.
 */
#include "profile/json_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/debug_output.h"
#include "platform/settings_file.h"

namespace tarn {

namespace {

// A single function-local static, so each accessor that misses can return a reference that stays
// valid for the whole run.
const Json::Value& NullValue() {
  static const Json::Value null;
  return null;
}

// Encodes one code point as one to four bytes, for example U+00E9 as 0xC3 0xA9 and U+20AC as 0xE2
// 0x82 0xAC. Its only caller, WideToUtf8, keeps cp within range and outside the surrogates.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool ParseJsonText(const std::string& text, Json::Value& out) {
  // Cleared first so that every failure path leaves out null, which ReadJsonFile relies on.
  out = Json::Value();
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  builder["allowComments"] = true;
  builder["stackLimit"] = kJsonNestingLimit;
  // A stray character after the root is damage, not something to drop silently.
  builder["failIfExtra"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // Parsed into a separate value and swapped in only on success, so a half-built tree never
  // reaches out.
  Json::Value parsed;
  std::string errors;
  bool ok = false;
  try {
    // The reader throws (instead of failing) when the nesting limit is hit.
    ok = reader->parse(text.data(), text.data() + text.size(), &parsed, &errors);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return false;
  out.swap(parsed);
  return true;
}

JsonFileState ReadJsonFileState(const std::string& path, Json::Value& out) {
  out = Json::Value();
  std::string bytes;
  int error = ReadRegularFile(path, bytes, kJsonMaxFileSize);
  DebugOutputF("readjsonFile 错误吗：：%d\n", error);
  // The switch below picks the state from this code, and 0 means the bytes were read. errno is set
  // from it so a caller reporting the failure sees the same reason.
  if (error != 0) errno = error;  // for the caller's report
  switch (error) {
    case 0:
      break;
    case ENOENT:
    case ENOTDIR:
      return JsonFileState::Missing;
    case EISDIR:
      return JsonFileState::Folder;
    case EINVAL:
    case EFBIG:
    case ENXIO:  // a FIFO or socket nobody serves
      return JsonFileState::NotAFile;
    default:
      return JsonFileState::Unreadable;
  }
  // An empty file counts as Missing rather than Damaged, so update paths treat it as holding
  // nothing worth keeping.
  if (bytes.empty()) {
    DebugOutput(path);
    return JsonFileState::Missing;
  }
  return ParseJsonText(bytes, out) ? JsonFileState::Read : JsonFileState::Damaged;
}

// The state is dropped, because ReadJsonFileState has already left value null for anything but
// Read.
Json::Value ReadJsonFile(const std::string& path) {
  Json::Value value;
  ReadJsonFileState(path, value);
  return value;
}

namespace {

bool IsValidUtf8(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > n) return false;
    // The lead byte keeps 7 - len payload bits: 0x7F >> 2 = 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // This is the smallest code point each length may carry. C0 80 decodes to 0, which is below
    // 0x80, so that overlong form is refused, as are surrogates and values above U+10FFFF.
    const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

// Text the writer cannot carry as it is: it turns bytes that are not UTF-8
// into U+FFFD, and it cuts member names at their first NUL byte (a key
// "MacroInfo\0x" would come back as a second "MacroInfo" that hides the
// first). A UUID or name written by another program would come back changed.
bool NeedsRawText(const std::string& text) {
  return text.find('\0') != std::string::npos || !IsValidUtf8(text);
}

// Such strings and member names go through the writer as placeholders and are
// put back as their own bytes.
void SwapOutRawStrings(Json::Value& value, const std::string& marker, std::vector<std::string>& raw) {
  // Each swapped text takes the next index in raw, and its placeholder is marker plus that index,
  // so placeholder i always maps back to raw[i].
  if (value.isString()) {
    std::string text = value.asString();
    if (!NeedsRawText(text)) return;
    value = marker + std::to_string(raw.size());
    raw.push_back(std::move(text));
  } else if (value.isObject()) {
    // getMemberNames returns its own list of names, so removing and re-adding members in this loop
    // does not disturb it. Children are swapped before their member is renamed, so the moved value
    // carries them.
    for (const std::string& name : value.getMemberNames()) {
      SwapOutRawStrings(value[name], marker, raw);
      if (!NeedsRawText(name)) continue;
      Json::Value member;
      value.removeMember(name, &member);
      value[marker + std::to_string(raw.size())] = std::move(member);
      raw.push_back(name);
    }
  } else if (value.isArray()) {
    for (auto& member : value) SwapOutRawStrings(member, marker, raw);
  }
}

// A read-only twin of SwapOutRawStrings, so the value is copied only when something will actually
// be swapped.
bool HasRawStrings(const Json::Value& value) {
  if (value.isString()) return NeedsRawText(value.asString());
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames())
      if (NeedsRawText(name) || HasRawStrings(value[name])) return true;
  } else if (value.isArray()) {
    for (const auto& member : value)
      if (HasRawStrings(member)) return true;
  }
  return false;
}

// The writer takes a comment that ends in a space for the indentation of the
// next line and goes on on the comment's line: the bracket after a value
// commented "// note " would vanish into the comment, and the file would not
// read again. Such comments are written without their trailing blanks.
constexpr Json::CommentPlacement kCommentPlacements[] = {Json::commentBefore, Json::commentAfterOnSameLine,
                                                         Json::commentAfter};

bool EndsInBlank(const std::string& comment) {
  return !comment.empty() && (comment.back() == ' ' || comment.back() == '\t');
}

bool HasBlankEndedComments(const Json::Value& value) {
  for (Json::CommentPlacement placement : kCommentPlacements)
    if (value.hasComment(placement) && EndsInBlank(value.getComment(placement))) return true;
  for (const Json::Value& member : value)
    if (HasBlankEndedComments(member)) return true;
  return false;
}

void TrimCommentEnds(Json::Value& value) {
  for (Json::CommentPlacement placement : kCommentPlacements) {
    if (!value.hasComment(placement)) continue;
    std::string comment = value.getComment(placement);
    if (!EndsInBlank(comment)) continue;
    while (EndsInBlank(comment)) comment.pop_back();
    value.setComment(comment, placement);
  }
  for (Json::Value& member : value) TrimCommentEnds(member);
}

std::string QuotedRaw(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string StyledText(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // The stored layout is exactly this writer's; the newer stream writer
  // indents differently.
  Json::StyledWriter writer;
  return writer.write(value);
#pragma GCC diagnostic pop
}

}  // namespace

std::string FormatStyledJson(const Json::Value& value) {
  std::vector<std::string> raw;
  // A control character starts the marker, so no text of ours looks like it.
  const std::string marker = "\x1ftarn-raw-" + std::to_string(reinterpret_cast<uintptr_t>(&raw)) + "-";
  std::string text;
  // Both checks run on the original value, so the common case is written without copying it.
  const bool rawStrings = HasRawStrings(value);
  const bool blankEndedComments = HasBlankEndedComments(value);
  if (rawStrings || blankEndedComments) {
    Json::Value copy = value;
    // Comments are trimmed before strings are swapped, and both steps work on the copy, leaving
    // the caller's value untouched.
    if (blankEndedComments) TrimCommentEnds(copy);
    if (rawStrings) SwapOutRawStrings(copy, marker, raw);
    text = StyledText(copy);
  } else {
    text = StyledText(value);
  }
  for (size_t i = 0; i < raw.size(); ++i) {
    std::string placeholder = "\"\\u001f" + marker.substr(1) + std::to_string(i) + "\"";
    size_t at = text.find(placeholder);
    // Each index occurs once in the text, so replacing the first match is enough.
    if (at != std::string::npos) text.replace(at, placeholder.size(), QuotedRaw(raw[i]));
  }
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  // Turns every LF into CR LF. A CR already before an LF is skipped and re-added with that LF, so
  // an existing CR LF never becomes CR CR LF, while a lone CR passes through.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // keep CR LF single
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

int WriteJsonFile(const Json::Value& value, const std::string& path) {
  // Return codes are 1 for an empty path, 2 when formatting threw and 3 when the atomic write
  // failed.
  if (path.empty()) return 1;
  std::string bytes;
  try {
    bytes = FormatStyledJson(value);
  } catch (const std::exception&) {
    return 2;
  }
  return WriteFileAtomically(path, bytes) ? 0 : 3;
}

std::string FormatTimeStampName(int year, int month, int day, int hour, int minute, int second,
                                int millisecond) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "%d_%02d_%02d_%02d_%02d_%02d_%03d", year, month, day, hour,
                minute, second, millisecond);
  return buffer;
}

std::string MakeTimeStampName() {
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  time_t seconds = tv.tv_sec;
  struct tm local {};
  ::localtime_r(&seconds, &local);
  // struct tm counts years from 1900 and months from 0, and tv_usec / 1000 gives milliseconds from
  // 0 to 999.
  return FormatTimeStampName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
}

std::wstring Utf8ToWide(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    uint32_t cp = 0;
    size_t len = 0;
    uint32_t min = 0;
    if (c < 0x80) {
      out += static_cast<wchar_t>(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, len = 2, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, len = 3, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, len = 4, min = 0x10000;
    } else {
      // A stray continuation byte or a lead byte of 0xF8 and up becomes one U+FFFD and advances by
      // one byte.
      out += L'\xFFFD';
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k < len && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    // Short, overlong, surrogate and out-of-range sequences each become one U+FFFD. For E2 82 41,
    // k stops at 2, so one U+FFFD is emitted and then 'A' is decoded on its own.
    if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += L'\xFFFD';
      i += k;  // skip the lead byte and the continuation bytes it owned
      continue;
    }
    out += static_cast<wchar_t>(cp);
    i += len;
  }
  return out;
}

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    auto cp = static_cast<uint32_t>(w);
    // Surrogates and values above U+10FFFF cannot be encoded, so they become U+FFFD. A negative
    // wchar_t casts to at least 0x80000000 and lands here too.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

std::string GetFileTitle(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The dot is sought only after the last separator. "x.tar.gz" gives "x.tar", ".hidden" gives an
  // empty title and "a.d/name" gives "name".
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

const Json::Value& JsonMember(const Json::Value& value, const char* key) {
  // The type check keeps find to objects, and find returns null for a missing key instead of
  // throwing.
  if (!value.isObject()) return NullValue();
  const Json::Value* found = value.find(key, key + std::strlen(key));
  return found ? *found : NullValue();
}

const Json::Value& JsonElement(const Json::Value& value, Json::ArrayIndex index) {
  // The index is checked against size, so a short array gives the shared null and never an element
  // past its end.
  if (!value.isArray() || index >= value.size()) return NullValue();
  return value[index];
}

Json::ArrayIndex JsonArraySize(const Json::Value& value) { return value.isArray() ? value.size() : 0; }

bool JsonHas(const Json::Value& value, const char* key) { return !JsonMember(value, key).isNull(); }

int64_t JsonAsInt64(const Json::Value& value, int64_t fallback) {
  switch (value.type()) {
    case Json::intValue:
      return value.asInt64();
    case Json::uintValue:
      return static_cast<int64_t>(value.asUInt64());
    case Json::booleanValue:
      return value.asBool() ? 1 : 0;
    case Json::realValue: {
      double d = value.asDouble();
      // Reals are truncated toward zero, so 3.9 reads 3 and -3.9 reads -3. NaN, infinities and
      // magnitudes from 9.2e18 on give the fallback because they may not fit int64_t.
      if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return fallback;
      return static_cast<int64_t>(d);
    }
    default:
      return fallback;
  }
}

int JsonAsInt(const Json::Value& value, int fallback) {
  if (!value.isNumeric() && !value.isBool()) return fallback;
  // The cast through uint32_t keeps the low 32 bits, so 4294967296 reads 0 and 4294967295 reads
  // -1.
  return static_cast<int>(static_cast<uint32_t>(JsonAsInt64(value, fallback)));
}

bool JsonAsBool(const Json::Value& value, bool fallback) {
  switch (value.type()) {
    case Json::nullValue:
      return false;
    case Json::booleanValue:
      return value.asBool();
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      // A real such as 0.5 truncates to 0, but its double is not 0, so it reads true. A real too
      // large for int64_t yields the fallback 1 and also reads true.
      return JsonAsInt64(value, 1) != 0 || value.asDouble() != 0.0;
    default:
      return fallback;
  }
}

std::string JsonAsString(const Json::Value& value, const std::string& fallback) {
  return value.isString() ? value.asString() : fallback;
}

int JsonInt(const Json::Value& object, const char* key, int fallback) {
  return JsonAsInt(JsonMember(object, key), fallback);
}
int64_t JsonInt64(const Json::Value& object, const char* key, int64_t fallback) {
  return JsonAsInt64(JsonMember(object, key), fallback);
}
bool JsonBool(const Json::Value& object, const char* key, bool fallback) {
  return JsonAsBool(JsonMember(object, key), fallback);
}
std::string JsonString(const Json::Value& object, const char* key, const std::string& fallback) {
  return JsonAsString(JsonMember(object, key), fallback);
}
uint8_t JsonByte(const Json::Value& object, const char* key) {
  // Masks the low byte, so -1 reads 255 and a missing member reads 0.
  return static_cast<uint8_t>(JsonInt64(object, key) & 0xFF);
}
uint16_t JsonWord(const Json::Value& object, const char* key) {
  return static_cast<uint16_t>(JsonInt64(object, key) & 0xFFFF);
}

Json::Value& JsonObjectMember(Json::Value& value, const char* key) {
  // A value of the wrong type is replaced, so writing through it never throws, but whatever it
  // held is lost.
  if (!value.isObject()) value = Json::Value(Json::objectValue);
  return value[key];
}

Json::Value& JsonArrayElement(Json::Value& value, Json::ArrayIndex index) {
  if (!value.isArray()) value = Json::Value(Json::arrayValue);
  // operator[] on a non-const array grows it with nulls, so index 3 on an empty array leaves four
  // elements.
  return value[index];
}

}  // namespace tarn
