// The macro editor on the keyboard page as the program builds it: its
// buttons and menu items by name, recording through the process's hook with
// the in-window capture (events sent to the window as the platform sends
// them) or with X11 RECORD on a private X server, and the macro and profile
// files it leaves behind.
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>

#include <linux/input.h>

#include <cerrno>
#include <cstring>

#include "app/input_capture_window.h"
#include "app/input_hook_host.h"
#include "app/panels/macro_action_row.h"
#include "app/panels/macro_editor_panel.h"
#include "keyset/macro_references.h"
#include "macro/macro_event.h"
#include "macro/macro_file.h"
#include "macro/mouse_actions.h"
#include "profile/basic_profile.h"
#include "profile/profile_list.h"
#include "tests/app/keyboard_page/page_fixture.h"
#include "tests/support/xvfb_server.h"
#include "ui/controls/redio_macro_button.h"
#include "ui/input_controls.h"
#include "ui/menu_window.h"

namespace tarn {
namespace {

// An event in short: type, button, d(own) or u(p), delay.
std::string Brief(const Json::Value& e) {
  // Delay is read with asString so that a number from an event file and the text from a row's
  // delay edit print alike; for example, a press of button 4 with delay 200 gives "10:4:d:200".
  return std::to_string(e["Type"].asInt()) + ":" + std::to_string(e["Button"].asInt()) + ":" +
         (IsPressEvent(e) ? "d" : "u") + ":" + e["Delay"].asString();
}
// Keeps the events' order, so a comparison against the expected list checks the row order as well
// as the rows.
std::vector<std::string> Brief(const std::vector<Json::Value>& events) {
  std::vector<std::string> out;
  for (const Json::Value& e : events) out.push_back(Brief(e));
  return out;
}

// Builds the keyboard page with a hook host, a manual clock and a capture factory that a test can
// replace, and swaps the page's dialogs for recorders that log what was asked and give scripted
// answers.
class MacroEditorPanelTest : public test::KeyboardPageFixture {
 protected:
  void SetUp() override {
    KeyboardPageFixture::SetUp();
    // The lambda reads m_makeCapture only when a capture is made, so a test that reassigns
    // m_makeCapture after SetUp changes the backend for every recording it starts later.
    m_hook = std::make_unique<CInputHookHost>([this] { return m_makeCapture(); }, m_clock);
    BuildPage();
    Plug();
    m_hook->WatchWindow(m_window.get());
    // The message stub logs the key alone, or "key|text" when text is non-empty, and returns
    // m_answer; the file stub logs the filter and returns m_file, so a test sets both before the
    // click that opens the dialog.
    m_page->SetDialogs(PageDialogs{[this](const std::string& key, int, const std::string& text) {
                                     m_messages.push_back(text.empty() ? key : key + "|" + text);
                                     return m_answer;
                                   },
                                   [this](bool, const std::string& filter) {
                                     m_filters.push_back(filter);
                                     return m_file;
                                   }});
    m_page->SetFunctionPage(3);
    // Lets the work queued by the page switch run before any test clicks a control.
    test::Pump();
  }
  void TearDown() override {
    KeyboardPageFixture::TearDown();
    // m_hook is reset only after the fixture's own teardown, so it stays alive while that teardown
    // runs.
    m_hook.reset();
  }
  CMacroEditorPanel& Panel() { return *m_page->FindPanel<CMacroEditorPanel>(); }
  CMacroEditor& Editor() { return Panel().Editor(); }
  // The rows as the list shows them, in the short form.
  std::vector<std::string> ShownRows() {
    std::vector<std::string> out;
    CListUI* list = Panel().ActionList();
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* row = dynamic_cast<CMacroActionRow*>(list->GetItemAt(i));
      Json::Value event;
      EXPECT_TRUE(row != nullptr && Json::Reader().parse(row->GetUserData(), event));
      event["Delay"] = row->DelayEdit()->GetText();
      out.push_back(Brief(event));
    }
    return out;
  }
  std::vector<std::string> StoredRows(int macro = -1) {
    // With the default of -1 the selected macro is read; the events come from the macro's file on
    // disk, so this shows what was saved rather than what the list shows.
    const size_t n = static_cast<size_t>(macro < 0 ? Editor().SelectedMacro() : macro);
    return Brief(ReadMacroEventFile(Editor().List().EventFilePath(n)).events);
  }
  void Route(const std::string& type, const std::string& name, int64_t wParam = 0, CControlUI* sender = nullptr) {
    TNotifyUI msg;
    msg.sType = type;
    // The sender is looked up by name unless one is given; rows share control names such as
    // kDelayName, so a test aiming at one row passes that row's control explicitly.
    msg.pSender = sender != nullptr ? sender : m_page->FindSubControl(name);
    msg.wParam = wParam;
    // An ASSERT in a void helper returns only from this helper, so the calling test goes on after
    // a failure here.
    ASSERT_NE(msg.pSender, nullptr) << name;
    m_page->HandleNotify(msg);
  }
  void SelectMacro(int index) {
    // The list selection is set and the itemselect notification is routed as well; the panel acts
    // on the notification, and the list's own state has to match it.
    Control<CListUI>("macro_name_list")->SelectItem(index);
    Route("itemselect", "macro_name_list", index);
  }
  void SelectRow(int index) { Route("itemselect", "macro_action_list", index); }
  // Opens a macro holding these events.
  void OpenMacroWith(const std::vector<Json::Value>& events) {
    // The new macro is selected, its file is overwritten directly, and Cancel makes the editor
    // reread it, so the list shows the events without any recording.
    Click("macro_btn_name_add");
    const int n = Editor().SelectedMacro();
    ASSERT_GE(n, 0);
    ASSERT_TRUE(Editor().List().SaveEvents(static_cast<size_t>(n), events));
    Click("macro_btn_cancel");  // reads the file again
  }
  bool StopShown() { return Control<CControlUI>("macro_btn_stopredio")->IsVisible(); }
  std::string CaptureText() { return Control<CControlUI>("macro_capture_label")->GetText(); }

