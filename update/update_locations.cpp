/*
 * Works out where the update check talks and keeps its files. The server address comes from the
 * environment, the settings file or the built-in default. It also supplies the publisher key, a
 * private download folder and the JSON file that holds the last check date.
 */
#include "update/update_locations.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "platform/debug_output.h"
#include "platform/paths.h"
#include "platform/settings_file.h"
#include "profile/data_folders.h"
#include "profile/json_file.h"

namespace tarn {
namespace {

constexpr const char* kSection = "Update";
constexpr const char* kKey = "BaseAddress";

// Appends '/' unless the text is empty or already ends with one: "host/api" becomes "host/api/".
std::string WithSlash(std::string address) {
  if (!address.empty() && address.back() != '/') address.push_back('/');
  return address;
}

}  // namespace

// A non-empty environment value wins; an empty or missing setting falls back to the default.
std::string UpdateBaseAddress() {
  const char* env = std::getenv(kUpdateAddressEnv);
  if (env != nullptr && env[0] != '\0') return WithSlash(env);
  CSettingsFile file(JoinPath(SettingsFolder(), kUpdateSettingsName));
  file.Load();
  std::string setting = file.GetString(kSection, kKey);
  return WithSlash(setting.empty() ? kDefaultUpdateBaseAddress : setting);
}

bool SetUpdateBaseAddressSetting(const std::string& address) {
  CSettingsFile file(JoinPath(SettingsFolder(), kUpdateSettingsName));
  // Loading first keeps the file's other keys; the result is Save's.
  file.Load();
  file.Set(kSection, kKey, address);
  return file.Save();
}

UpdatePublicKey UpdatePublisherKey() {
  const char* env = std::getenv(kUpdateKeyEnv);
  UpdatePublicKey key{};
  if (env != nullptr && env[0] != '\0') {
    // A malformed environment key is logged and ignored rather than failing.
    if (ParseUpdatePublicKey(env, key)) return key;
    DebugOutputF("%s is not a base64 Ed25519 public key; the built-in key stays\n", kUpdateKeyEnv);
  }
  return BuiltInUpdatePublicKey();
}

// $XDG_CACHE_HOME is used only when absolute; otherwise $HOME/.cache, or /tmp/.cache without HOME.
std::string UpdateDownloadFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string base;
  if (cache != nullptr && cache[0] == '/') base = cache;
  else base = std::string(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/tmp") + "/.cache";
  std::string folder = JoinPath(base, "Tarn/UpdateData/");
  // Empty when the folder cannot be made or set to 0700, and CheckRow then gives rows no local
  // file.
  if (!EnsureFolder(folder) || ::chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

std::string UpdateTimePath() { return GetAppDataFolder() + "updatetime.config"; }

std::string ReadUpdateTime(const std::string& path) {
  Json::Value document = ReadJsonFile(path);
  return JsonString(JsonMember(document, "updatelasttime"), "value");
}

bool WriteUpdateTime(const std::string& path, const std::string& date) {
  Json::Value document = ReadJsonFile(path);
  // A file that is not a JSON object is replaced, and the other members of an object survive.
  if (!document.isObject()) document = Json::Value(Json::objectValue);
  JsonObjectMember(JsonObjectMember(document, "updatelasttime"), "value") = date;
  return WriteJsonFile(document, path) == 0;
}

std::string TodayUpdateDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Month and day are unpadded: tm_mon 2 gives the month text "3".
  return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
         std::to_string(local.tm_mday);
}

}  // namespace tarn
