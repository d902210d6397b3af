#pragma once
// The display scales a dialog takes; any other writes the error line and
// gives 96.
#include "platform/debug_output.h"

namespace tarn {

inline int CheckedDialogDpi(int dpi) {
  switch (dpi) {
    case 48:
    case 72:
    case 96:
    case 120:
    case 144:
    case 168:
    case 192:
      return dpi;
    default:
      DebugOutput("SET_WND DPI SET ERROR");
      return 96;
  }
}

}  // namespace tarn
