#pragma once
// The key setting panel without its widgets: what its controls show, how a
// code is shown in them and how the code is built back from them. The
// widget half reads its controls into a KeyPanelView and writes one back.
#include <cstddef>
#include <string>

#include "keyset/key_function.h"
#include "profile/profile_records.h"

namespace tarn {

// Pages of "function_switch_tablayout", by the user data of the function items.
enum KeyPanelPage : int {
  kPageDefault = 0,
  kPageMouseButton = 1,
  kPageMouseMove = 2,
  kPageWheel = 3,
  kPageDpi = 4,
  kPageFire = 5,
  kPageKeyboardKey = 6,
  kPageMedia = 7,
  kPageSystem = 8,
  kPageMacro = 9,
  kPageRecoil = 10,
  kPageShortcut = 11,
  kPageCount = 12,
};
// Run-mode item of "keyset_macro_over_combo" that repeats a number of times.
inline constexpr int kRunModeRepeat = 4;

// The controls' values; items are combo indexes, -1 for none. Edits hold
// numbers (text that is no number reads 0).
struct KeyPanelView {
  int page = kPageDefault;  // -1: the code has no page, the editing area is hidden
  int mouseButton = -1;
  int moveDirection = -1;  // 0 left, 1 right
  unsigned moveCount = 0, moveDelay = 0, moveSpeed = 0;
  int wheelDirection = -1;  // 0 up, 1 down
  unsigned wheelCount = 0, wheelDelay = 0, wheelSpeed = 0;
  int dpi = -1;
  unsigned fireInterval = 0, fireCount = 0;
  int modifierCheck = -1;  // "key_ComBox_check_" 0-4
  std::string keyText;     // name id of the captured key, "" for none
  int media = -1;
  int system = -1;
  int macro = -1;
  int runMode = -1;
  bool repeatShown = false;  // "keyset_macro_cycle_layout"
  unsigned repeatCount = 0;
  int recoil = -1;
  int shortcut = -1;

  friend bool operator==(const KeyPanelView&, const KeyPanelView&) = default;
};

// The code of the page shown, stored as the current half of the entry.
// Where a page's choice is missing (no item selected) the current function
// stays, as the macro page does without a macro.
KeyFunction BuildKeyFunction(const KeyPanelView& view, KeyEntry& entry);

// Shows a code: a code equal to the key's default shows the default page.
// Controls the code does not speak of keep their values. macroCount is the
// number of macros in the macro combo.
void ShowKeyFunction(KeyFunction f, KeyEntry& entry, size_t macroCount, KeyPanelView& view);

}  // namespace tarn