  // A key as the platform gives it to the window: the XKB code is the
  // kernel's plus 8.
  void Key(bool press, int qtKey, uint16_t linuxKey, bool repeat = false) {
    // The native scan code is the kernel code plus 8, as the file's comment says; for example,
    // KEY_A (30) is sent as 38, and native modifiers and the virtual key are 0.
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier, linuxKey + 8u, 0, 0,
                    QString(), repeat);
    QCoreApplication::sendEvent(m_window->windowHandle(), &event);
    test::Pump(5);
  }
  // A click at a control, sent to the window, with the event loop running
  // between press and release as it does for a user.
  void WindowClick(const std::string& name) {
    QWidget* widget = m_page->FindSubControl(name)->GetWidget();
    const QPointF local = widget->mapTo(m_window.get(), widget->rect().center());
    const QPointF global = m_window->mapToGlobal(local);
    // The press carries LeftButton in its buttons and the release carries NoButton, matching the
    // button state Qt reports after each; Pump runs between them so the capture sees two separate
    // inputs.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, local, global, Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(m_window->windowHandle(), &event);
      test::Pump(5);
    }
  }

  // Starts at 1000 and moves only when a test advances it, so every recorded delay is the exact
  // sum of the Advance calls between two events.
  CManualClock m_clock{1000};
  // By default recording uses the in-window capture; some tests replace this with an X11 RECORD
  // capture.
  std::function<std::unique_ptr<IInputCapture>()> m_makeCapture = [this] {
    return std::make_unique<CWindowInputCapture>(m_clock);
  };
  std::unique_ptr<CInputHookHost> m_hook;
  std::vector<std::string> m_messages;
  std::vector<std::string> m_filters;
  // Nonzero, so by default every question is answered as accepted; DeletingNeedsBothAnswers sets
  // it to 0.
  int m_answer = 1;
  // Empty until a test sets it; each file dialog returns this path.
  std::string m_file;
};

