/*
 * Tests the key panel logic that turns a key function into a panel view and back. ShowKeyFunction
 * fills a KeyPanelView from a function, its entry and the number of macros, choosing a page and
 * setting that page's controls. BuildKeyFunction reads the view back into a function, which it
 * both returns and stores as the entry's current function. The tests cover each page in both
 * directions, check that what is shown builds the same code again, and show how out-of-range or
 * unknown values are handled.
 */
#include "keyset/key_panel_logic.h"

#include <gtest/gtest.h>

#include "keyset/macro_references.h"

namespace tarn {
namespace {

constexpr KeyFunction kKeyA{0x20, 0x00, 0x04};  // every test key's default

// The default is always kKeyA, so a test can tell the default page apart from a keyboard key that
// merely differs.
KeyEntry EntryWith(KeyFunction current) {
  KeyEntry entry;
  SetFunction(entry.current, current);
  SetFunction(entry.defaultAssignment, kKeyA);
  return entry;
}

TEST(KeyPanelLogic, ShowingACode) {
  struct Case {
    const char* what;
    KeyFunction f;
    size_t macroCount;
    int page;
    std::function<void(const KeyPanelView&)> check;
  };
  // Every case has three macros, so only macro numbers 0 to 2 are valid.
  const Case cases[] = {
      {"the default shows page 0 whatever its type", kKeyA, 3, kPageDefault, nullptr},
      {"wheel down 3, delay 2, speed 5", {0x12, 0x25, 0xFD}, 3, kPageWheel,
       [](const KeyPanelView& v) {
         // Direction 1 comes from the reversed count byte 0xFD; delay 2 and speed 5 come from
         // param1 0x25.
         EXPECT_EQ(v.wheelDirection, 1);
         EXPECT_EQ(v.wheelCount, 3u);
         EXPECT_EQ(v.wheelDelay, 2u);
         EXPECT_EQ(v.wheelSpeed, 5u);
       }},
      {"move right 3", {0x11, 0x25, 0x83}, 3, kPageMouseMove,
       [](const KeyPanelView& v) {
         // Here bit 7 of 0x83 gives the direction and its low bits give the count.
         EXPECT_EQ(v.moveDirection, 1);
         EXPECT_EQ(v.moveCount, 3u);
       }},
      {"Ctrl+Shift+C shows check box 0 and C", {0x20, 0x03, 0x06}, 3, kPageKeyboardKey,
       [](const KeyPanelView& v) {
         // Two modifiers at once (0x03) still select check box 0.
         EXPECT_EQ(v.modifierCheck, 0);
         EXPECT_EQ(v.keyText, "keyboard_key_C");
       }},
      {"right Ctrl alone with C is the copy shortcut", {0x20, 0x10, 0x06}, 3, kPageShortcut,
       [](const KeyPanelView& v) { EXPECT_EQ(v.shortcut, 4); }},
      {"right Alt alone", {0x20, 0x40, 0x00}, 3, kPageKeyboardKey,
       [](const KeyPanelView& v) {
         // A modifier with no key code leaves the key text empty.
         EXPECT_EQ(v.modifierCheck, 3);
         EXPECT_EQ(v.keyText, "");
       }},
      {"DPI shift has no page", {0x16, 0, 0}, 3, -1, nullptr},
      {"media play", {0x30, 0xCD, 0x00}, 3, kPageMedia, [](const KeyPanelView& v) { EXPECT_EQ(v.media, 1); }},
      {"macro 2, run mode 1", {0x70, 2, 1}, 3, kPageMacro,
       [](const KeyPanelView& v) {
         EXPECT_EQ(v.macro, 2);
         EXPECT_EQ(v.runMode, 1);
         EXPECT_FALSE(v.repeatShown);
       }},
      {"a macro number equal to the count names none", {0x70, 3, 1}, 3, kPageMacro,
       [](const KeyPanelView& v) {
         // Macro 3 is not below the count of 3, so no macro and no run mode are selected.
         EXPECT_EQ(v.macro, -1);
         EXPECT_EQ(v.runMode, -1);
       }},
      {"macro 1 repeated 7 times", {0x71, 1, 7}, 3, kPageMacro,
       [](const KeyPanelView& v) {
         EXPECT_EQ(v.macro, 1);
         EXPECT_EQ(v.runMode, kRunModeRepeat);
         EXPECT_TRUE(v.repeatShown);
         EXPECT_EQ(v.repeatCount, 7u);
       }},
      {"a repeated macro equal to the count", {0x71, 3, 7}, 3, kPageMacro,
       [](const KeyPanelView& v) {
         // The repeat count is still filled from param2, but its control stays hidden while the
         // macro is out of range.
         EXPECT_EQ(v.macro, -1);
         EXPECT_FALSE(v.repeatShown);
         EXPECT_EQ(v.repeatCount, 7u);
       }},
      {"recoil pattern 2", {0x72, 2, 0}, 3, kPageRecoil, [](const KeyPanelView& v) { EXPECT_EQ(v.recoil, 2); }},
      {"fire key", {0x14, 30, 4}, 3, kPageFire,
       [](const KeyPanelView& v) {
         EXPECT_EQ(v.fireInterval, 30u);
         EXPECT_EQ(v.fireCount, 4u);
       }},
  };
  for (const Case& c : cases) {
    KeyEntry entry = EntryWith(c.f);
    KeyPanelView view;
    ShowKeyFunction(c.f, entry, c.macroCount, view);
    // Each failure names its case.
    EXPECT_EQ(view.page, c.page) << c.what;
    if (c.check) c.check(view);
  }
}

TEST(KeyPanelLogic, BuildingACode) {
  struct Case {
    const char* what;
    KeyFunction current;
    std::function<void(KeyPanelView&)> set;
    KeyFunction built;
  };
  const Case cases[] = {
      {"wheel down 3, delay 2, speed 5", kKeyA,
       [](KeyPanelView& v) {
         v.page = kPageWheel;
         v.wheelDirection = 1;
         v.wheelCount = 3;
         v.wheelDelay = 2;
         v.wheelSpeed = 5;
       },
       {0x12, 0x25, 0xFD}},
      {"wheel down with count 0 scrolls nothing", kKeyA,
       [](KeyPanelView& v) {
         // Only the direction is set, so the count is the view's own zero and the reversed byte
         // stays 0x00 rather than 0xFF.
         v.page = kPageWheel;
         v.wheelDirection = 1;
       },
       {0x12, 0x00, 0x00}},
      {"move right 3 takes its own count, not the fire page's", kKeyA,
       [](KeyPanelView& v) {
         v.page = kPageMouseMove;
         v.moveDirection = 1;
         v.moveCount = 3;
         v.moveDelay = 2;
         v.moveSpeed = 5;
         // The fire count is set too, to show that the mouse page reads only moveCount.
         v.fireCount = 9;
       },
       {0x11, 0x25, 0x83}},
      {"a delay of 20 is stored as 4", kKeyA,
       [](KeyPanelView& v) {
         v.page = kPageMouseMove;
         v.moveDirection = 0;
         // Only the low four bits of the delay are kept (20 & 15 = 4), in the high nibble of
         // param1, giving 0x40.
         v.moveDelay = 20;
       },
       {0x11, 0x40, 0x00}},
      {"page 0 stores the default again", {0x30, 0xCD, 0}, [](KeyPanelView& v) { v.page = kPageDefault; }, kKeyA},
      {"combined modifiers are lost", {0x20, 0x03, 0x06},
       [](KeyPanelView& v) {
         v.page = kPageKeyboardKey;
         v.modifierCheck = 0;
         v.keyText = "keyboard_key_C";
       },
       {0x20, 0x00, 0x06}},
      {"the keyboard page with no key text", {0x20, 0x00, 0x06},
       [](KeyPanelView& v) { v.page = kPageKeyboardKey; }, {0x20, 0x00, 0x00}},
      {"macro repeated, count cut to 8 bits", kKeyA,
       [](KeyPanelView& v) {
         v.page = kPageMacro;
         v.macro = 1;
         v.runMode = kRunModeRepeat;
         // Only the low byte of the count is kept: 300 - 256 = 44.
         v.repeatCount = 300;
       },
       {0x71, 1, 44}},
      {"no macro chosen keeps the function", {0x30, 0xCD, 0},
       [](KeyPanelView& v) {
         v.page = kPageMacro;
         // Without a chosen macro the current function is kept, whatever the run mode.
         v.runMode = 2;
       },
       {0x30, 0xCD, 0}},
      {"no table item chosen keeps the function", {0x30, 0xCD, 0},
       [](KeyPanelView& v) { v.page = kPageSystem; }, {0x30, 0xCD, 0}},
      {"system item 1", kKeyA,
       [](KeyPanelView& v) {
         v.page = kPageSystem;
         v.system = 1;
       },
       {0x40, 0x02, 0x00}},
      {"fire key cut to 8 bits", kKeyA,
       [](KeyPanelView& v) {
         v.page = kPageFire;
         // 258 - 256 = 2 in param1; the count 3 goes to param2.
         v.fireInterval = 258;
         v.fireCount = 3;
       },
       {0x14, 2, 3}},
  };
  for (const Case& c : cases) {
    KeyEntry entry = EntryWith(c.current);
    KeyPanelView view;
    c.set(view);
    // Checking both the return value and the entry's current function shows that building also
    // stores the result.
    EXPECT_EQ(BuildKeyFunction(view, entry), c.built) << c.what;
    EXPECT_EQ(FunctionOf(entry.current), c.built) << c.what;
  }
}

TEST(KeyPanelLogic, WhatIsShownBuildsTheSameCode) {
  // Only codes that survive a show and a build are listed; combined modifiers are absent because
  // the building test shows they do not come back.
  const KeyFunction codes[] = {{0x12, 0x25, 0xFD}, {0x11, 0x25, 0x83}, {0x30, 0xCD, 0x00}, {0x70, 1, 2},
                               {0x71, 2, 9},       {0x14, 30, 4},      {0x20, 0x02, 0x06}, {0x20, 0x10, 0x06}};
  for (KeyFunction f : codes) {
    KeyEntry entry = EntryWith(f);
    KeyPanelView view;
    ShowKeyFunction(f, entry, 3, view);
    // The fields are cast to int because a uint8_t would stream as a character.
    EXPECT_EQ(BuildKeyFunction(view, entry), f) << int(f.type) << "/" << int(f.param1) << "/" << int(f.param2);
  }
}

TEST(KeyPanelLogic, AnUnknownPlainKeyClearsTheKeyPage) {
  // Key code 0xF0 has no key text on the keyboard page; this test runs with zero macros.
  KeyEntry entry = EntryWith({0x20, 0x00, 0xF0});
  KeyPanelView view;
  // These stale values must be cleared by the show.
  view.keyText = "keyboard_key_B";
  view.modifierCheck = 2;
  ShowKeyFunction({0x20, 0x00, 0xF0}, entry, 0, view);
  EXPECT_EQ(view.page, kPageKeyboardKey);
  EXPECT_EQ(view.keyText, "");
  EXPECT_EQ(view.modifierCheck, -1);
  // Showing also rewrites the entry's current function, dropping the unknown key code to 0.
  EXPECT_EQ(FunctionOf(entry.current), (KeyFunction{0x20, 0, 0}));
}

}  // namespace
}  // namespace tarn
