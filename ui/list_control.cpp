/*
 * Runs a single-selection list whose rows hold either plain text or a control widget, and a widget
 * may be made only when its row scrolls into view. m_items keeps, index for index with the rows,
 * each row's raw text, user data and whether it still waits for its maker. Scrolling and layout
 * call MakeRowsInView to make the waiting rows that are visible. Row changes from code run under
 * m_bQuiet, so only the user's choices raise itemselect, and elements report presses and clicks to
 * the nearest list above them.
 */
#include "ui/list_control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "ui/resource_manager.h"

namespace tarn {

CListUI::CListUI() {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // m_nLastSel follows quiet changes too, giving the next user choice its true old row.
  QObject::connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    int old = m_nLastSel;
    m_nLastSel = row;
    if (!m_bQuiet && row != old) SendNotify("itemselect", row, old);
  });
  QObject::connect(this, &QListWidget::itemClicked, this,
                   [this](QListWidgetItem* item) { SendNotify("itemclick", row(item), 0); });
  QObject::connect(this, &QListWidget::itemDoubleClicked, this,
                   [this](QListWidgetItem* item) { SendNotify("itemactivate", row(item), 0); });
}

int CListUI::AddItem(const std::string& text, const std::string& userData) {
  m_items.push_back({text, userData});
  std::string shown = IsResourceText() ? CResourceManager::Instance().GetText(text, GetClass()) : text;
  m_bQuiet = true;
  addItem(QString::fromStdString(shown));
  m_bQuiet = false;
  return count() - 1;
}

int CListUI::Add(CControlUI* element) { return AddAt(element, count()); }

int CListUI::AddAt(CControlUI* element, int index) {
  if (element == nullptr) return -1;
  if (index < 0 || index > count()) index = count();
  m_items.insert(m_items.begin() + index, Item{});
  m_bQuiet = true;
  auto* item = new QListWidgetItem();
  insertItem(index, item);
  // The element is scaled before it is measured, so the row's size hint matches the element as
  // drawn and is at least its minimum size.
  element->ApplyScale(GetScale());
  item->setSizeHint(element->GetWidget()->sizeHint().expandedTo(element->GetWidget()->minimumSize()));
  setItemWidget(item, element->GetWidget());
  m_nLastSel = currentRow();
  m_bQuiet = false;
  return index;
}

int CListUI::InsertOnDemand(int index, int count) {
  if (index < 0 || index > this->count()) index = this->count();
  // With no maker, or a count of zero or less, nothing is inserted and the clamped index is
  // returned.
  if (count <= 0 || !m_maker) return index;
  m_items.insert(m_items.begin() + index, static_cast<size_t>(count), Item{{}, {}, true});
  m_bQuiet = true;
  // One insertion for all: a shown view lays every row out again after each
  // insertion and moves every element's widget.
  insertItems(index, QStringList(count, QString()));
  for (int i = index; i < index + count; ++i) item(i)->setData(Qt::DisplayRole, QVariant());  // as empty items
  m_nLastSel = currentRow();
  m_bQuiet = false;
  // Only the first row is made now; the rest copy its size hint so the scroll range is right
  // before they exist. If the maker gives nothing, the invalid QSize() leaves their hints unset.
  const CControlUI* first = MakeElement(index);
  const QSize size = first != nullptr ? item(index)->sizeHint() : QSize();
  for (int i = index + 1; i < index + count; ++i) item(i)->setSizeHint(size);
  return index;
}

CControlUI* CListUI::MakeElement(int index) {
  Item& entry = m_items[static_cast<size_t>(index)];
  // A row that is already made, or was never on demand, returns its widget's control, or null for
  // a text row.
  if (!entry.onDemand) return MadeItemAt(index);
  // Cleared before the maker runs, so a row whose maker returns null stays empty and is never
  // asked for again.
  entry.onDemand = false;
  CControlUI* element = m_maker ? m_maker(index) : nullptr;
  if (element == nullptr) return nullptr;
  element->ApplyScale(GetScale());
  QListWidgetItem* row = item(index);
  row->setSizeHint(element->GetWidget()->sizeHint().expandedTo(element->GetWidget()->minimumSize()));
  setItemWidget(row, element->GetWidget());
  return element;
}