TEST_F(MacroEditorPanelTest, RecordsTypedKeysWithRealDelaysAndTheStopClickAddsNothing) {
  Click("macro_btn_name_add");
  Click("macro_btn_starredio");
  ASSERT_TRUE(Panel().IsRecording());
  EXPECT_TRUE(StopShown());
  EXPECT_FALSE(Control<CControlUI>("macro_btn_starredio")->IsVisible());
  EXPECT_TRUE(Control<CRedioMacroButtonUI>("macro_btn_stopredio")->IsPulsing());
  EXPECT_EQ(CaptureText(), m_page->Translate("capture_backend_window"));

  // The A press waits 120 + 80 = 200 ms until its release, because neither repeat press adds a row
  // or resets the wait.
  Key(true, Qt::Key_A, KEY_A);
  m_clock.Advance(120);
  Key(true, Qt::Key_A, KEY_A, true);  // the platform's auto-repeat
  Key(true, Qt::Key_A, KEY_A);        // a repeat the platform does not mark
  m_clock.Advance(80);
  Key(false, Qt::Key_A, KEY_A);
  m_clock.Advance(300);
  Key(true, Qt::Key_Shift, KEY_RIGHTSHIFT);
  m_clock.Advance(40);
  Key(false, Qt::Key_Shift, KEY_RIGHTSHIFT);
  // The last 1000 ms are not stored: the shift release keeps delay 0, and the stop click itself
  // makes no row.
  m_clock.Advance(1000);
  // The stop click goes through the window as real input, so the capture would see it if it
  // recorded clicks.
  WindowClick("macro_btn_stopredio");

  EXPECT_FALSE(Panel().IsRecording());
  EXPECT_FALSE(m_hook->Hook().IsInstalled());
  EXPECT_FALSE(StopShown());
  EXPECT_FALSE(Control<CRedioMacroButtonUI>("macro_btn_stopredio")->IsPulsing());
  // Each measured wait lands on the event before it; the last keeps 0.
  const std::vector<std::string> expected = {"10:4:d:200", "10:4:u:300", "9:32:d:40", "9:32:u:0"};
  EXPECT_EQ(ShownRows(), expected);
  EXPECT_EQ(StoredRows(), expected);
}

TEST_F(MacroEditorPanelTest, RecordingNeedsAMacroAndACaptureThatStarts) {
  // The cases share one fixture and run in order: the first starts while no macro exists yet, and
  // only the second adds one.
  struct Case {
    const char* what;
    bool addMacro;
    bool captureFails;
    const char* textId;
  };
  const Case cases[] = {
      {"no macro selected", false, false, "macro_text_select_first"},
      {"capture cannot start", true, true, "capture_text_no_display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No X server has this display name, so the capture fails to start, and the panel shows the
    // no-display text instead of recording.
    if (c.captureFails) m_makeCapture = [this] { return MakeRecordCapture(m_clock, ":no-such-display"); };
    if (c.addMacro) Click("macro_btn_name_add");
    Click("macro_btn_starredio");
    EXPECT_FALSE(Panel().IsRecording());
    EXPECT_FALSE(m_hook->Hook().IsInstalled());
    EXPECT_FALSE(StopShown());
    EXPECT_TRUE(Control<CControlUI>("macro_btn_starredio")->IsVisible());
    EXPECT_EQ(CaptureText(), m_page->Translate(c.textId));
  }
}

TEST_F(MacroEditorPanelTest, ActionOperationsSaveAtOnce) {
  // In the short form these key events show as type 10, with the usage as the button and the given
  // delay.
  auto key = [](int usage, bool down, int delay) { return MakeMacroEvent(kMacroKey, down, usage, delay); };
  const std::vector<Json::Value> five = {key(4, true, 10), key(4, false, 20), key(5, true, 30), key(5, false, 40),
                                         key(6, true, 0)};
  // a to e name the five events' short forms, so each case's expected rows read as a reordering or
  // insertion of these.
  const std::string a = "10:4:d:10", b = "10:4:u:20", c = "10:5:d:30", d = "10:5:u:40", e = "10:6:d:0";
  struct Case {
    const char* what;
    int selected;  // -1: none
    std::function<void()> act;
    std::vector<std::string> rows;
    int selectedAfter;
  };
  std::vector<Case> cases = {
      {"to the top", 2, [&] { Click("macro_btn_uptop"); }, {c, a, b, d, e}, 0},
      {"up", 2, [&] { Click("macro_btn_up"); }, {a, c, b, d, e}, 1},
      {"down", 2, [&] { Click("macro_btn_down"); }, {a, b, d, c, e}, 3},
      {"to the bottom", 2, [&] { Click("macro_btn_downbottom"); }, {a, b, d, e, c}, 4},
      {"first row up", 0, [&] { Click("macro_btn_up"); }, {a, b, c, d, e}, 0},
      {"last row down", 4, [&] { Click("macro_btn_down"); }, {a, b, c, d, e}, 4},
      {"delete", 1, [&] { Click("macro_btn_delete"); }, {a, c, d, e}, -1},
      {"delete all", 1, [&] { Click("macro_btn_deleteall"); }, {}, -1},
      {"left click after row 2", 2, [&] { m_window->OnMenuCommand("left_click"); },
       {a, b, c, "1:1:d:50", "1:1:u:50", d, e}, 4},
      {"forward press", 0, [&] { m_window->OnMenuCommand("forward_down"); }, {a, "1:16:d:50", b, c, d, e}, 1},
      {"back release, no row selected", -1, [&] { m_window->OnMenuCommand("back_up"); },
       {a, "1:8:u:50", b, c, d, e}, 1},
      {"move left by 300", 4,
       [&] {
         // Clicked while the edit still has focus, the 300 is taken as typed, and the row's button
         // is 44, which is 300 − 256.
         Control<CEditUI>("mouse_x_left_edit")->SetText("300");
         Click("macro_inset_moveleftkey_btn");
       },
       {a, b, c, d, e, "4:44:d:50"}, 5},
      {"300 typed and the edit left stops at 255", 4,
       [&] {
         auto* edit = Control<CEditUI>("mouse_x_left_edit");
         edit->SetText("300");
         // A focus-out lets the edit clamp its text to 255 before the click, so the row is made
         // from 255.
         QFocusEvent left(QEvent::FocusOut, Qt::MouseFocusReason);
         QCoreApplication::sendEvent(edit, &left);
         Click("macro_inset_moveleftkey_btn");
       },
       {a, b, c, d, e, "4:255:d:50"}, 5},
      {"move down", 0, [&] { Click("macro_inset_movedownkey_btn"); }, {a, "5:10:u:50", b, c, d, e}, 1},
  };
  OpenMacroWith(five);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Every case writes the five events again and Cancel rereads them, so no case depends on the
    // rows left by the one before it.
    ASSERT_TRUE(Editor().List().SaveEvents(static_cast<size_t>(Editor().SelectedMacro()), five));
    Click("macro_btn_cancel");
    if (test.selected >= 0) SelectRow(test.selected);
    test.act();
    EXPECT_EQ(ShownRows(), test.rows);
    EXPECT_EQ(StoredRows(), test.rows);
    // -1 means no row is selected after the action.
    EXPECT_EQ(Panel().ActionList()->GetCurSel(), test.selectedAfter);
  }
}

