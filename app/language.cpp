/*
 * Reads the language list from a JSON document and the stored language id from a settings file,
 * and derives list indexes, font faces and a locale-based first choice from them. ReadLanguageList
 * fills the entries that LanguageIndexOfId and LocaleLanguageIndex search. ReadStoredLanguageId
 * and StoreLanguageIdToFile share the file that LanguageSettingsPath names. A lookup that finds
 * nothing falls back to index 0, which is a valid position in any non-empty list.
 */
#include "app/language.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <json/json.h>

#include <cstdlib>

#include "platform/paths.h"
#include "platform/settings_file.h"
#include "profile/data_folders.h"
#include "profile/json_file.h"
#include "ui/ui_string.h"

namespace tarn {

std::string LanguageConfigPath() { return JoinPath(GetDefaultDataFolder(), kLanguageConfigName); }

std::string LanguageSettingsPath() { return JoinPath(SettingsFolder(), kLanguageSettingsName); }

bool ReadLanguageList(const std::string& path, std::vector<LanguageEntry>& entries) {
  // Cleared before the document is checked, so on a false return the caller holds an empty list
  // rather than a stale one.
  entries.clear();
  Json::Value document = ReadJsonFile(path);
  if (!document.isObject() || !document.isMember("Language") || !document["Language"].isArray()) return false;
  const Json::Value& list = document["Language"];
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    LanguageEntry entry;
    // A non-object element still pushes a default entry (id 0, empty strings), so later elements
    // keep their positions as indexes.
    if (list[i].isObject()) {
      entry.id = JsonInt(list[i], "Language_ID");
      entry.name = JsonString(list[i], "Language_name");
      entry.file = JsonString(list[i], "Language_file");
      entry.text = JsonString(list[i], "Language_text");
    }
    entries.push_back(entry);
  }
  return true;
}

// Linear search in which the first entry with a duplicate id wins; 0 is also returned for an empty
// list, so a caller must check the size before using the index.
int LanguageIndexOfId(const std::vector<LanguageEntry>& entries, int id) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].id == id) return static_cast<int>(i);
  return 0;
}

bool LanguageSwitchRebuildsFonts(int from, int to) {
  // Example: from 1 to 3 gives false and the font table stays; from 3 to 2, from 2 to 1, or any
  // switch from -1 gives true.
  auto ownFace = [](int index) { return index == 0 || index == 2 || index == 15; };
  return ownFace(to) || from == -1 || ownFace(from);
}

std::string LanguageFontFace(int index) {
  // Private fonts loaded at start; a language whose face is not there falls
  // back to the system's default face.
  const char* wanted = nullptr;
  if (index == 0) wanted = "汉仪菱心体简";
  if (index == 2) wanted = "Noto Sans CJK TC";
  if (index == 15) wanted = "Noto Sans Thai";
  // A face is returned only when the font database lists that family; an index without a face of
  // its own, or a face that was not loaded, takes the application's default family.
  if (wanted != nullptr && QFontDatabase::families().contains(QString::fromUtf8(wanted)))
    return wanted;
  return QGuiApplication::font().family().toStdString();
}

std::string LocaleLanguageName(const char* lcAll, const char* lcMessages, const char* lang) {
  const char* locale = nullptr;
  // An empty string counts as unset just like null, so an empty LC_ALL lets LC_MESSAGES decide.
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value != nullptr && value[0] != '\0') {
      locale = value;
      break;
    }
  }
  if (locale == nullptr) return "en";
  // "zh_TW.UTF-8@variant": language and territory only.
  std::string name(locale);
  // Cuts at the first '.' or '@'; when neither is present, find_first_of returns npos and substr
  // keeps the whole name. Example: "zh_HK.Big5" becomes "zh_HK" and reads "tw", while "C" or
  // "en_US" read "en".
  name = name.substr(0, name.find_first_of(".@"));
  if (name == "zh_CN" || name == "zh_SG") return "cn";
  if (name == "zh_TW" || name == "zh_HK") return "tw";
  return "en";
}

int LocaleLanguageIndex(const std::vector<LanguageEntry>& entries) {
  std::string wanted = LocaleLanguageName(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == wanted) return static_cast<int>(i);
  return 0;
}

bool ReadStoredLanguageId(int& id) {
  CSettingsFile file(LanguageSettingsPath());
  if (!file.Load()) return false;
  std::optional<std::string> value = file.Get(kLanguageSection, kLanguageKey);
  if (!value) return false;
  std::string text = Trim(*value);
  // Accepts only digits with at most one leading '-', and no more than 10 characters; a lone "-"
  // fails. Example: "-3" reads as -3, while "12a" and "99999999999" read as kUnreadableLanguageId.
  // In every one of these cases true is returned, because a value was stored.
  bool number = !text.empty();
  for (size_t i = 0; i < text.size(); ++i) {
    bool sign = i == 0 && text[i] == '-' && text.size() > 1;
    if (!sign && (text[i] < '0' || text[i] > '9')) number = false;
  }
  if (text.size() > 10) number = false;
  id = number ? ToInt(text) : kUnreadableLanguageId;
  return true;
}

bool StoreLanguageIdToFile(int id) {
  CSettingsFile file(LanguageSettingsPath());
  // The result of Load is not checked, so a file that could not be loaded still gets the value
  // set, and Save alone decides the return value.
  file.Load();
  file.SetInt(kLanguageSection, kLanguageKey, id);
  return file.Save();
}

}  // namespace tarn
