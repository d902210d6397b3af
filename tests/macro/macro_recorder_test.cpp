/*
 * Drives CMacroRecorder directly with key and mouse calls at fixed ticks, with no capture
 * involved. The recorder writes into the CMacroEventList it was built with. Begin sets the time
 * mode, the placement relative to the list's selection (append, before, after or replace) and the
 * start tick. The helpers turn a list into a button string (v for press, ^ for release) and into a
 * delay vector, so each test states the whole expected list at once.
 */
#include "macro/macro_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/device_hook.h"
#include "macro/macro_event.h"
#include "macro/mouse_actions.h"

namespace tarn {
namespace {

constexpr ScanCode kA{0x1E, false};
constexpr ScanCode kB{0x30, false};
constexpr ScanCode kC{0x2E, false};
// Pressing this code is refused, as the unknown-key test shows.
constexpr ScanCode kUnknown{0x7F, true};
const ScreenRect kStop{100, 100, 180, 130};

// Events told apart by their button: 1, 2, 3, ...
std::vector<Json::Value> Numbered(int count) {
  std::vector<Json::Value> events;
  // Every filler event has delay 7, so a changed delay shows where the recorder touched a
  // neighbour.
  for (int i = 1; i <= count; ++i) events.push_back(MakeMacroEvent(kMacroKey, true, static_cast<uint8_t>(i), 7));
  return events;
}

std::string Buttons(const CMacroEventList& list) {
  std::string out;
  for (const Json::Value& e : list.Events()) out += std::to_string(e["Button"].asInt()) + (IsPressEvent(e) ? "v " : "^ ");
  return out;
}

std::vector<int> Delays(const CMacroEventList& list) {
  std::vector<int> out;
  for (const Json::Value& e : list.Events()) out.push_back(MacroEventDelay(e));
  return out;
}

struct Fixture {
  CMacroEventList list;
  CMacroRecorder recorder{list};
};

TEST(MacroRecorder, HeldKeyGivesOnePressAndOneRelease) {
  Fixture f;
  f.recorder.Begin(kRecordRealTime, kHookRecordAppend, 0);
  uint32_t t = 0;
  // The first press and five repeats come 30 ticks apart; only the first is recorded.
  for (int i = 0; i < 6; ++i) f.recorder.OnKey(true, kA, t += 30);  // the first press, then repeats
  // The release is recorded, leaving exactly one press and one release.
  EXPECT_TRUE(f.recorder.OnKey(false, kA, t += 30));
  EXPECT_EQ(Buttons(f.list), "4v 4^ ");
}

TEST(MacroRecorder, DelaysByTimeMode) {
  // A down at +100, A up at +250, B down at +600, B up at +700 (start 1000).
  struct Case {
    int timeMode;
    std::vector<int> delays;
  };
  // In real time the 100 ticks from Begin to the first press are not kept. A down waits 1250 -
  // 1100 = 150, A up waits 1600 - 1250 = 350, B down waits 100, and the last event gets 0.
  // Constant mode gives each event the constant (here 50), and ignore mode gives 0.
  const Case cases[] = {
      {kRecordRealTime, {150, 350, 100, 0}},  // the time to the next event lands on the earlier one
      {kRecordConstantTime, {50, 50, 50, 50}},
      {kRecordIgnoreTime, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.recorder.Begin(c.timeMode, kHookRecordAppend, 1000);
    f.recorder.OnKey(true, kA, 1100);
    f.recorder.OnKey(false, kA, 1250);
    f.recorder.OnKey(true, kB, 1600);
    f.recorder.OnKey(false, kB, 1700);
    EXPECT_EQ(Delays(f.list), c.delays) << "time mode " << c.timeMode;
    // Appending selects the newest event, index 3 of four.
    EXPECT_EQ(f.list.Selected(), 3);
  }
}

TEST(MacroRecorder, LongPauseIsCappedAndTheTickMayWrap) {
  Fixture f;
  f.recorder.Begin(kRecordRealTime, kHookRecordAppend, 0xFFFFFF00u);
  f.recorder.OnKey(true, kA, 0xFFFFFF10u);
  f.recorder.OnKey(false, kA, 0x10u);  // 0x100 later, across the wrap
  f.recorder.OnKey(true, kB, 0x10u + 70000);
  // Unsigned subtraction across the wrap gives 0x10 - 0xFFFFFF10 = 0x100. The 70000 ticks before
  // B's press exceed the cap and are stored as 65535, and the last event gets 0.
  EXPECT_EQ(Delays(f.list), (std::vector<int>{0x100, 65535, 0}));
}

TEST(MacroRecorder, PlacesByHookMode) {
  struct Case {
    int hookMode;
    int selected;
    const char* buttons;
    int selectedAfter;
  };
  const Case cases[] = {
      // Before the third of five: in order in front of it, which stays selected.
      {kHookRecordBefore, 2, "1v 2v 4v 4^ 3v 4v 5v ", 4},
      // After the third: the newest is selected.
      {kHookRecordAfter, 2, "1v 2v 3v 4v 4^ 4v 5v ", 4},
      {kHookRecordAppend, 2, "1v 2v 3v 4v 5v 4v 4^ ", 6},
      {kHookRecordBefore, 0, "4v 4^ 1v 2v 3v 4v 5v ", 2},
      // Without a selection, before and after have no place.
      {kHookRecordBefore, -1, "1v 2v 3v 4v 5v ", -1},
      {kHookRecordAfter, -1, "1v 2v 3v 4v 5v ", -1},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.list.Assign(Numbered(5));
    f.list.Select(c.selected);
    // Each case presses and releases A (button 4) into five numbered events with the given
    // selection.
    f.recorder.Begin(kRecordIgnoreTime, c.hookMode, 0);
    f.recorder.OnKey(true, kA, 10);
    f.recorder.OnKey(false, kA, 20);
    EXPECT_EQ(Buttons(f.list), c.buttons) << c.hookMode << " at " << c.selected;
    // Before keeps the old selected event selected at its new index; after and append select the
    // newest event.
    EXPECT_EQ(f.list.Selected(), c.selectedAfter) << c.hookMode << " at " << c.selected;
  }
}

TEST(MacroRecorder, InsertedEventsTakeDelaysFromTheirNeighbours) {
  Fixture f;
  f.list.Assign(Numbered(5));  // every delay 7
  f.list.Select(2);
  f.recorder.SetFixedDelay(40);
  // Inserting before index 2 with constant time gives 40 to the event at index 1, just before the
  // insertion point, and to the new press. The rest keep 7.
  f.recorder.Begin(kRecordConstantTime, kHookRecordBefore, 0);
  f.recorder.OnKey(true, kA, 10);
  // The action before the insertion point waits the constant; so does the new one.
  EXPECT_EQ(Delays(f.list), (std::vector<int>{7, 40, 40, 7, 7, 7}));
}

TEST(MacroRecorder, StopsAtFourThousandActions) {
  Fixture f;
  // The list starts one short of kMaxMacroEvents, so the press fills it and both later calls are
  // refused.
  f.list.Assign(std::vector<Json::Value>(kMaxMacroEvents - 1, MakeMacroEvent(kMacroKey, true, 9, 0)));
  f.recorder.Begin(kRecordIgnoreTime, kHookRecordAppend, 0);
  EXPECT_TRUE(f.recorder.OnKey(true, kA, 1));
  EXPECT_FALSE(f.recorder.OnKey(false, kA, 2));
  EXPECT_FALSE(f.recorder.OnMouse(kMsgLeftDown, 0, true, 0, 0, kStop, 3));
  EXPECT_EQ(f.list.Size(), kMaxMacroEvents);
}

TEST(MacroRecorder, ReplacementKeepsActionAndDelay) {
  Fixture f;
  std::vector<Json::Value> events = Numbered(3);
  events[1] = MakeMacroEvent(kMacroKey, false, 2, 321);
  f.list.Assign(std::move(events));
  f.list.Select(1);
  f.recorder.Begin(kRecordIgnoreTime, kHookReplace, 0);
  EXPECT_TRUE(f.recorder.OnKey(true, ScanCode{0x1D, true}, 5));  // right Ctrl: a modifier event
  EXPECT_TRUE(f.recorder.OnKey(false, ScanCode{0x1D, true}, 6));
  const Json::Value& replaced = f.list.Events()[1];
  // Replace changes the selected event's type and button to the new key's, but keeps its up action
  // and its delay 321, stored as text.
  EXPECT_EQ(replaced["Type"].asInt(), kMacroModifier);
  EXPECT_EQ(replaced["Button"].asInt(), 0x10);
  EXPECT_EQ(replaced["Action"].asString(), "up");
  EXPECT_EQ(replaced["Delay"].asString(), "321");
  // The list stays at three; the release of right Ctrl was accepted too.
  EXPECT_EQ(f.list.Size(), 3u);
  // A later mouse press replaces the same selected event again, now as X button back, 0x08.
  EXPECT_TRUE(f.recorder.OnMouse(kMsgXDown, kXButtonBack, true, 0, 0, kStop, 7));
  EXPECT_EQ(f.list.Events()[1]["Type"].asInt(), kMacroMouseButton);
  EXPECT_EQ(f.list.Events()[1]["Button"].asInt(), 0x08);

  f.list.Select(-1);
  // With no selection, replace has no target and the key is refused.
  EXPECT_FALSE(f.recorder.OnKey(true, kB, 8));
}

TEST(MacroRecorder, KeyHeldAcrossStopAndStartIsPressedAgain) {
  Fixture f;
  f.recorder.Begin(kRecordIgnoreTime, kHookRecordAppend, 0);
  f.recorder.OnKey(true, kA, 1);  // still held when the recording stops
  // A second Begin forgets that A was held, so the next press of A counts as a new press, not a
  // repeat.
  f.recorder.Begin(kRecordIgnoreTime, kHookRecordAppend, 10);
  EXPECT_TRUE(f.recorder.OnKey(true, kA, 11));
  EXPECT_TRUE(f.recorder.OnKey(false, kA, 12));
  EXPECT_EQ(Buttons(f.list), "4v 4v 4^ ");
}

TEST(MacroRecorder, UnknownKeysAndOtherReleasesAreHandled) {
  Fixture f;
  f.recorder.Begin(kRecordIgnoreTime, kHookRecordAppend, 0);
  EXPECT_FALSE(f.recorder.OnKey(true, kUnknown, 1));
  EXPECT_TRUE(f.recorder.OnKey(true, kA, 2));
  EXPECT_TRUE(f.recorder.OnKey(true, kC, 3));   // a second key while A is held
  EXPECT_TRUE(f.recorder.OnKey(false, kA, 4));  // a release of another key is recorded
  EXPECT_FALSE(f.recorder.OnKey(true, kC, 5));  // C is the last key pressed: a repeat
  EXPECT_EQ(Buttons(f.list), "4v 6v 4^ ");
}

TEST(MacroRecorder, MouseRowsAndTheStopClick) {
  struct Step {
    unsigned message;
    unsigned xButton;
    int x;
    int y;
    bool recorded;
  };
  const Step steps[] = {
      {kMsgXDown, kXButtonForward, 0, 0, true},
      {kMsgXDown, kXButtonBack, 0, 0, true},  // back pressed while forward is held
      {kMsgXUp, kXButtonBack, 0, 0, true},
      {kMsgXUp, kXButtonForward, 0, 0, true},
      {kMsgRightDown, 0, 0, 0, true},
      {kMsgRightDown, 0, 0, 0, false},  // the same row twice
      {kMsgRightUp, 0, 0, 0, true},
      {kMsgMiddleDown, 0, 0, 0, true},
      {kMsgMiddleUp, 0, 0, 0, true},
      {kMsgLeftDown, 0, 10, 10, true},
      {kMsgLeftUp, 0, 10, 10, true},
      {kMsgWheel, 0, 10, 10, false},
      {kMsgXDown, 3, 10, 10, false},
      {kMsgLeftDown, 0, 120, 110, false},  // the click on the stop button
      {kMsgLeftUp, 0, 120, 110, false},
  };
  // Every step uses tick 1 and the kStop rectangle. The two clicks at (120, 110) lie inside it and
  // are left out, press and release alike.
  Fixture f;
  f.recorder.Begin(kRecordIgnoreTime, kHookRecordAppend, 0);
  size_t expected = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(f.recorder.OnMouse(s.message, s.xButton, true, s.x, s.y, kStop, 1), s.recorded) << s.message;
    if (s.recorded) ++expected;
  }
  EXPECT_EQ(f.list.Size(), expected);
  // Rows in order: forward 16 and back 8 nested, then right 2, middle 4 and left 1. The duplicate
  // right press, the wheel and X button variant 3 add nothing.
  EXPECT_EQ(Buttons(f.list), "16v 8v 8^ 16^ 2v 2^ 4v 4^ 1v 1^ ");
}

}  // namespace
}  // namespace tarn
