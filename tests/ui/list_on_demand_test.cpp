// A list whose rows are made on demand: only the rows that come into view
// are made, yet every row can be reached by index, by scrolling and by a
// click, and each stays at its place across insertions and removals.
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/ui_test_support.h"
#include "ui/input_controls.h"
#include "ui/list_control.h"

namespace tarn {
namespace {

constexpr const char* kLayout = R"(<Window size="300,200">
  <VerticalLayout name="root">
    <List name="rows"/>
  </VerticalLayout>
</Window>)";

class ListOnDemandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    window = std::make_unique<test::CRecordingWindow>(test::UseLayout("list_on_demand", kLayout));
    window->Create(nullptr, "list");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    list = dynamic_cast<CListUI*>(window->FindControl("rows"));
    ASSERT_NE(list, nullptr);
    // Each row carries its text as user data; the maker reads the texts as
    // they are when the row is made.
    list->SetElementMaker([this](int index) {
      made.push_back(index);
      auto* row = new CListContainerElementUI();
      row->SetName("row");
      row->SetFixedHeight(30);
      row->SetUserData(texts[static_cast<size_t>(index)]);
      return row;
    });
  }
  void Fill(int count) {
    for (int i = 0; i < count; ++i) texts.push_back(std::to_string(i));
    list->InsertOnDemand(0, count);
  }
  // The row at a height of the view, once the view has made it.
  CControlUI* ShownRowAt(int y) {
    const QModelIndex index = list->indexAt(QPoint(1, y));
    CControlUI* row = index.isValid() ? list->MadeItemAt(index.row()) : nullptr;
    return row != nullptr && row->GetWidget()->isVisible() ? row : nullptr;
  }
  std::string TextAt(int index) {
    CControlUI* row = list->GetItemAt(index);
    return row != nullptr ? row->GetUserData() : "(none)";
  }

  std::unique_ptr<test::CRecordingWindow> window;
  CListUI* list = nullptr;
  std::vector<std::string> texts;
  std::vector<int> made;
};

TEST_F(ListOnDemandTest, OnlyRowsInViewAreMadeAndEveryRowCanBeReached) {
  Fill(1000);
  const int bottom = list->viewport()->height() - 1;
  ASSERT_TRUE(test::WaitFor([&] { return ShownRowAt(0) != nullptr && ShownRowAt(bottom) != nullptr; }));
  EXPECT_LT(made.size(), 20u);
  EXPECT_EQ(list->MadeItemAt(500), nullptr);

  // By scrolling: the view makes what comes into it, and nothing between.
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
  ASSERT_TRUE(test::WaitFor([&] { return list->MadeItemAt(999) != nullptr; }));
  EXPECT_TRUE(list->MadeItemAt(999)->GetWidget()->isVisible());
  EXPECT_EQ(list->MadeItemAt(999)->GetUserData(), "999");
  EXPECT_LT(made.size(), 40u);

  // By index: made at once, from its own text.
  EXPECT_EQ(TextAt(500), "500");
  EXPECT_NE(list->MadeItemAt(500), nullptr);

  // A click on a row made by the view selects it, as any row.
  CControlUI* clicked = ShownRowAt(bottom / 2);
  ASSERT_NE(clicked, nullptr);
  const int index = list->GetItemIndex(clicked);
  window->log.clear();
  QTest::mouseClick(clicked->GetWidget(), Qt::LeftButton, {}, clicked->GetWidget()->rect().center());
  const std::vector<test::Received> selected = window->Of("itemselect");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].wParam, index);
  EXPECT_EQ(list->GetCurSel(), index);
}

TEST_F(ListOnDemandTest, RowsKeepTheirPlacesAcrossInsertionsAndRemovals) {
  Fill(30);
  ASSERT_TRUE(test::WaitFor([&] { return ShownRowAt(0) != nullptr; }));
  // Rows made and not yet made, shifted by an insertion above them and a
  // removal of a row not yet made.
  texts.insert(texts.begin() + 2, {"a", "b"});
  list->InsertOnDemand(2, 2);
  texts.erase(texts.begin() + 20);
  ASSERT_EQ(list->MadeItemAt(20), nullptr);
  list->RemoveAt(20);
  ASSERT_EQ(list->GetCount(), static_cast<int>(texts.size()));
  for (int i = 0; i < list->GetCount(); ++i) EXPECT_EQ(TextAt(i), texts[static_cast<size_t>(i)]) << i;
  // Past the end: at the end.
  texts.push_back("end");
  const int end = list->InsertOnDemand(1000, 1);
  EXPECT_EQ(end, list->GetCount() - 1);
  EXPECT_EQ(TextAt(list->GetCount() - 1), "end");
}

// Rows with controls of their own (a delay field in each) are a form: Tab
// goes from one row's control to the next row's, through rows not made yet,
// each scrolled into view; Shift+Tab goes back; past the last row Tab
// leaves the list.
TEST_F(ListOnDemandTest, TabReachesTheControlsOfRowsNotMadeYet) {
  std::vector<CEditUI*> edits(60, nullptr);
  list->SetElementMaker([&](int index) {
    auto* row = new CListContainerElementUI();
    row->SetFixedHeight(30);
    auto* edit = new CEditUI();
    row->Add(edit);
    edits[static_cast<size_t>(index)] = edit;
    return row;
  });
  for (int i = 0; i < 60; ++i) texts.push_back(std::to_string(i));
  list->InsertOnDemand(0, 60);
  ASSERT_TRUE(test::WaitFor([&] { return ShownRowAt(0) != nullptr; }));
  ASSERT_EQ(list->MadeItemAt(30), nullptr);
  window->activateWindow();
  edits[0]->GetWidget()->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(test::WaitFor([&] { return QApplication::focusWidget() == edits[0]->GetWidget(); }));

  const QRect view = list->viewport()->rect();
  auto focusedRowShown = [&](int index) {
    QWidget* edit = edits[static_cast<size_t>(index)] ? edits[static_cast<size_t>(index)]->GetWidget() : nullptr;
    if (edit == nullptr || QApplication::focusWidget() != edit) return false;
    const QRect at(edit->mapTo(list->viewport(), QPoint(0, 0)), edit->size());
    return view.contains(at);
  };
  for (int i = 1; i < 60; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(focusedRowShown(i)) << "Tab to row " << i;
  }
  for (int i = 58; i >= 50; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(focusedRowShown(i)) << "Shift+Tab to row " << i;
  }
  for (int i = 51; i < 60; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(focusedRowShown(59));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QWidget* after = QApplication::focusWidget();
  EXPECT_TRUE(after == nullptr || !list->viewport()->isAncestorOf(after)) << "Tab past the last row leaves the list";
}

}  // namespace
}  // namespace tarn