void CListUI::MakeRowsInView() {
  if (!m_maker || count() == 0 || !viewport()->isVisible()) return;
  const QModelIndex top = indexAt(QPoint(1, 0));
  // With no row at the viewport's top, there is nothing to make.
  if (!top.isValid()) return;
  const QModelIndex bottom = indexAt(QPoint(1, viewport()->height() - 1));
  // When the bottom edge lies below the last row, every row from the top one to the end is
  // visible.
  const int last = bottom.isValid() ? bottom.row() : count() - 1;
  for (int i = top.row(); i <= last; ++i)
    if (m_items[static_cast<size_t>(i)].onDemand) MakeElement(i);
}

void CListUI::updateEditorGeometries() {
  // Both this and scrollContentsBy run MakeRowsInView after the view's own work, so rows are made
  // against the current layout and scroll position.
  QListWidget::updateEditorGeometries();
  MakeRowsInView();
}

void CListUI::scrollContentsBy(int dx, int dy) {
  QListWidget::scrollContentsBy(dx, dy);
  MakeRowsInView();
}

bool CListUI::RemoveAt(int index) {
  if (index < 0 || index >= count()) return false;
  // Held in a QPointer, so a deletion in the meantime shows as null.
  QPointer<QWidget> widget = itemWidget(item(index));
  m_bQuiet = true;
  QListWidgetItem* taken = takeItem(index);
  m_bQuiet = false;
  // The view may already have let go of the element's widget.
  if (widget != nullptr) {
    widget->hide();
    widget->setParent(nullptr);  // out of the list's tree at once
    // Deletion waits for the event loop, so a removal started from the element's own event handler
    // does not destroy the element while that handler runs.
    widget->deleteLater();
  }
  delete taken;
  m_items.erase(m_items.begin() + index);
  m_nLastSel = currentRow();
  return true;
}

void CListUI::RemoveAll() {
  m_bQuiet = true;
  clear();
  m_bQuiet = false;
  m_items.clear();
  m_nLastSel = -1;
}

bool CListUI::SelectItem(int index) {
  if (index < -1 || index >= count()) return false;
  m_bQuiet = true;
  setCurrentRow(index);
  m_bQuiet = false;
  return true;
}

std::string CListUI::GetItemText(int index) const {
  if (index < 0 || index >= count()) return {};
  return item(index)->text().toStdString();
}

bool CListUI::SetItemText(int index, const std::string& text) {
  if (index < 0 || index >= count()) return false;
  m_items[static_cast<size_t>(index)].raw = text;
  std::string shown = IsResourceText() ? CResourceManager::Instance().GetText(text, GetClass()) : text;
  item(index)->setText(QString::fromStdString(shown));
  return true;
}

std::string CListUI::GetItemUserData(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return {};
  return m_items[static_cast<size_t>(index)].userData;
}

CControlUI* CListUI::GetItemAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  // Makes the element first if its row is still on demand; MadeItemAt never makes one.
  return MakeElement(index);
}

CControlUI* CListUI::MadeItemAt(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return AsControl(itemWidget(item(index)));
}

int CListUI::GetItemIndex(const CControlUI* element) const {
  for (int i = 0; i < count(); ++i) {
    if (element != nullptr && itemWidget(item(i)) == element->GetWidget()) return i;
  }
  return -1;
}

void CListUI::ReloadText() {
  CControlUI::ReloadText();
  for (int i = 0; i < count() && i < static_cast<int>(m_items.size()); ++i) {
    // Rows that show a widget or still wait for their maker have no text to reload.
    if (itemWidget(item(i)) != nullptr || m_items[static_cast<size_t>(i)].onDemand) continue;
    const std::string& raw = m_items[static_cast<size_t>(i)].raw;
    std::string shown = IsResourceText() ? CResourceManager::Instance().GetText(raw, GetClass()) : raw;
    item(i)->setText(QString::fromStdString(shown));
  }
}

void CListUI::ElementPressed(const CControlUI* element) {
  int index = GetItemIndex(element);
  if (index >= 0) setCurrentRow(index);  // a user's choice: raises "itemselect"
}

void CListUI::ElementClicked(const CControlUI* element) {
  int index = GetItemIndex(element);
  if (index >= 0) SendNotify("itemclick", index, 0);
}

