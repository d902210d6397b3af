// The macro editor's action list with a macro of 4000 actions, on the
// keyboard page as the program builds it, the virtual keyboard on the cable:
//   select  a click on the macro's name until its 4000 rows are in the list
//           and the window has painted them (goal: under 300 ms);
//   save    a click on "macro_btn_save" until it returns (goal: under 50 ms);
//   scroll  the list moved to its end until it has painted there.
// The baseline from the same run: the macro documents alone reading and
// writing the same macro. Median and slowest of a few rounds each.
//   bench_macro_panel [rounds]
// Run it under a display (xvfb-run) for figures that include a real screen.
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/device_classes.h"
#include "app/keyboard_page/keyboard_page_ui.h"
#include "app/pages/device_classes.h"
#include "app/panels/macro_editor_panel.h"
#include "bench/event_pump.h"
#include "bench/keyboard_page_host.h"
#include "bench/macro_document_timing.h"
#include "bench/program_home.h"
#include "emulator/virtual_keyboard.h"
#include "macro/macro_editor.h"
#include "macro/macro_event.h"
#include "macro/macro_file.h"
#include "macro/macro_list.h"
#include "profile/data_folders.h"
#include "ui/controls/own_controls.h"
#include "ui/dialog_builder.h"
#include "ui/list_control.h"
#include "ui/resource_manager.h"
#include "ui/ui_string.h"
#include "ui/window.h"

namespace tarn {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kLoadGoalMs = 300.0;
constexpr double kSaveGoalMs = 50.0;
constexpr int kSmallMacro = 0;
constexpr int kLargeMacro = 1;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double median = 0;
  double slowest = 0;
};

Figures Summary(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples.back()};
}

// Hands the page its notifications the way the main window routes them.
class CBenchWindow : public CWindowUI {
 public:
  void Notify(TNotifyUI& msg) override {
    if (page != nullptr) page->HandleNotify(msg);
  }
  CControlUI* CreateControl(const std::string& type) override {
    if (EqualsNoCase(type, "DeviceProfileUI"))
      return CDialogBuilder().Create("XML\\CustomControlXML\\DeviceProfile.xml", this, this, nullptr);
    if (EqualsNoCase(type, "LightSetControlUI"))
      return CDialogBuilder().Create("XML\\CustomControlXML\\LightControl.xml", this, this, nullptr);
    return nullptr;
  }
  CDevicePageUI* page = nullptr;
};

// A short macro to switch away to, then one of the largest size a macro can
// have: keys pressed and released with delays of every width.
bool MakeMacros(const std::string& folder) {
  CMacroList list(folder);
  list.Load();
  const size_t sizes[] = {2, kMaxMacroEvents};
  for (size_t size : sizes) {
    if (list.Add().empty()) return false;
    std::vector<Json::Value> events;
    for (size_t i = 0; i < size; ++i)
      events.push_back(
          MakeMacroEvent(kMacroKey, i % 2 == 0, static_cast<uint8_t>(4 + i / 2 % 26), static_cast<uint16_t>(i * 7)));
    const MacroInfo& info = list.Macros().back();
    if (WriteMacroEventFile(folder + info.guid + kMacroFileExtension, info.guid, info.name, events) != 0) return false;
  }
  return true;
}

// The macro documents alone: the same macro read and written.
void Baseline(const std::string& folder, int rounds, Figures* load, Figures* save) {
  CMacroEditor editor;
  editor.SetFolder(folder);
  editor.OpenMacro(kLargeMacro);
  const bench::DocumentTimings timings = bench::TimeReloadAndSave(editor, rounds);
  *load = Summary(timings.loads);
  *save = Summary(timings.saves);
}

