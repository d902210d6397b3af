/*
 * Maps a scan code to a row of the keyboard key table and turns it into a keyboard-key function
 * for the key panel. Rows below kModifierRowCount are modifiers: they pick a check box and carry
 * only that box's modifier bit. Other rows keep the chosen check box and pair its bit with the
 * row's usage.
 */
#include "keyset/key_capture.h"

#include "keyset/catalogue_tables.h"

namespace tarn {

int FindCaptureRow(ScanCode code) {
  for (int row = 0; row < kCaptureRowCount; ++row) {
    const KeyboardKeyRow& r = kKeyboardKeyTable[row];
    // The row's extended field is compared as 0 or 1.
    if (r.scanCode == code.scan && r.extended == (code.extended ? 1 : 0)) return row;
  }
  return -1;
}

int ModifierCheckOfRow(int row) {
  if (row < 0 || row >= kModifierRowCount) return -1;
  // Row 3 gives 4 % 5 + 0 = 4; row 7 gives 8 % 5 + 1 = 4; row 4 gives 0 + 1 = 1.
  return (row + 1) % 5 + (row + 1) / 5;
}

uint8_t ModifierBitOfCheck(int check) {
  if (check < 1 || check > 4) return 0;
  return static_cast<uint8_t>(1u << (check - 1));
}

std::optional<KeyCapture> CaptureKeystroke(ScanCode code, int currentCheck) {
  const int row = FindCaptureRow(code);
  if (row < 0) return std::nullopt;
  const KeyboardKeyRow& r = kKeyboardKeyTable[row];
  if (r.function.type != kFnKeyboardKey) return std::nullopt;

  KeyCapture capture;
  capture.row = row;
  if (row < kModifierRowCount) {
    capture.modifier = true;
    capture.modifierCheck = ModifierCheckOfRow(row);
    capture.keyText = "";
    // The bit comes from the check box, not the row, so a right-hand modifier becomes the
    // left-hand bit: check 1 to 4 gives 0x01 to 0x08.
    capture.function = KeyFunction{kFnKeyboardKey, ModifierBitOfCheck(capture.modifierCheck), 0};
  } else {
    // An out-of-range check such as -1 or 7 becomes 0, which gives no modifier bit.
    capture.modifierCheck = (currentCheck >= 0 && currentCheck <= 4) ? currentCheck : 0;
    capture.keyText = r.nameId;
    capture.function = KeyFunction{kFnKeyboardKey, ModifierBitOfCheck(capture.modifierCheck), r.function.param2};
  }
  return capture;
}

std::optional<KeyCapture> CaptureKeyMessage(bool down, ScanCode code, int currentCheck) {
  if (!down) return std::nullopt;
  return CaptureKeystroke(code, currentCheck);
}

}  // namespace tarn