void CListUI::ElementActivated(const CControlUI* element) {
  int index = GetItemIndex(element);
  if (index >= 0) SendNotify("itemactivate", index, 0);
}

void CListUI::keyPressEvent(QKeyEvent* event) {
  // Return or Enter on a current row activates it, then raises return with the same row; with no
  // current row, the key goes to the base.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
    SendNotify("itemactivate", currentRow(), 0);
    SendNotify("return", currentRow(), 0);
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

namespace {

bool TakesTab(const QWidget* widget) {
  // isHidden is used rather than isVisible, so controls in rows not yet shown still count as
  // stops.
  return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() && !widget->isHidden();
}

// The controls inside root that Tab stops at, in the order they lie in.
std::vector<QWidget*> TabStopsIn(QWidget* root) {
  std::vector<QWidget*> stops;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (TakesTab(child)) stops.push_back(child);
  return stops;
}

}  // namespace

bool CListUI::focusNextPrevChild(bool next) {
  if (QWidget* target = RowTabTarget(next)) {
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return QListWidget::focusNextPrevChild(next);
}

QWidget* CListUI::RowTabTarget(bool next) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || !viewport()->isAncestorOf(focus)) return nullptr;
  // The loop climbs from the focus to the viewport's direct child, the widget placed on a row,
  // which must be the one under its own centre.
  QWidget* rowWidget = focus;
  while (rowWidget->parentWidget() != viewport()) rowWidget = rowWidget->parentWidget();
  const QModelIndex at = indexAt(rowWidget->geometry().center());
  if (!at.isValid() || itemWidget(item(at.row())) != rowWidget) return nullptr;
  // Between the controls of one row Qt's chain goes on as usual.
  const std::vector<QWidget*> own = TabStopsIn(rowWidget);
  if (own.empty()) return nullptr;
  QWidget* edge = next ? own.back() : own.front();
  // Only focus on the row's last stop for Tab, or its first for Shift+Tab, or inside that stop,
  // leaves the row. Example: Tab on row 3's last control lands on row 4's first stop.
  if (edge != focus && !edge->isAncestorOf(focus)) return nullptr;
  const int step = next ? 1 : -1;
  const int neighbour = at.row() + step;
  // GetItemAt makes an on-demand neighbour, so Tab reaches rows never scrolled to, and
  // scrollToItem then brings that row into view.
  if (neighbour >= 0 && neighbour < count()) {
    // The rows of a list are alike: a neighbour without controls (a text
    // row) leaves the choice to Qt rather than making every row to look.
    CControlUI* element = GetItemAt(neighbour);
    if (element == nullptr) return nullptr;
    const std::vector<QWidget*> theirs = TabStopsIn(element->GetWidget());
    if (theirs.empty()) return nullptr;
    scrollToItem(item(neighbour));
    return next ? theirs.front() : theirs.back();
  }
  // Shift+Tab before the first row is left to Qt. Tab past the last row takes the first widget in
  // the focus chain that lies outside the list, takes Tab, is visible and shares the window, and
  // the walk stops on coming back to the list.
  if (!next) return nullptr;
  // Past the last row: the first control after the list, not a row made
  // earlier that Qt's chain may hold next.
  for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain())
    if (!isAncestorOf(w) && TakesTab(w) && w->isVisible() && w->window() == window()) return w;
  return nullptr;
}

CListUI* CListContainerElementUI::GetOwnerList() const {
  // The nearest CListUI ancestor owns the element; an element outside any list finds none, and its
  // mouse events then notify nothing.
  for (QWidget* parent = parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
    if (auto* list = dynamic_cast<CListUI*>(parent)) return list;
  }
  return nullptr;
}

void CListContainerElementUI::mousePressEvent(QMouseEvent* event) {
  if (CListUI* list = GetOwnerList()) list->ElementPressed(this);
  event->accept();
}

void CListContainerElementUI::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release inside the element counts as a click, so dragging off cancels it.
  if (rect().contains(event->position().toPoint())) {
    if (CListUI* list = GetOwnerList()) list->ElementClicked(this);
  }
  event->accept();
}

void CListContainerElementUI::mouseDoubleClickEvent(QMouseEvent* event) {
  if (CListUI* list = GetOwnerList()) list->ElementActivated(this);
  event->accept();
}

}  // namespace tarn