TEST_F(MacroEditorPanelTest, DelayFieldsAreSavedWhenLeftAndShownClamped) {
  OpenMacroWith({MakeMacroEvent(kMacroKey, true, 4, 10), MakeMacroEvent(kMacroKey, false, 4, 20),
                 MakeMacroEvent(kMacroKey, true, 5, 30)});
  ASSERT_EQ(ShownRows().size(), 3u);
  CListUI* list = Panel().ActionList();
  auto* first = dynamic_cast<CMacroActionRow*>(list->GetItemAt(0));
  auto* second = dynamic_cast<CMacroActionRow*>(list->GetItemAt(1));
  // The first delay is emptied and the second set above the range; only the second gets the
  // focus-out.
  first->DelayEdit()->SetText("");
  second->DelayEdit()->SetText("70000");
  // One killfocus on the second row's delay saves the first row's edit too: empty text is stored
  // as 0 and 70000 is clamped to 65535.
  Route("killfocus", CMacroActionRow::kDelayName, 0, second->DelayEdit());
  const std::vector<std::string> expected = {"10:4:d:0", "10:4:u:65535", "10:5:d:30"};
  EXPECT_EQ(ShownRows(), expected);
  EXPECT_EQ(StoredRows(), expected);
}

// Rows of a long macro are made as they come into view; a save keeps the
// delay typed into a row and the delays of the rows never made.
TEST_F(MacroEditorPanelTest, ALongMacroShowsItsRowsInViewAndSavesEveryDelay) {
  std::vector<Json::Value> events;
  // Presses and releases alternate; the button cycles through usages 4 to 29, two events per
  // usage, and delay i is 100 + i, so every row is distinct.
  for (int i = 0; i < 600; ++i) events.push_back(MakeMacroEvent(kMacroKey, i % 2 == 0, 4 + i / 2 % 26, 100 + i));
  OpenMacroWith(events);
  CListUI* list = Panel().ActionList();
  ASSERT_TRUE(test::WaitFor([&] { return list->MadeItemAt(1) != nullptr && list->MadeItemAt(1)->IsVisible(); }));
  // Only rows in view are made; row 599 lies far below the view and does not exist yet.
  EXPECT_EQ(list->MadeItemAt(599), nullptr);

  dynamic_cast<CMacroActionRow*>(list->MadeItemAt(1))->DelayEdit()->SetText("7");
  Click("macro_btn_save");
  std::vector<std::string> expected = Brief(events);
  // Row 1 is the release of usage 4; only its delay changes to the 7 typed into its edit, and
  // every row never made keeps its event's delay.
  expected[1] = Brief(MakeMacroEvent(kMacroKey, false, 4, 7));
  EXPECT_EQ(StoredRows(), expected);

  // Scrolled to the end, the view makes the last row from its event.
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
  ASSERT_TRUE(test::WaitFor([&] { return list->MadeItemAt(599) != nullptr; }));
  EXPECT_TRUE(list->MadeItemAt(599)->IsVisible());
  // After scrolling, the made rows agree with the file, including the typed delay in row 1.
  EXPECT_EQ(ShownRows(), expected);
}

