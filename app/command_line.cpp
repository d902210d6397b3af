/*
 * Walks argv once, matching each argument's text before any '=' first against the program's own
 * options, then against the toolkit's. It fails on the first argument that neither table knows and
 * writes the reason to line.error. An own option with a flag sets a CommandLine bool through a
 * member pointer; the virtual device options are only checked for having a value. Toolkit options
 * are accepted and skipped, together with the following argument when they take their value from
 * it.
 */
#include "app/command_line.h"

#include <cstring>
#include <string_view>

namespace tarn {
namespace {

// Nothing is a bare switch; Value must be given as name=value in the same argument; NextArgument
// takes its value from the following argument unless it is written with '='.
enum class Takes { Nothing, Value, NextArgument };

struct OptionRow {
  const char* name;
  Takes takes;
  // A member pointer lets one table row both name an option and say which CommandLine field it
  // sets.
  bool CommandLine::*flag;  // null for options read elsewhere
};

// The program's own options; the virtual device options are read by the
// virtual device set-up, which also checks their values.
const OptionRow kOwnOptions[] = {
    {"--help", Takes::Nothing, &CommandLine::help},
    {"-h", Takes::Nothing, &CommandLine::help},
    {"--version", Takes::Nothing, &CommandLine::version},
    {"--minimized", Takes::Nothing, &CommandLine::minimized},
    {"--virtual-keyboard", Takes::Value, nullptr},
    {"--virtual-dir", Takes::Value, nullptr},
    {"--virtual-hid-version", Takes::Value, nullptr},
};

// Options QApplication takes out of argv itself, with one or two dashes.
const OptionRow kToolkitOptions[] = {
    {"platform", Takes::NextArgument, nullptr},    {"platformpluginpath", Takes::NextArgument, nullptr},
    {"platformtheme", Takes::NextArgument, nullptr}, {"plugin", Takes::NextArgument, nullptr},
    {"qwindowgeometry", Takes::NextArgument, nullptr}, {"qwindowicon", Takes::NextArgument, nullptr},
    {"qwindowtitle", Takes::NextArgument, nullptr}, {"session", Takes::NextArgument, nullptr},
    {"style", Takes::NextArgument, nullptr},       {"stylesheet", Takes::NextArgument, nullptr},
    {"display", Takes::NextArgument, nullptr},     {"geometry", Takes::NextArgument, nullptr},
    {"title", Takes::NextArgument, nullptr},       {"name", Takes::NextArgument, nullptr},
    {"reverse", Takes::Nothing, nullptr},          {"widgetcount", Takes::Nothing, nullptr},
    {"nograb", Takes::Nothing, nullptr},           {"dograb", Takes::Nothing, nullptr},
    {"sync", Takes::Nothing, nullptr},
};

const OptionRow* FindOwn(std::string_view name) {
  for (const OptionRow& row : kOwnOptions)
    if (name == row.name) return &row;
  return nullptr;
}

const OptionRow* FindToolkit(std::string_view name) {
  if (name.size() < 2 || name[0] != '-') return nullptr;
  // One or two dashes are stripped, so "-style" and "--style" both find "style". "-" alone is too
  // short, and "--" leaves an empty name, so neither matches.
  name.remove_prefix(name[1] == '-' ? 2 : 1);
  for (const OptionRow& row : kToolkitOptions)
    if (name == row.name) return &row;
  return nullptr;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line) {
  // Resets line first, so flags and an error from an earlier call never carry into this one.
  line = CommandLine();
  // Stops at a null entry as well as at argc.
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    std::string_view arg = argv[i];
    // E.g. "--virtual-dir=/tmp/x" gives the name "--virtual-dir" with hasValue true; "--help"
    // gives the name "--help" with hasValue false.
    size_t equals = arg.find('=');
    std::string_view name = arg.substr(0, equals);
    bool hasValue = equals != std::string_view::npos;
    if (const OptionRow* own = FindOwn(name)) {
      if (own->takes == Takes::Nothing && hasValue) {
        line.error = std::string(name) + " takes no value";
        return false;
      }
      if (own->takes == Takes::Value && !hasValue) {
        line.error = std::string(name) + " needs a value: " + std::string(name) + "=...";
        return false;
      }
      if (own->flag != nullptr) line.*(own->flag) = true;
      continue;
    }
    if (const OptionRow* toolkit = FindToolkit(name)) {
      // "-style=fusion" carries its own value. "-style fusion" consumes the next argument, which
      // is skipped so that it is not parsed as an argument of its own.
      if (toolkit->takes == Takes::NextArgument && !hasValue) {
        if (i + 1 >= argc || argv[i + 1] == nullptr) {
          line.error = std::string(name) + " needs a value";
          return false;
        }
        ++i;
      }
      continue;
    }
    // An empty argument, or one not starting with '-', is reported as unexpected; any other is an
    // unknown option, e.g. "unknown option '--verbose'".
    line.error = arg.empty() || arg[0] != '-' ? "unexpected argument '" + std::string(arg) + "'"
                                              : "unknown option '" + std::string(arg) + "'";
    return false;
  }
  return true;
}

std::string UsageText() {
  return "Usage: tarn [OPTION]...\n"
         "Configures the Tarn keyboard: keys, lighting, macros, profiles and settings.\n"
         "\n"
         "  --minimized                 start with only the tray icon\n"
         "  --virtual-keyboard=LINK     serve an emulated keyboard: cable, receiver or both\n"
         "  --virtual-dir=FOLDER        also use the emulated devices served in FOLDER\n"
         "                              (see tarn-vkbd)\n"
         "  --virtual-hid-version=N     the emulated keyboard's firmware release (0x0100)\n"
         "  -h, --help                  show this help and exit\n"
         "  --version                   show the version and exit\n"
         "\n"
         "Qt's own options (-platform, -display, -style ...) are passed to the toolkit.\n"
         "TARN_DEBUG=1 writes diagnostic lines to standard error; TARN_DATA_DIR names\n"
         "the folder that holds skin, Font and DefaultData; TARN_UPDATE_URL names the\n"
         "update server.\n";
}

std::string VersionText() { return std::string("tarn ") + TARN_VERSION + "\n"; }

}  // namespace tarn
