/*
 * Translates between a KeyFunction and the key panel's control values using the catalogue tables.
 * BuildKeyFunction reads the fields of the page shown, falls back to the entry's current function
 * where a choice is missing, and stores the result as the entry's current half. ShowKeyFunction
 * goes the other way, choosing the page with PanelPageOf and filling only the controls of the
 * code's type. Showing a plain keyboard key that no row names also resets the entry's current
 * function, so showing can change the entry as well as the view.
 */
#include "keyset/key_panel_logic.h"

#include "keyset/catalogue_tables.h"
#include "keyset/key_capture.h"
#include "keyset/macro_references.h"

namespace tarn {
namespace {

// A table combo's item as a code; nothing chosen keeps `current`.
template <size_t N>
KeyFunction TableCode(const std::array<NamedFunctionRow, N>& table, int item, KeyFunction current) {
  // An item of -1, or one equal to N, keeps `current`.
  if (item < 0 || static_cast<size_t>(item) >= N) return current;
  return table[static_cast<size_t>(item)].function;
}

template <size_t N>
void SelectTableItem(const std::array<NamedFunctionRow, N>& table, KeyFunction f, int& item) {
  const int found = FindTableItem(table, f);
  if (found >= 0) item = found;  // no match leaves the selection
}

// The first row from `first` on of the keyboard key table with type 0x20,
// param1 0 and this usage.
int KeyRowOfUsage(uint8_t usage, size_t first) {
  for (size_t row = first; row < kKeyboardKeyTable.size(); ++row) {
    const KeyFunction& k = kKeyboardKeyTable[row].function;
    // Requiring param1 0 skips rows that carry modifier bits.
    if (k.type == kFnKeyboardKey && k.param1 == 0 && k.param2 == usage) return static_cast<int>(row);
  }
  return -1;
}

void ShowKeyboardKey(KeyFunction f, KeyEntry& entry, KeyPanelView& view) {
  // A param1 of 0x81 or more returns with nothing changed; 0x80 alone is still shown.
  if (f.param1 > 128) return;  // check boxes and key text stay
  if (f.param1 != 0) {
    view.modifierCheck = 0;  // combined modifiers show as none
    for (int row = 0; row < kModifierRowCount; ++row) {
      const KeyFunction& k = kKeyboardKeyTable[static_cast<size_t>(row)].function;
      // Only a param1 equal to one row's bits picks a check box: 0x03 (Ctrl and Shift) matches no
      // row and shows 0, while 0x10 matches the right Ctrl row and shows 1.
      if (k.type == kFnKeyboardKey && k.param1 == f.param1 && k.param2 == 0) view.modifierCheck = ModifierCheckOfRow(row);
    }
    // The search starts after the modifier rows, so a modifier row is not taken as the key itself.
    const int row = KeyRowOfUsage(f.param2, kModifierRowCount);
    view.keyText = row >= 0 ? kKeyboardKeyTable[static_cast<size_t>(row)].nameId : "";
    return;
  }
  // With no modifiers, a usage found in any row, modifier rows included, sets the text and check
  // box 0.
  const int row = KeyRowOfUsage(f.param2, 0);
  if (row >= 0) {
    view.keyText = kKeyboardKeyTable[static_cast<size_t>(row)].nameId;
    view.modifierCheck = 0;
    return;
  }
  view.keyText.clear();
  view.modifierCheck = -1;
  // An unknown usage clears the text, unchecks every box and resets the entry's current function
  // to a keyboard key with no modifier and usage 0.
  SetFunction(entry.current, KeyFunction{kFnKeyboardKey, 0, 0});
}

}  // namespace

KeyFunction BuildKeyFunction(const KeyPanelView& view, KeyEntry& entry) {
  // Pages whose choice is missing leave f as this value, which is then stored back unchanged.
  const KeyFunction current = FunctionOf(entry.current);
  KeyFunction f = current;
  switch (view.page) {
    case kPageMouseButton: f = TableCode(kMouseButtonTable, view.mouseButton, current); break;
    case kPageMouseMove:
      // Direction -1 means none chosen, keeping the current function.
      if (view.moveDirection >= 0) f = MakeMouseMove(view.moveDelay, view.moveSpeed, view.moveDirection == 1, view.moveCount);
      break;
    case kPageWheel:
      if (view.wheelDirection >= 0) f = MakeWheelMove(view.wheelDelay, view.wheelSpeed, view.wheelDirection == 1, view.wheelCount);
      break;
    case kPageDpi: f = TableCode(kDpiTable, view.dpi, current); break;
    case kPageFire:
      // Both values wrap to a byte: an interval of 300 stores 44.
      f = KeyFunction{kFnFireKey, static_cast<uint8_t>(view.fireInterval % 256), static_cast<uint8_t>(view.fireCount % 256)};
      break;
    case kPageKeyboardKey:
      f = KeyFunction{kFnKeyboardKey, ModifierBitOfCheck(view.modifierCheck),
                      view.keyText.empty() ? uint8_t{0} : current.param2};
      break;
    case kPageMedia: f = TableCode(kMediaTable, view.media, current); break;
    case kPageSystem: f = TableCode(kSystemTable, view.system, current); break;
    case kPageMacro:
      if (view.macro < 0 || view.runMode < 0) break;
      // Run mode 4 becomes type 0x71 with the repeat count wrapped to a byte (260 stores 4); any
      // other mode becomes type 0x70 with the mode in param2.
      f = view.runMode == kRunModeRepeat
              ? KeyFunction{kFnMacroRepeat, static_cast<uint8_t>(view.macro), static_cast<uint8_t>(view.repeatCount % 256)}
              : KeyFunction{kFnMacro, static_cast<uint8_t>(view.macro), static_cast<uint8_t>(view.runMode)};
      break;
    case kPageRecoil:
      if (view.recoil >= 0) f = KeyFunction{kFnRecoil, static_cast<uint8_t>(view.recoil), 0};
      break;
    case kPageShortcut: f = TableCode(kOfficeShortcutTable, view.shortcut, current); break;
    // kPageDefault and any unknown page restore the key's default assignment.
    default: f = FunctionOf(entry.defaultAssignment); break;
  }
  SetFunction(entry.current, f);
  return f;
}

void ShowKeyFunction(KeyFunction f, KeyEntry& entry, size_t macroCount, KeyPanelView& view) {
  // A code equal to the default is replaced by the all-zero function before its page is chosen.
  if (f == FunctionOf(entry.defaultAssignment)) f = KeyFunction{};
  view.page = PanelPageOf(f);
  switch (f.type) {
    case kFnMouseButton: SelectTableItem(kMouseButtonTable, f, view.mouseButton); break;
    case kFnMouseMove:
    case kFnWheel: {
      const Movement m = DecodeMovement(f);
      const bool move = f.type == kFnMouseMove;
      (move ? view.moveDelay : view.wheelDelay) = m.delay;
      (move ? view.moveSpeed : view.wheelSpeed) = m.speed;
      (move ? view.moveDirection : view.wheelDirection) = m.reverse ? 1 : 0;
      (move ? view.moveCount : view.wheelCount) = m.count;
      break;
    }
    case kFnDpiStep: SelectTableItem(kDpiTable, f, view.dpi); break;
    case kFnFireKey:
      view.fireInterval = f.param1;
      view.fireCount = f.param2;
      break;
    case kFnKeyboardKey:
      // A keyboard-key code that PanelPageOf puts on the shortcut page is looked up in the office
      // shortcut table instead of being shown as a key.
      if (view.page == kPageShortcut) {
        SelectTableItem(kOfficeShortcutTable, f, view.shortcut);
      } else {
        ShowKeyboardKey(f, entry, view);
      }
      break;
    case kFnConsumer: SelectTableItem(kMediaTable, f, view.media); break;
    case kFnSystem: SelectTableItem(kSystemTable, f, view.system); break;
    case kFnMacro:
    case kFnMacroRepeat: {
      // Macro numbers run from 0: a number equal to the count names none.
      const bool listed = IsListedMacro(f.param1, macroCount);
      view.macro = listed ? f.param1 : -1;
      if (f.type == kFnMacro) {
        // A listed macro with mode 0 to 3 shows that mode; an unlisted macro or a higher mode
        // shows none.
        view.runMode = (listed && f.param2 < kRunModeRepeat) ? f.param2 : -1;
        view.repeatShown = false;
      } else {
        view.runMode = kRunModeRepeat;
        // The repeat mode shows even for an unlisted macro, but its count area only for a listed
        // one; the count is copied either way.
        view.repeatShown = listed;
        view.repeatCount = f.param2;
      }
      break;
    }
    case kFnRecoil: view.recoil = f.param1; break;
    default: break;
  }
}

}  // namespace tarn