TEST_F(MacroEditorPanelTest, ContextMenuOfARowOpensTheActionMenuAndItsItemsAct) {
  OpenMacroWith({MakeMacroEvent(kMacroKey, true, 4, 0), MakeMacroEvent(kMacroKey, false, 4, 0)});
  // A context menu on row 1 selects that row before the menu opens.
  Route("menu", CMacroActionRow::kRowName, 0, Panel().ActionList()->GetItemAt(1));
  EXPECT_EQ(Panel().ActionList()->GetCurSel(), 1);
  test::Pump();
  CMenuWnd* menu = nullptr;
  // The menu is its own top-level window; the last visible one found is taken.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = dynamic_cast<CMenuWnd*>(w); m != nullptr && m->isVisible()) menu = m;
  ASSERT_NE(menu, nullptr);
  for (const char* item : {"left_click", "redio_previous_record_time", "redio_later_ignore_time", "macro_action_edit"})
    EXPECT_NE(menu->FindControl(item), nullptr) << item;
  // right_click adds a press and a release of button 2 with delay 50 after the selected row, and
  // the window logs the command it received.
  menu->ItemChosen("right_click");
  test::Pump();
  EXPECT_EQ(m_window->menuItems, std::vector<std::string>{"right_click"});
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"10:4:d:0", "10:4:u:0", "1:2:d:50", "1:2:u:50"}));
  // A menu recording: replace the selected action's key; its action and
  // delay stay.
  SelectRow(0);
  // Editing the selected action records one key into it: B's press replaces usage 4 with 5 in row
  // 0, the release of B adds no row, and the rows after row 0 are unchanged.
  m_window->OnMenuCommand("macro_action_edit");
  ASSERT_TRUE(Panel().IsRecording());
  Key(true, Qt::Key_B, KEY_B);
  Key(false, Qt::Key_B, KEY_B);
  Click("macro_btn_stopredio");
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"10:5:d:0", "10:4:u:0", "1:2:d:50", "1:2:u:50"}));
}

