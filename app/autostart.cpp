#include "app/autostart.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/desktop_entry.h"
#include "platform/paths.h"

namespace tarn {
namespace {

// Desktop entry Exec quoting: a path with spaces or reserved characters goes
// in double quotes with `"`, `` ` ``, `$` and `\` escaped.
std::string QuoteExec(const std::string& path) {
  if (path.find_first_of(" \t\"'\\`$;&|<>*?#()") == std::string::npos) return path;
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string AutostartEntryPath() {
  return ConfigHomeFolder() + "autostart/" + std::string(kApplicationId) + ".desktop";
}

std::string AutostartEntryText(const std::string& executable) {
  // '%' is a field code in Exec, a literal one doubles; the value is also a
  // desktop entry string, whose own escaping doubles each backslash.
  std::string escaped;
  for (char c : QuoteExec(executable)) {
    if (c == '%') escaped += "%%";
    else if (c == '\\') escaped += "\\\\";
    else escaped += c;
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tarn\n"
         "Comment=Tarn keyboard settings in the tray\n"
         "Exec=" + escaped + " --minimized\n"
         "Icon=" + std::string(kApplicationId) + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool IsAutostartEnabled() {
  std::ifstream in(AutostartEntryPath());
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

bool SetAutostartEnabled(bool enabled) {
  std::string path = AutostartEntryPath();
  if (!enabled) return std::remove(path.c_str()) == 0 || !FileExists(path);
  if (!EnsureFolder(ConfigHomeFolder() + "autostart/")) return false;
  // Written aside and renamed, so a session that starts meanwhile never reads
  // half an entry.
  std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << AutostartEntryText(ExecutablePath());
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace tarn
