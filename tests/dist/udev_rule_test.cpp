// The shipped udev rule, evaluated the way udev evaluates it against the
// sysfs attributes of real device chains: the hidraw node of interface 1 of
// the cable and of the receiver gets the uaccess tag, nothing else does.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Directory that ShippedRule searches for the rule file.
const std::string kRuleDir = std::string(TARN_SOURCE_DIR) + "/dist";

// One device of a chain; KERNEL(S), SUBSYSTEM(S) and ATTR(S) tokens are compared against these
// three fields.
struct SysDevice {
  std::string kernel;
  std::string subsystem;
  std::map<std::string, std::string> attrs;
};
using DeviceChain = std::vector<SysDevice>;  // [0] the event's device, then its parents

struct Token {
  std::string key;   // "SUBSYSTEM", "ATTRS", "ENV", ...
  std::string attr;  // the {name} part
  std::string op;    // "==", "!=", "=", "+="
  std::string value;
};

// State that one device's pass through the rules builds up: ENV assignments fill env, which ENV
// matches on later lines read, and TAG+= adds to tags.
struct Event {
  std::map<std::string, std::string> env;
  std::set<std::string> tags;
};

// udev's value patterns: shell globs, alternatives separated by '|'.
bool MatchValue(const std::string& pattern, const std::string& text) {
  // Splits the pattern at each '|' and returns true at the first alternative that fnmatch accepts,
  // so "hidraw|input" matches either name; if no alternative matches, the result is false.
  std::stringstream alternatives(pattern);
  std::string one;
  while (std::getline(alternatives, one, '|'))
    if (fnmatch(one.c_str(), text.c_str(), 0) == 0) return true;
  return false;
}

bool ParseRule(const std::string& line, std::vector<Token>& tokens, std::string& error) {
  // Each match reads one key, an optional {attr}, an operator and a quoted value, followed by a
  // comma or the end of the line. "==" is tried before "=" so that a comparison is never read as
  // an assignment. For example, ATTRS{idVendor}=="320f" reads as ATTRS, idVendor, ==, 320f.
  static const std::regex kToken(R"(\s*([A-Z_]+)(\{([^}]*)\})?\s*(==|!=|\+=|=)\s*\"([^\"]*)\"\s*(,|$))");
  tokens.clear();
  auto begin = line.cbegin();
  std::smatch match;
  // match_continuous makes each token start where the previous one ended, so any text the pattern
  // cannot read stops the loop before the end of the line.
  while (begin != line.cend() && std::regex_search(begin, line.cend(), match, kToken,
                                                    std::regex_constants::match_continuous)) {
    // A key written without braces leaves group 3 unmatched, which gives an empty attr.
    tokens.push_back({match[1], match[3], match[4], match[5]});
    begin = match[0].second;
  }
  // Only a line that is read to its end counts as parsed; tokens read before the stop stay in the
  // vector.
  if (begin != line.cend()) error = "cannot read: " + line;
  return begin == line.cend();
}

// These are the plural keys, which are tested against the event's device or any of its parents.
bool IsParentKey(const std::string& key) { return key == "SUBSYSTEMS" || key == "KERNELS" || key == "ATTRS"; }

bool MatchOnDevice(const Token& token, const SysDevice& device) {
  std::string actual;
  // A missing attribute never equals the pattern, so "==" on it fails and "!=" on it holds.
  bool present = true;
  if (token.key == "SUBSYSTEM" || token.key == "SUBSYSTEMS") actual = device.subsystem;
  if (token.key == "KERNEL" || token.key == "KERNELS") actual = device.kernel;
  if (token.key == "ATTR" || token.key == "ATTRS") {
    auto found = device.attrs.find(token.attr);
    present = found != device.attrs.end();
    if (present) actual = found->second;
  }
  bool equal = present && MatchValue(token.value, actual);
  // Only "==" and "!=" tokens reach this point, so any other operator is treated as the negation.
  return token.op == "==" ? equal : !equal;
}