void ClickWidget(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

// Runs the event loop until nothing is left to do, then has the window
// paint at once: what the user sees is on the screen. Widgets let go of
// are deleted too, as the program's own loop does (processEvents alone
// keeps them, and every round would cost more).
void ShowNow(QWidget* window) {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  window->repaint();
}

// Every row in the list, and the rows at the top and the bottom of the view
// made by the list itself and laid out.
bool RowShown(CListUI& list, int y) {
  const QModelIndex index = list.indexAt(QPoint(1, y));
  CControlUI* row = index.isValid() ? list.MadeItemAt(index.row()) : nullptr;
  return row != nullptr && row->GetWidget()->isVisible() && row->GetWidget()->width() > 0;
}

bool RowsShown(CListUI& list, size_t rows) {
  return list.GetCount() == static_cast<int>(rows) && RowShown(list, 0) &&
         RowShown(list, list.viewport()->height() - 1);
}

int Run(int rounds) {
  RegisterOwnControls();
  RegisterDeviceClasses();
  const std::string folder = GetDeviceUserFolder("keyboard");
  EnsureFolder(folder);
  if (!MakeMacros(folder)) {
    std::fprintf(stderr, "macros not written in %s\n", folder.c_str());
    return 1;
  }

  emu::CVirtualBus bus;
  emu::CVirtualKeyboard keyboard;
  const std::string node = keyboard.Plug(bus, emu::KeyboardLink::Cable, "cable");
  CResourceManager::Instance().SetResourcePath(std::string(TARN_SOURCE_DIR) + "/skin/");
  CBenchWindow window;
  CKeyboardPageUI* page = bench::OpenKeyboardPage(window, node);
  if (page == nullptr) return 1;
  window.page = page;
  window.resize(1280, 800);
  window.show();
  page->SetFunctionPage(3);  // the macro editor
  ShowNow(&window);

  CMacroEditorPanel* panel = page->FindPanel<CMacroEditorPanel>();
  auto* names = dynamic_cast<CListUI*>(page->FindSubControl("macro_name_list"));
  CControlUI* saveButton = page->FindSubControl("macro_btn_save");
  if (panel == nullptr || names == nullptr || saveButton == nullptr || names->GetCount() != 2) {
    std::fprintf(stderr, "macro editor not built or macros not listed\n");
    return 1;
  }
  auto select = [&](int macro) {
    ClickWidget(names->viewport(), names->visualItemRect(names->item(macro)).center());
  };

  std::vector<double> loads;
  std::vector<double> saves;
  std::vector<double> scrolls;
  for (int i = 0; i < rounds; ++i) {
    select(kSmallMacro);
    ShowNow(&window);
    Clock::time_point start = Clock::now();
    select(kLargeMacro);
    const bool shown = bench::PumpUntil([&] { return RowsShown(*panel->ActionList(), kMaxMacroEvents); }, 60000, 5);
    window.repaint();
    loads.push_back(Ms(Clock::now() - start));
    if (!shown) {
      std::fprintf(stderr, "the rows were not shown: %d in the list\n", panel->ActionList()->GetCount());
      return 1;
    }

    start = Clock::now();
    ClickWidget(saveButton->GetWidget(), saveButton->GetWidget()->rect().center());
    saves.push_back(Ms(Clock::now() - start));
    ShowNow(&window);

    QScrollBar* bar = panel->ActionList()->verticalScrollBar();
    start = Clock::now();
    bar->setValue(bar->maximum());
    ShowNow(&window);
    scrolls.push_back(Ms(Clock::now() - start));
    CControlUI* last = panel->ActionList()->MadeItemAt(static_cast<int>(kMaxMacroEvents) - 1);
    if (last == nullptr || !last->GetWidget()->isVisible()) {
      std::fprintf(stderr, "the last row is not shown after scrolling (round %d, made %d, %d/%d)\n", i, last != nullptr, bar->value(), bar->maximum());
      return 1;
    }
  }
  const size_t stored = panel->Editor().List().Macros().size() > kLargeMacro
                            ? ReadMacroEventFile(panel->Editor().List().EventFilePath(kLargeMacro)).events.size()
                            : 0;

  Figures baseLoad;
  Figures baseSave;
  Baseline(folder, rounds, &baseLoad, &baseSave);
  const Figures load = Summary(loads);
  const Figures save = Summary(saves);
  const Figures scroll = Summary(scrolls);
  std::printf("macro editor panel, %zu actions, %d rounds (median, slowest):\n", kMaxMacroEvents, rounds);
  std::printf("  select until shown  %8.2f ms %8.2f ms  (goal < %.0f ms; documents alone %.2f ms)\n", load.median,
              load.slowest, kLoadGoalMs, baseLoad.median);
  std::printf("  save button         %8.2f ms %8.2f ms  (goal < %.0f ms; documents alone %.2f ms), %zu actions stored\n",
              save.median, save.slowest, kSaveGoalMs, baseSave.median, stored);
  std::printf("  scroll to the end   %8.2f ms %8.2f ms\n", scroll.median, scroll.slowest);
  window.page = nullptr;
  return load.median < kLoadGoalMs && save.median < kSaveGoalMs && stored == kMaxMacroEvents ? 0 : 2;
}

}  // namespace
}  // namespace tarn

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  tarn::bench::CProgramHome home("macro-panel");
  QApplication application(argc, argv);
  return tarn::Run(rounds);
}
