#pragma once
// The main window's first start takes its language from the locale only
// while no choice is stored, and every main window stores the one it took in
// the settings folder, which all tests of one process share. A test whose
// texts depend on the language holds one of these: the locale set and no
// stored choice for its lifetime; afterwards both are as they were found.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/language.h"
#include "platform/settings_file.h"

namespace tarn::test {

class FirstStartLanguage {
 public:
  explicit FirstStartLanguage(const char* locale) {
    if (const char* old = std::getenv("LC_ALL")) m_oldLocale = old;
    std::string stored;
    if (ReadWholeFile(LanguageSettingsPath(), stored)) m_oldStored = stored;
    Reset(locale);
  }
  ~FirstStartLanguage() {
    if (m_oldLocale)
      setenv("LC_ALL", m_oldLocale->c_str(), 1);
    else
      unsetenv("LC_ALL");
    if (m_oldStored)
      WriteFileAtomically(LanguageSettingsPath(), *m_oldStored);
    else
      std::filesystem::remove(LanguageSettingsPath());
  }
  FirstStartLanguage(const FirstStartLanguage&) = delete;
  FirstStartLanguage& operator=(const FirstStartLanguage&) = delete;

  // Another first start within the same test.
  static void Reset(const char* locale) {
    setenv("LC_ALL", locale, 1);
    std::filesystem::remove(LanguageSettingsPath());
  }

 private:
  std::optional<std::string> m_oldLocale;
  std::optional<std::string> m_oldStored;
};

}  // namespace tarn::test
