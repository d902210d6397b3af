/*
 * Exercises CMacroEditor, which keeps a macro list in a folder, the open macro's actions and a
 * recorder, through deletion, recording, hand insertion and import. Each test works in its own
 * folder named after the test, so saved lists do not carry over between tests. Macros are told
 * apart by the button of their single key press, so a test can tell which macro is open after a
 * change.
 */
#include "macro/macro_editor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "macro/device_hook.h"
#include "macro/macro_event.h"
#include "macro/mouse_actions.h"
#include "platform/paths.h"
#include "profile/basic_profile.h"

namespace tarn {
namespace {

class MacroEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::string(std::getenv("TARN_TEST_HOME")) + "/editor_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    ASSERT_TRUE(EnsureFolder(m_folder));
    m_editor.SetFolder(m_folder);
  }
  // Three macros, each holding one key press told apart by its button.
  void AddThree() {
    for (uint8_t n = 0; n < 3; ++n) {
      // AddMacro returns a non-empty name, and the Assign and Save that follow fill the macro just
      // added.
      ASSERT_FALSE(m_editor.AddMacro().empty());
      m_editor.Actions().Assign({MakeMacroEvent(kMacroKey, true, static_cast<uint8_t>(4 + n), 0)});
      ASSERT_TRUE(m_editor.Save());
    }
  }

  std::string m_folder;
  CMacroEditor m_editor;
};

TEST_F(MacroEditorTest, DeletingOpensTheFirstMacroSoASaveKeepsItsActions) {
  AddThree();
  m_editor.OpenMacro(0);
  CBasicProfiledata document;
  document.SetProfilePath(m_folder + "profile.Json");
  // Deleting the open first macro returns 0 and opens what is now first, the former macro 1.
  EXPECT_EQ(m_editor.DeleteMacro(document, {}), 0);
  ASSERT_EQ(m_editor.SelectedMacro(), 0);
  ASSERT_EQ(m_editor.Actions().Size(), 1u);
  EXPECT_EQ(m_editor.Actions().Events()[0]["Button"].asInt(), 5);  // the former macro 1, loaded
  // Saving now writes the former macro 1's actions back to slot 0 rather than the deleted macro's;
  // the remaining macro keeps button 6.
  ASSERT_TRUE(m_editor.Save());
  EXPECT_EQ(m_editor.List().ReadEvents(0).events.size(), 1u);
  EXPECT_EQ(m_editor.List().ReadEvents(1).events[0]["Button"].asInt(), 6);
}

TEST_F(MacroEditorTest, DeletingTheLastMacroLeavesNoneOpen) {
  ASSERT_FALSE(m_editor.AddMacro().empty());
  CBasicProfiledata document;
  document.SetProfilePath(m_folder + "profile.Json");
  EXPECT_EQ(m_editor.DeleteMacro(document, {}), 0);
  // With no macro left, nothing is open (-1), a second delete reports -1, and Save has nothing to
  // write.
  EXPECT_EQ(m_editor.SelectedMacro(), -1);
  EXPECT_EQ(m_editor.DeleteMacro(document, {}), -1);
  EXPECT_FALSE(m_editor.Save());
}

TEST_F(MacroEditorTest, RecordingNeedsAMacroAndSavesAtItsEnd) {
  // Recording needs an open macro; without one it neither starts nor reports recording.
  EXPECT_FALSE(m_editor.BeginRecording(kRecordIgnoreTime, kHookRecordAppend, 0));
  EXPECT_FALSE(m_editor.IsRecording());
  ASSERT_FALSE(m_editor.AddMacro().empty());
  // Real time with start tick 100: the press at 150 and release at 230 give the press a delay of
  // 230 - 150 = 80. The last event gets 0, because the time to the next event lands on the earlier
  // one.
  ASSERT_TRUE(m_editor.BeginRecording(kRecordRealTime, kHookRecordAppend, 100));
  m_editor.Recorder().OnKey(true, ScanCode{0x1E, false}, 150);
  m_editor.Recorder().OnKey(false, ScanCode{0x1E, false}, 230);
  // Ending the recording writes it into the open macro, which reads back from the list as macro 0.
  ASSERT_TRUE(m_editor.EndRecording());
  EXPECT_FALSE(m_editor.IsRecording());
  const MacroEvents saved = m_editor.List().ReadEvents(0);
  ASSERT_EQ(saved.events.size(), 2u);
  EXPECT_EQ(MacroEventDelay(saved.events[0]), 80);
  EXPECT_EQ(MacroEventDelay(saved.events[1]), 0);
}