TEST_F(MacroEditorPanelTest, MacroListAddRenameImportExport) {
  Click("macro_btn_name_add");
  Click("macro_btn_name_add");
  CListUI* names = Control<CListUI>("macro_name_list");
  ASSERT_EQ(names->GetCount(), 2);
  EXPECT_EQ(names->GetCurSel(), 1);
  EXPECT_TRUE(Control<CControlUI>("macro_btn_export")->IsEnabled());
  auto* edit = Control<CEditUI>("macro_edit_macroname");
  struct Rename {
    std::string text;
    std::string shown;
    std::vector<std::string> messages;
  };
  std::string tooLong;  // 50 characters the edit takes, 150 bytes a name cannot hold
  for (int i = 0; i < 50; ++i) tooLong += "宏";
  // Text that is only blanks is ignored without a message; "MACRO_1" is refused as a name already
  // taken, although it differs from macro_1 only in case; the long name is refused for its size;
  // Jump is accepted.
  const Rename renames[] = {{"   ", "macro_2", {}},
                            {"MACRO_1", "macro_2", {"message_text_5"}},
                            {tooLong, "macro_2", {"message_text_33"}},
                            {"Jump", "Jump", {}}};
  for (const Rename& r : renames) {
    SCOPED_TRACE(r.text);
    m_messages.clear();
    edit->SetText(r.text);
    Click("macro_btn_name_edit");
    EXPECT_EQ(names->GetItemText(1), r.shown);
    EXPECT_EQ(m_messages, r.messages);
  }
  // The name edit is cleared after the last rename.
  EXPECT_EQ(edit->GetText(), "");
  EXPECT_EQ(Editor().Names(), (std::vector<std::string>{"macro_1", "Jump"}));

  OpenMacroWith({MakeMacroEvent(kMacroKey, true, 7, 15), MakeMacroEvent(kMacroKey, false, 7, 0)});
  m_file = m_userFolder + "exported.mac";
  // Export and import both ask with the same filter, and the import reads back the file just
  // written.
  Click("macro_btn_export");
  m_file = m_userFolder + "exported.mac";
  Click("macro_btn_import");
  EXPECT_EQ(m_filters, (std::vector<std::string>{"Macro Files(*.mac)", "Macro Files(*.mac)"}));
  ASSERT_EQ(names->GetCount(), 4);
  // The imported macro goes at the end under a new default name and is selected, showing the
  // file's two events.
  EXPECT_EQ(names->GetItemText(3), "macro_3");
  EXPECT_EQ(names->GetCurSel(), 3);
  EXPECT_EQ(ShownRows(), (std::vector<std::string>{"10:7:d:15", "10:7:u:0"}));

  // Refusals are told: a file that is no macro, an export the file system
  // refuses (with why), and a full list, for a new macro and an import alike.
  m_messages.clear();
  m_file = m_userFolder + "not-a-macro.mac";
  // The content does not parse as JSON, so the import is refused with message_text_29, and no
  // macro is added.
  test::WriteFile(m_file, "PK\x03\x04 not json");
  Click("macro_btn_import");
  EXPECT_EQ(names->GetCount(), 4);
  // The parent path is a regular file, so the export fails with ENOTDIR, and the message carries
  // strerror's text after its key.
  m_file = m_userFolder + "not-a-macro.mac/inside.mac";
  Click("macro_btn_export");
  ASSERT_EQ(m_messages.size(), 2u);
  EXPECT_EQ(m_messages[0], "message_text_29");
  EXPECT_EQ(m_messages[1].rfind("message_text_31|message_text_31 " + std::string(std::strerror(ENOTDIR)), 0), 0u)
      << m_messages[1];
  while (names->GetCount() < static_cast<int>(kMaxMacros)) Click("macro_btn_name_add");
  m_messages.clear();
  Click("macro_btn_name_add");
  m_file = m_userFolder + "exported.mac";
  Click("macro_btn_import");
  EXPECT_EQ(names->GetCount(), static_cast<int>(kMaxMacros));
  EXPECT_EQ(m_messages, (std::vector<std::string>(2, "message_text_30|message_text_30 50")));
}

// Profile files of the keyboard whose first keys run the given macros.
void AssignMacros(const std::string& path, int deviceIndex, const std::vector<int>& macros) {
  // Loads the profile at path for this device, points its first keys at the given macro indexes,
  // and saves; Save must return 0.
  CBasicProfiledata document;
  document.SetProfilePath(path);
  document.SetDeviceIndex(deviceIndex);
  document.Load();
  KeyList keys = document.GetKeyList();
  // The profile needs at least one key for each macro given.
  ASSERT_GE(keys.size(), macros.size());
  for (size_t i = 0; i < macros.size(); ++i)
    SetFunction(keys[i].current, KeyFunction{0x70, static_cast<uint8_t>(macros[i]), 1});
  document.SetKeyList(keys);
  ASSERT_EQ(document.Save(), 0);
}
std::vector<KeyFunction> FirstKeys(const std::string& path, int deviceIndex, size_t count) {
  CBasicProfiledata document;
  document.SetProfilePath(path);
  document.SetDeviceIndex(deviceIndex);
  document.Load();
  std::vector<KeyFunction> out;
  const KeyList keys = document.GetKeyList();
  // Stops at the profile's key count, so the result can be shorter than count.
  for (size_t i = 0; i < count && i < keys.size(); ++i) out.push_back(FunctionOf(keys[i].current));
  return out;
}

