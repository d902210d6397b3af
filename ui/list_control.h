#pragma once
// A list of items: plain texts, or elements that are containers of controls.
#include <QListWidget>

#include <functional>
#include <string>
#include <vector>

#include "ui/container.h"
#include "ui/control.h"

namespace tarn {

// The user's selection of another item raises "itemselect" (new index in
// wParam, old in lParam); a click on an item "itemclick" (index in wParam);
// a double click or the Return key "itemactivate" (index), Return also
// "return". SelectItem and every change from code raise nothing.
//
// A list of thousands of elements can have them made on demand: rows added
// with InsertOnDemand get their element from the maker when they first come
// into view or are asked for by index, so that only the rows a user sees
// cost widgets.
class CListUI : public CControlImpl<QListWidget> {
 public:
  CListUI();
  std::string GetClass() const override { return "List"; }
  int AddItem(const std::string& text, const std::string& userData = {});
  // An element made of controls; the list takes ownership.
  int Add(CControlUI* element);
  // The same at an index (past the end: at the end). Returns its index.
  int AddAt(CControlUI* element, int index);
  // Makes the element of a row added with InsertOnDemand, from its index.
  using ElementMaker = std::function<CControlUI*(int index)>;
  void SetElementMaker(ElementMaker maker) { m_maker = std::move(maker); }
  // Rows at an index (past the end: at the end) whose elements the maker
  // makes later, all as high as the first, which is made at once. Returns
  // the index of the first.
  int InsertOnDemand(int index, int count);
  bool RemoveAt(int index);
  void RemoveAll();
  int GetCount() const { return count(); }
  int GetCurSel() const { return currentRow(); }
  bool SelectItem(int index);
  std::string GetItemText(int index) const;
  bool SetItemText(int index, const std::string& text);
  std::string GetItemUserData(int index) const;
  // The element at an index (null for a text item or a bad index), made
  // now if it is still to be made.
  CControlUI* GetItemAt(int index);
  // The same, but null for an element still to be made.
  CControlUI* MadeItemAt(int index) const;
  int GetItemIndex(const CControlUI* element) const;
  void ReloadText() override;

  // For elements: what a user's press, release and double click on an
  // element do.
  void ElementPressed(const CControlUI* element);
  void ElementClicked(const CControlUI* element);
  void ElementActivated(const CControlUI* element);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Rows with controls of their own are a form: Tab goes from the last
  // control of one row to the first of the next (Shift+Tab back), making that
  // row if it is still to be made and scrolling it into view, and from the
  // last row on past the list. Qt's focus chain knows only the rows made so
  // far, in the order they were made, and does not scroll.
  bool focusNextPrevChild(bool next) override;
  // Rows on demand that have come into view are made here: after every
  // layout, and after every scroll.
  void updateEditorGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Item {
    std::string raw;
    std::string userData;
    bool onDemand = false;  // its element is still to be made
  };
  CControlUI* MakeElement(int index);
  void MakeRowsInView();
  // Where Tab (next) or Shift+Tab goes from a control of a row, when that is
  // a neighbouring row or past the list; null when Qt's own chain decides.
  QWidget* RowTabTarget(bool next);
  std::vector<Item> m_items;
  ElementMaker m_maker;
  int m_nLastSel = -1;
  bool m_bQuiet = false;
};

// A list element holding controls in a row. Pressing it selects it in its
// list, releasing sends "itemclick", a double click "itemactivate".
class CListContainerElementUI : public CHorizontalLayoutUI {
 public:
  std::string GetClass() const override { return "ListContainerElement"; }
  CListUI* GetOwnerList() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace tarn