// Runs every rule of the file over one device; unknown keys fail the test so
// the rule cannot lean on something this evaluator does not model.
Event RunRules(const std::vector<std::string>& lines, const DeviceChain& chain) {
  Event event;
  std::string skipTo;
  for (const std::string& raw : lines) {
    std::string line = std::regex_replace(raw, std::regex(R"(^\s+|\s+$)"), "");
    if (line.empty() || line[0] == '#') continue;
    std::vector<Token> tokens;
    std::string error;
    // Lines are parsed even while a GOTO is skipping, so an unreadable line anywhere fails the
    // test and ends the run with the event as it stands.
    if (!ParseRule(line, tokens, error)) {
      ADD_FAILURE() << error;
      return event;
    }
    // After a GOTO, every line is passed over until a line consisting only of LABEL with the same
    // value; that label line applies nothing itself.
    if (!skipTo.empty()) {
      if (tokens.size() == 1 && tokens[0].key == "LABEL" && tokens[0].value == skipTo) skipTo.clear();
      continue;
    }
    bool matched = true;
    std::vector<Token> parentTokens;
    for (const Token& token : tokens) {
      bool isMatch = token.op == "==" || token.op == "!=";
      if (!isMatch) continue;
      // Parent keys are collected here and judged together below, rather than one at a time.
      if (IsParentKey(token.key)) {
        parentTokens.push_back(token);
      } else if (token.key == "ENV") {
        // An ENV name that no earlier rule set counts as unequal, just like a missing attribute.
        auto found = event.env.find(token.attr);
        bool equal = found != event.env.end() && MatchValue(token.value, found->second);
        matched = matched && (token.op == "==" ? equal : !equal);
      } else if (token.key == "SUBSYSTEM" || token.key == "KERNEL" || token.key == "ATTR") {
        // Singular keys look only at the event's own device, which is chain[0].
        matched = matched && MatchOnDevice(token, chain.front());
      } else {
        ADD_FAILURE() << "key not modelled: " << token.key;
        return event;
      }
    }
    if (matched && !parentTokens.empty()) {
      // All parent keys of one rule must hold on the same device of the chain.
      bool oneDevice = false;
      // The chain starts with the event's own device, so parent keys may hold there too; it is
      // enough for every parent token to hold on any one device.
      for (const SysDevice& device : chain) {
        bool all = true;
        for (const Token& token : parentTokens) all = all && MatchOnDevice(token, device);
        oneDevice = oneDevice || all;
      }
      matched = oneDevice;
    }
    // Assignments apply only when every match on the line held.
    if (!matched) continue;
    for (const Token& token : tokens) {
      if (token.key == "ENV" && token.op == "=") event.env[token.attr] = token.value;
      else if (token.key == "TAG" && token.op == "+=") event.tags.insert(token.value);
      else if (token.key == "GOTO" && token.op == "=") skipTo = token.value;
      else if (token.key == "LABEL") continue;
      else if (token.op != "==" && token.op != "!=") ADD_FAILURE() << "assignment not modelled: " << token.key;
    }
  }
  return event;
}