TEST_F(MacroEditorPanelTest, DeletingAMacroUsedByTwoProfilesRepairsBothAndKeepsTheOthers) {
  for (int i = 0; i < 3; ++i) {
    Click("macro_btn_name_add");
    // Macro i holds one press of usage 4 + i with delay i, so each file can be told apart after
    // the renumbering.
    ASSERT_TRUE(Editor().List().SaveEvents(static_cast<size_t>(i), {MakeMacroEvent(kMacroKey, true, 4 + i, i)}));
  }
  Click("device_add_btn");  // a second profile
  CProfileList profiles;
  profiles.SetDeviceType(Device().m_nCategory);
  profiles.SetFolders(m_userFolder, GetDefaultProfilePath("keyboard"));
  // Rereading the profile folders must find exactly the current profile and the one just added;
  // the other one is whichever path is not the current.
  ASSERT_EQ(profiles.Reread(), 2);
  const int index = Device().GetDeviceIndex();
  const std::string current = Device().GetProfilePath();
  const std::string other = profiles.ProfileFilePath(0) == current ? profiles.ProfileFilePath(1)
                                                                   : profiles.ProfileFilePath(0);
  AssignMacros(current, index, {0, 1, 2});
  // Traced for deleting macro 1: current {0,1,2} becomes {0, default, 1} and other {1,2,1} becomes
  // {default, 1, default}.
  AssignMacros(other, index, {1, 2, 1});
  Device().ReloadProfile();  // the device holds the current profile as its file says

  SelectMacro(1);
  Click("macro_btn_name_sub");
  // With m_answer at 1 both questions are accepted, so the macro is deleted.
  EXPECT_EQ(m_messages, (std::vector<std::string>{"message_text_4", "message_text_2"}));
  EXPECT_EQ(Editor().Names(), (std::vector<std::string>{"macro_1", "macro_3"}));
  // Keys of the deleted macro have their defaults; keys of the later one follow it down.
  const std::vector<KeyFunction> currentKeys = FirstKeys(current, index, 3);
  const std::vector<KeyFunction> otherKeys = FirstKeys(other, index, 3);
  EXPECT_EQ(currentKeys[0], (KeyFunction{0x70, 0, 1}));
  EXPECT_NE(currentKeys[1].type, 0x70);
  EXPECT_EQ(currentKeys[2], (KeyFunction{0x70, 1, 1}));
  EXPECT_NE(otherKeys[0].type, 0x70);
  EXPECT_EQ(otherKeys[1], (KeyFunction{0x70, 1, 1}));
  EXPECT_NE(otherKeys[2].type, 0x70);
  // Macro 0 is open and shown; saving it keeps its own actions.
  EXPECT_EQ(Control<CListUI>("macro_name_list")->GetCurSel(), 0);
  EXPECT_EQ(ShownRows(), std::vector<std::string>{"10:4:d:0"});
  Click("macro_btn_save");
  EXPECT_EQ(StoredRows(0), std::vector<std::string>{"10:4:d:0"});
  // The files shift down with the list: file 1 now holds the former macro 2's press of usage 6
  // with delay 2.
  EXPECT_EQ(StoredRows(1), std::vector<std::string>{"10:6:d:2"});
  Settle();
}

