// The key setting panel's layout with its controls read and written: every
// code shows on its page and builds back to itself.
#include <gtest/gtest.h>

#include "app/panels/key_set_controls.h"
#include "keyset/macro_references.h"
#include "tests/ui/ui_test_support.h"
#include "ui/container.h"
#include "ui/dialog_builder.h"
#include "ui/input_controls.h"
#include "ui/resource_manager.h"
#include "tests/app/app_test_setup.h"

namespace tarn {
namespace {

// The default assignment every entry gets in ShowAndBuild; a function equal to it is expected on
// the default page and must build back unchanged.
constexpr KeyFunction kKeyA{0x20, 0x00, 0x04};

class KeySetControlsTest : public testing::Test {
 protected:
  // Each step must succeed before the next: the skin holds the panel's XML, the window's root
  // layout receives the built panel, and Bind must find the panel's controls before Read or Write
  // is called.
  void SetUp() override {
    ASSERT_TRUE(test::LoadSourceSkin());
    m_window.Create(nullptr, "keyset");
    auto* root = dynamic_cast<CContainerUI*>(m_window.GetRoot());
    ASSERT_NE(root, nullptr);
    CDialogBuilder builder;
    m_panel = dynamic_cast<CContainerUI*>(
        builder.Create("XML\\CustomControlXML\\KeySetControl.xml", &m_window, &m_window, root));
    ASSERT_NE(m_panel, nullptr) << builder.LastError();
    ASSERT_TRUE(m_controls.Bind(m_panel));
    auto* macros = dynamic_cast<CComboUI*>(m_panel->FindSubControl("keyset_macro_combo"));
    // Three macro items give the macro cases below items to show; FindSubControl's result is cast
    // and used without a null check.
    for (const char* name : {"m0", "m1", "m2"}) macros->AddItem(name);
  }
  // Shows a code as the panel does, then builds it back from the controls.
  KeyFunction ShowAndBuild(KeyFunction f) {
    // Only `current` takes f; the default assignment is fixed, so a page that builds from the
    // entry's default still has a known value.
    KeyEntry entry;
    SetFunction(entry.current, f);
    SetFunction(entry.defaultAssignment, kKeyA);
    // The view is read from the controls first so ShowKeyFunction changes only what f needs;
    // writing it back and reading again makes the round trip pass through the widgets, not only
    // through the view struct.
    KeyPanelView view = m_controls.Read();
    ShowKeyFunction(f, entry, 3, view);
    m_controls.Write(view);
    return BuildKeyFunction(m_controls.Read(), entry);
  }
  // Reads the page from the tab layout itself; a missing control or a control of another type
  // would crash here.
  int ShownPage() const {
    return dynamic_cast<CTabLayoutUI*>(m_panel->FindSubControl("function_switch_tablayout"))->GetCurSel();
  }
  bool AreaShown() const { return m_panel->FindSubControl("keyset_layout")->IsVisible(); }

  // Members initialize in declaration order, so the application exists before m_window is built.
  QApplication& m_app = test::App();
  // The layout's root VerticalLayout is what SetUp casts to CContainerUI and builds the panel
  // into.
  test::CRecordingWindow m_window{test::UseLayout("keyset_root", R"(<VerticalLayout name="root"/>)")};
  CContainerUI* m_panel = nullptr;
  CKeySetControls m_controls;
};

TEST_F(KeySetControlsTest, EveryPageShowsItsCodeAndBuildsItBack) {
  struct Case {
    KeyFunction f;
    int page;
  };
  // The page comes from the code, not only its first byte: {0x20, 0x02, 0x06} shows the
  // keyboard-key page while {0x20, 0x10, 0x06} shows the shortcut page, and both 0x70 and 0x71
  // show the macro page.
  const Case cases[] = {
      {kKeyA, kPageDefault},         {{0x10, 0x04, 0}, kPageMouseButton}, {{0x11, 0x25, 0x83}, kPageMouseMove},
      {{0x12, 0x25, 0xFD}, kPageWheel}, {{0x13, 0x02, 0}, kPageDpi},       {{0x14, 30, 4}, kPageFire},
      {{0x20, 0x02, 0x06}, kPageKeyboardKey}, {{0x30, 0xCD, 0}, kPageMedia}, {{0x40, 0x02, 0}, kPageSystem},
      {{0x70, 2, 1}, kPageMacro},    {{0x71, 1, 9}, kPageMacro},         {{0x72, 3, 0}, kPageRecoil},
      {{0x20, 0x10, 0x06}, kPageShortcut},
  };
  // All cases share one panel, so a field left over from an earlier case must not leak into a
  // later code's build.
  for (const Case& c : cases) {
    EXPECT_EQ(ShowAndBuild(c.f), c.f) << int(c.f.type);
    EXPECT_TRUE(AreaShown()) << int(c.f.type);
    EXPECT_EQ(ShownPage(), c.page) << int(c.f.type);
  }
  EXPECT_TRUE(m_panel->FindSubControl("keyset_macro_cycle_layout")->IsVisible());  // the last macro repeats
}

// FunctionItemOfPage returns -1 for a page the combo does not offer.
TEST_F(KeySetControlsTest, AKeyboardOffersNoDpiOrRecoilAndHidesWhatHasNoPage) {
  m_controls.SetDeviceType(1);
  EXPECT_EQ(m_controls.FunctionItemOfPage(kPageDpi), -1);
  EXPECT_EQ(m_controls.FunctionItemOfPage(kPageRecoil), -1);
  EXPECT_GE(m_controls.FunctionItemOfPage(kPageShortcut), 0);
  // A DPI code on this device type hides the editing area instead of showing an empty page.
  ShowAndBuild({0x13, 0x02, 0});
  EXPECT_FALSE(AreaShown());
  // Showing a code that does have a page makes the area visible again, so hiding does not persist.
  ShowAndBuild({0x30, 0xCD, 0});
  EXPECT_TRUE(AreaShown());
  ShowAndBuild({0x16, 0, 0});  // DPI shift has no page at all
  EXPECT_FALSE(AreaShown());
}

}  // namespace
}  // namespace tarn