// Returns the first .rules entry that the directory iteration yields, or an empty path when there
// is none.
std::filesystem::path ShippedRule() {
  for (const auto& entry : std::filesystem::directory_iterator(kRuleDir))
    if (entry.path().extension() == ".rules") return entry.path();
  return {};
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A node of one USB interface: the node, its HID device, the interface, the
// USB device, the hub above it.
DeviceChain UsbNode(const std::string& subsystem, const std::string& kernel, const std::string& vendor,
                    const std::string& product, const std::string& interface) {
  // For vendor 320f and product 5055 this gives "0003:320f:5055.0007".
  const std::string hid = "0003:" + vendor + ":" + product + ".0007";
  // The interface number sits on the interface device and the ids sit one level up on the USB
  // device, so no single device carries both. std::stoi turns "01" into the kernel name "1-4:1.1".
  // The root hub at the top has ids of its own.
  return {
      {kernel, subsystem, {{"dev", "243:3"}}},
      {hid, "hid", {{"country", "00"}}},
      {"1-4:1." + std::to_string(std::stoi(interface)), "usb",
       {{"bInterfaceNumber", interface}, {"bInterfaceClass", "03"}, {"bAlternateSetting", " 0"}}},
      {"1-4", "usb", {{"idVendor", vendor}, {"idProduct", product}, {"manufacturer", "Tarn"}}},
      {"usb1", "usb", {{"idVendor", "1d6b"}, {"idProduct", "0002"}}},
  };
}

TEST(UdevRule, GrantsOnlyTheCommandInterfaceOfCableAndReceiver) {
  std::filesystem::path rule = ShippedRule();
  ASSERT_FALSE(rule.empty()) << "no .rules file in " << kRuleDir;
  std::vector<std::string> lines = ReadLines(rule);

  struct Case {
    const char* what;
    DeviceChain chain;
    bool uaccess;
  };
  // Each case after the first two changes one thing from a granted chain: the product, the vendor,
  // the interface number or the node's subsystem.
  const Case cases[] = {
      {"cable, interface 1", UsbNode("hidraw", "hidraw3", "320f", "5055", "01"), true},
      {"receiver, interface 1", UsbNode("hidraw", "hidraw5", "320f", "5088", "01"), true},
      {"cable, typing interface", UsbNode("hidraw", "hidraw2", "320f", "5055", "00"), false},
      {"receiver, typing interface", UsbNode("hidraw", "hidraw4", "320f", "5088", "00"), false},
      {"cable, interface 2", UsbNode("hidraw", "hidraw6", "320f", "5055", "02"), false},
      {"other product of the vendor", UsbNode("hidraw", "hidraw7", "320f", "5056", "01"), false},
      {"other vendor, same product", UsbNode("hidraw", "hidraw8", "046d", "5055", "01"), false},
      {"input node of interface 1", UsbNode("input", "event7", "320f", "5055", "01"), false},
  };
  for (const Case& c : cases) {
    Event event = RunRules(lines, c.chain);
    EXPECT_EQ(event.tags.count("uaccess") == 1, c.uaccess) << c.what;
    // On top of the expected uaccess result, a chain may collect at most one tag, so the rule
    // cannot add stray tags.
    EXPECT_LE(event.tags.size(), 1u) << c.what;
  }
}

TEST(UdevRule, RunsBeforeSystemdTurnsUaccessIntoAccess) {
  std::filesystem::path rule = ShippedRule();
  ASSERT_FALSE(rule.empty());
  std::smatch number;
  std::string name = rule.filename().string();
  // The whole file name must be digits, a dash, a name and ".rules"; for example, "60-x.rules"
  // gives 60 and passes, while any number of 73 or more fails.
  ASSERT_TRUE(std::regex_match(name, number, std::regex(R"((\d+)-.+\.rules)"))) << name;
  EXPECT_LT(std::stoi(number[1]), 73) << name;
}

// The evaluator itself must reject a rule that puts the interface number and
// the ids on one line: udev never matches it, and neither may the model.
TEST(UdevRule, ModelKeepsParentKeysOnOneDevice) {
  // idVendor holds on "1-4" and bInterfaceNumber holds on "1-4:1.1", but no single device holds
  // both, so no tag is added.
  std::vector<std::string> oneLine = {
      R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="320f", ATTRS{bInterfaceNumber}=="01", TAG+="uaccess")"};
  EXPECT_EQ(RunRules(oneLine, UsbNode("hidraw", "hidraw3", "320f", "5055", "01")).tags.count("uaccess"), 0u);
  // Without the interface key, the ids alone match on "1-4", even for interface 00, which shows
  // that the parent search works.
  std::vector<std::string> idsOnly = {R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="320f", TAG+="uaccess")"};
  EXPECT_EQ(RunRules(idsOnly, UsbNode("hidraw", "hidraw2", "320f", "5055", "00")).tags.count("uaccess"), 1u);
}

}  // namespace