TEST_F(MacroEditorPanelTest, DeletingAMacroRepairsTheKeysNotSavedYet) {
  for (int i = 0; i < 3; ++i) Click("macro_btn_name_add");
  // Two keys take macros on the key page, applied but not saved.
  for (const auto& [key, macro] : {std::pair{0, 2}, std::pair{1, 1}}) {
    KeyEntry entry;
    ASSERT_TRUE(Device().GetKeyEntry(key, entry));
    SetFunction(entry.current, KeyFunction{0x70, static_cast<uint8_t>(macro), 1});
    Device().m_nSelectedKey = key;
    Device().SetSelectedEntry(entry);
  }
  SelectMacro(1);
  Click("macro_btn_name_sub");
  // Key 1 uses the macro, if only in memory: the user is asked.
  EXPECT_EQ(m_messages, (std::vector<std::string>{"message_text_4", "message_text_2"}));
  // The repair runs on the device, so the test waits for it to finish before reading any keys.
  ASSERT_TRUE(test::WaitFor([this] { return !Device().IsBusy(); }));
  Settle();
  // Macro 2 is now macro 1, in the keys held and in the profile file; the
  // deleted macro's key has its default back.
  const KeyList held = Device().Keys();
  EXPECT_EQ(FunctionOf(held[0].current), (KeyFunction{0x70, 1, 1}));
  EXPECT_NE(FunctionOf(held[1].current).type, 0x70);
  const std::vector<KeyFunction> stored = FirstKeys(Device().GetProfilePath(), Device().GetDeviceIndex(), 2);
  EXPECT_EQ(stored[0], (KeyFunction{0x70, 1, 1}));
  EXPECT_NE(stored[1].type, 0x70);
}

TEST_F(MacroEditorPanelTest, DeletingNeedsBothAnswers) {
  Click("macro_btn_name_add");
  AssignMacros(Device().GetProfilePath(), Device().GetDeviceIndex(), {0});
  // The first question is now refused.
  m_answer = 0;
  Click("macro_btn_name_sub");
  EXPECT_EQ(m_messages, std::vector<std::string>{"message_text_4"});
  EXPECT_EQ(Editor().MacroCount(), 1u);
  // Nothing is deleted and the key keeps its macro 0 in the profile file.
  EXPECT_EQ(FirstKeys(Device().GetProfilePath(), Device().GetDeviceIndex(), 1)[0], (KeyFunction{0x70, 0, 1}));
}

// The keyboard is given back whatever ends the recording, and the macro is
// saved: RECORD on a private X server, whose keyboard grab another client
// can see.
TEST_F(MacroEditorPanelTest, EveryEndOfARecordingReleasesTheKeyboardAndSaves) {
  test::CXvfbServer server;
  // Without a working Xvfb the test is skipped, with the server's reason.
  if (!server.Ready()) GTEST_SKIP() << server.Why();
  m_makeCapture = [this, &server] { return MakeRecordCapture(m_clock, server.Name()); };
  struct End {
    const char* what;
    std::function<void()> end;
  };
  const End ends[] = {
      {"stop button", [&] { Click("macro_btn_stopredio"); }},
      {"window hidden", [&] { m_window->hide(); }},
      {"system suspended", [&] { m_hook->OnSuspend(); }},
      {"no input for 70 s", [&] { m_clock.Advance(70001); }},
      {"keyboard unplugged",
       [&] {
         m_keyboard.Unplug(emu::KeyboardLink::Cable);
         m_page->OnDeviceLostUi();
       }},
  };
  Click("macro_btn_name_add");
  size_t rows = 0;
  for (const End& end : ends) {
    SCOPED_TRACE(end.what);
    // The window is shown again each round, because the window-hidden end leaves it hidden.
    m_window->show();
    test::Pump();
    Click("macro_btn_starredio");
    ASSERT_TRUE(Panel().IsRecording()) << CaptureText();
    EXPECT_TRUE(m_hook->Hook().HoldsGrab());
    // The grab is checked from another client on the server, not only through the hook's own flag.
    EXPECT_TRUE(server.KeyboardGrabbedElsewhere());
    server.Tap(KEY_A);
    // One tap is a press and a release; rows grows by 2 each round, because every round records
    // into the same macro.
    rows += 2;
    // RECORD delivers events asynchronously, so the test waits up to 10 s for them to reach the
    // editor.
    ASSERT_TRUE(test::WaitFor([&] { return Editor().Actions().Size() == rows; }, 10000));
    end.end();
    ASSERT_TRUE(test::WaitFor([&] { return !Panel().IsRecording(); }, 10000));
    EXPECT_FALSE(m_hook->Hook().IsInstalled());
    EXPECT_FALSE(server.KeyboardGrabbedElsewhere());
    // The file holds every row so far, so each way of ending the recording has saved the macro.
    EXPECT_EQ(StoredRows().size(), rows);
    EXPECT_TRUE(Control<CControlUI>("macro_btn_starredio")->IsVisible());
  }
}

}  // namespace
}  // namespace tarn