TEST_F(MacroEditorTest, HandInserts) {
  ASSERT_FALSE(m_editor.AddMacro().empty());
  m_editor.Actions().Assign({MakeMacroEvent(kMacroKey, true, 4, 0), MakeMacroEvent(kMacroKey, false, 4, 0),
                             MakeMacroEvent(kMacroKey, true, 5, 0)});
  // Hand-inserted events take this fixed delay.
  m_editor.SetFixedDelay(50);
  m_editor.Actions().Select(1);
  // "left_click" on row 2: the press, then the release, after it.
  ASSERT_TRUE(m_editor.InsertMouseButton(kMsgLeftDown, 0));
  // Each insert goes after the selection and selects the new row, so the release lands right after
  // the press, at index 3.
  ASSERT_TRUE(m_editor.InsertMouseButton(kMsgLeftUp, 0));
  const auto& events = m_editor.Actions().Events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[2]["Type"].asInt(), kMacroMouseButton);
  EXPECT_TRUE(IsPressEvent(events[2]));
  EXPECT_FALSE(IsPressEvent(events[3]));
  EXPECT_EQ(MacroEventDelay(events[2]), 50);
  EXPECT_EQ(MacroEventDelay(events[3]), 50);
  EXPECT_EQ(m_editor.Actions().Selected(), 3);
  struct Case {
    unsigned message;
    int variant;
    int button;
  };
  // The variant picks the X button here: variant 0 gives 0x10 and variant 1 gives 0x08. Right and
  // middle ignore it.
  const Case buttons[] = {{kMsgXDown, 0, 0x10}, {kMsgXUp, 1, 0x08}, {kMsgRightDown, 0, 0x02}, {kMsgMiddleUp, 0, 0x04}};
  for (const Case& c : buttons) {
    ASSERT_TRUE(m_editor.InsertMouseButton(c.message, c.variant));
    EXPECT_EQ(m_editor.Actions().Events()[m_editor.Actions().Selected()]["Button"].asInt(), c.button) << c.message;
  }
  ASSERT_TRUE(m_editor.InsertMouseMove(0, 300));  // 300 kept to 8 bits
  const Json::Value& move = m_editor.Actions().Events()[m_editor.Actions().Selected()];
  EXPECT_EQ(move["Type"].asInt(), kMacroMoveX);
  // 300 does not fit in 8 bits: 300 - 256 = 44.
  EXPECT_EQ(move["Button"].asInt(), 44);
  // A wheel message has no button row, so inserting it fails.
  EXPECT_FALSE(m_editor.InsertMouseButton(kMsgWheel, 0));
}

TEST_F(MacroEditorTest, ImportOpensTheNewMacro) {
  AddThree();
  const std::string exported = m_folder + "out.mac";
  m_editor.OpenMacro(1);
  ASSERT_TRUE(m_editor.ExportMacro(exported));
  const ImportOutcome imported = m_editor.ImportMacro(exported);
  // After three macros the import is named macro_4, placed at index 3, and opened holding the
  // exported macro 1's single press (button 5).
  EXPECT_EQ(imported.name, "macro_4");
  EXPECT_EQ(m_editor.SelectedMacro(), 3);
  ASSERT_EQ(m_editor.Actions().Size(), 1u);
  EXPECT_EQ(m_editor.Actions().Events()[0]["Button"].asInt(), 5);
}

}  // namespace
}  // namespace tarn
