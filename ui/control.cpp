/*
 * Implements the base of every control. Each control gets a unique numeric style id, stored as the
 * widget property "tarnuid", and its style sheet consists of rules that select only that id. These
 * rules are built from the background and text colours, images, border, extra style, and state
 * attributes kept in the attribute map. SetAttribute stores every value under its lower-case name
 * and then dispatches on that name. Texts and tool-tips are resolved through CResourceManager.
 * Sizes are held in 96 DPI pixels and converted by ApplyScale. Notifications reach the window
 * directly or from the event loop, and timers are QTimer children of the widget.
 */
#include "ui/control.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <atomic>

#include "ui/container.h"
#include "ui/resource_manager.h"
#include "ui/ui_string.h"
#include "ui/window.h"

namespace tarn {
namespace {

// Starts at 1 and is incremented once per control, so no two controls share a style id.
std::atomic<uint64_t> g_nextStyleId{1};

// Turns ARGB into CSS rgba with the alpha as a raw byte. Example: 0x80FF0000 gives
// rgba(255,0,0,128).
std::string Rgba(uint32_t argb) {
  return StringFormat("rgba(%u,%u,%u,%u)", (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
}

// Backslash-escapes quotes and backslashes so a path cannot end the quoted url early. Example:
// C:\a becomes url("C:\\a").
std::string CssUrl(const std::string& path) {
  std::string quoted;
  for (char c : path) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return "url(\"" + quoted + "\")";
}

// Rounds half away from zero. Example: 3 at scale 1.5 gives 5, and -3 gives -5.
int Scaled(int value, double scale) { return static_cast<int>(value * scale + (value >= 0 ? 0.5 : -0.5)); }

// Takes space-separated words, ignoring case and unknown words. An axis with no word is centred.
// Example: "left" gives AlignLeft|AlignVCenter, and "" centres both axes.
Qt::Alignment ParseAlignment(const std::string& value) {
  Qt::Alignment alignment;
  for (const std::string& word : SplitList(MakeLower(value), ' ')) {
    if (word == "left") alignment |= Qt::AlignLeft;
    if (word == "right") alignment |= Qt::AlignRight;
    if (word == "center") alignment |= Qt::AlignHCenter;
    if (word == "top") alignment |= Qt::AlignTop;
    if (word == "bottom") alignment |= Qt::AlignBottom;
    if (word == "vcenter") alignment |= Qt::AlignVCenter;
  }
  if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
  if (!(alignment & Qt::AlignHorizontal_Mask)) alignment |= Qt::AlignHCenter;
  return alignment;
}

}  // namespace

// Needs exactly four fields; otherwise rect is left unchanged and the result is false.
bool ParseRect(const std::string& text, CRectUI& rect) {
  std::vector<std::string> fields = SplitList(text);
  if (fields.size() != 4) return false;
  rect = {ToInt(fields[0]), ToInt(fields[1]), ToInt(fields[2]), ToInt(fields[3])};
  return true;
}

// WA_StyledBackground lets a style-sheet background paint on a plain QWidget. The tarnuid property
// is what UpdateStyle's selector matches.
CControlUI::CControlUI(QWidget* self) : m_pWidget(self), m_nStyleId(g_nextStyleId++) {
  m_pWidget->setAttribute(Qt::WA_StyledBackground, true);
  m_pWidget->setProperty("tarnuid", QString::number(m_nStyleId));
}

CControlUI::~CControlUI() = default;

// Null when the top-level widget is not a CWindowUI.
CWindowUI* CControlUI::GetWindow() const { return dynamic_cast<CWindowUI*>(m_pWidget->window()); }

CContainerUI* CControlUI::GetParent() const { return dynamic_cast<CContainerUI*>(m_pWidget->parentWidget()); }

void CControlUI::SetName(const std::string& name) {
  m_sName = name;
  m_pWidget->setObjectName(QString::fromStdString(name));
}

// With lookup on, m_sText is an id looked up together with the class name; with it off, m_sText is
// shown as stored.
std::string CControlUI::ShownText() const {
  return m_bResourceText ? CResourceManager::Instance().GetText(m_sText, GetClass()) : m_sText;
}

std::string CControlUI::GetText() const { return ShownText(); }

// The raw text or id is kept, so ReloadText can resolve it again later.
void CControlUI::SetText(const std::string& text) {
  m_sText = text;
  ShowText(ShownText());
}

void CControlUI::SetResourceText(bool on) {
  m_bResourceText = on;
  ReloadText();
}

void CControlUI::ReloadText() {
  ShowText(ShownText());
  ShowToolTip(GetToolTip());
}

std::string CControlUI::GetToolTip() const {
  // A tooltip is always a language id (one that names no text shows as it
  // is): switching the lookup off keeps a symbol or a user's name as the
  // caption, and the "+" button still says "New profile" when pointed at.
  return CResourceManager::Instance().GetText(m_sToolTip, GetClass());
}

void CControlUI::SetToolTip(const std::string& tip) {
  m_sToolTip = tip;
  ShowToolTip(GetToolTip());
}

void CControlUI::ShowToolTip(const std::string& tip) { m_pWidget->setToolTip(QString::fromStdString(tip)); }

bool CControlUI::IsVisible() const { return !m_pWidget->isHidden(); }

void CControlUI::SetVisible(bool visible) { m_pWidget->setVisible(visible); }

bool CControlUI::IsEnabled() const { return m_pWidget->isEnabled(); }

void CControlUI::SetEnabled(bool enabled) { m_pWidget->setEnabled(enabled); }

// A style sheet set again, even an equal one, makes Qt polish the widget
// anew; callers that show the same state every few seconds (the power
// status) would pay for that each time.
void CControlUI::SetBkColor(uint32_t argb) {
  if (argb == m_dwBkColor) return;
  m_dwBkColor = argb;
  UpdateStyle();
}

void CControlUI::SetBkImage(const std::string& image) {
  if (image == m_sBkImage) return;
  m_sBkImage = image;
  UpdateStyle();
}

void CControlUI::SetTextColor(uint32_t argb) {
  if (argb == m_dwTextColor) return;
  m_dwTextColor = argb;
  UpdateStyle();
}

// Unlike the colour setters, this applies the font even when the id is unchanged.
void CControlUI::SetFont(int fontId) {
  m_nFont = fontId;
  ApplyFont();
}

void CControlUI::ApplyFont() { m_pWidget->setFont(CResourceManager::Instance().GetFont(m_nFont, GetScale())); }

void CControlUI::SetFixedWidth(int width) {
  m_nWidth = width;
  ApplyScale(GetScale());
}

void CControlUI::SetFixedHeight(int height) {
  m_nHeight = height;
  ApplyScale(GetScale());
}

// Gives 0 (no colour) when the attribute was never set.
uint32_t CControlUI::StyleColor(const std::string& key) const {
  auto found = m_attributes.find(key);
  uint32_t color = 0;
  if (found != m_attributes.end()) ParseColor(found->second, color);
  return color;
}

std::string CControlUI::StyleImage(const std::string& key) const {
  auto found = m_attributes.find(key);
  return found != m_attributes.end() ? found->second : std::string();
}

// A zero colour or an empty image adds nothing. An image whose file cannot be resolved is dropped.
// A non-zero colour with alpha 0 is still written.
std::string CControlUI::RuleBody(const std::string& bkImage, uint32_t bkColor, uint32_t textColor) const {
  std::string body;
  if (bkColor != 0) body += "background-color:" + Rgba(bkColor) + ";";
  if (!bkImage.empty()) {
    std::string file = CResourceManager::Instance().ResolvePath(ImageFileOf(bkImage));
    if (!file.empty()) body += "border-image:" + CssUrl(file) + " 0 0 0 0 stretch stretch;";
  }
  if (textColor != 0) body += "color:" + Rgba(textColor) + ";";
  return body;
}

// Maps a Qt pseudo-state to the attribute prefix a layout uses. Example: "hover" reads hotimage,
// hotbkcolor and hottextcolor. An unknown state gives no rule.
std::string CControlUI::StateStyle(const std::string& state) const {
  static const std::map<std::string, std::string> kPrefix = {
      {"hover", "hot"}, {"pressed", "pushed"}, {"checked", "selected"}, {"disabled", "disabled"}};
  auto prefix = kPrefix.find(state);
  if (prefix == kPrefix.end()) return {};
  return RuleBody(StyleImage(prefix->second + "image"), StyleColor(prefix->second + "bkcolor"),
                  StyleColor(prefix->second + "textcolor"));
}

// A background colour of 0 fails the alpha test, as does any half-transparent colour. Any state
// rule also rules the control out, because its look then changes with the state.
bool CControlUI::HasPlainOpaqueBackground() const {
  if ((m_dwBkColor >> 24) != 0xFF || !m_sBkImage.empty() || !StyleImage("normalimage").empty()) return false;
  if (m_nBorderSize > 0 || m_nBorderRound > 0 || !m_sExtraStyle.empty()) return false;
  for (const char* state : {"hover", "pressed", "checked", "disabled"})
    if (!StateStyle(state).empty()) return false;
  return true;
}

// Selecting by tarnuid keeps the rules from cascading to child widgets. normalimage takes
// precedence over bkimage. When nothing is set, the sheet is empty, which clears any earlier
// style.
void CControlUI::UpdateStyle() {
  std::string self = StringFormat("*[tarnuid=\"%llu\"]", static_cast<unsigned long long>(m_nStyleId));
  std::string normal = StyleImage("normalimage");
  std::string base = RuleBody(normal.empty() ? m_sBkImage : normal, m_dwBkColor, m_dwTextColor);
  if (m_nBorderSize > 0) {
    base += StringFormat("border:%dpx solid %s;", m_nBorderSize, Rgba(m_dwBorderColor).c_str());
  }
  if (m_nBorderRound > 0) base += StringFormat("border-radius:%dpx;", m_nBorderRound);
  base += m_sExtraStyle;
  std::string sheet;
  if (!base.empty()) sheet += self + "{" + base + "}";
  for (const char* state : {"hover", "pressed", "checked", "disabled"}) {
    std::string body = StateStyle(state);
    if (!body.empty()) sheet += self + ":" + state + "{" + body + "}";
  }
  m_pWidget->setStyleSheet(QString::fromStdString(sheet));
}

// The value is stored before dispatching, so even a name that returns false can still be read
// back. An unparsable colour becomes 0, which means none.
bool CControlUI::SetAttribute(const std::string& name, const std::string& value) {
  std::string key = MakeLower(name);
  m_attributes[key] = value;
  uint32_t color = 0;
  CRectUI rect;
  if (key == "name") {
    SetName(value);
  } else if (key == "text") {
    SetText(value);
  } else if (key == "tooltip") {
    SetToolTip(value);
  } else if (key == "resourcetext") {
    SetResourceText(ToBool(value));
  } else if (key == "visible") {
    SetVisible(ToBool(value));
  } else if (key == "enabled") {
    SetEnabled(ToBool(value));
  } else if (key == "bkcolor") {
    SetBkColor(ParseColor(value, color) ? color : 0);
  } else if (key == "bkimage") {
    SetBkImage(value);
  } else if (key == "textcolor") {
    SetTextColor(ParseColor(value, color) ? color : 0);
  } else if (key == "bordercolor") {
    m_dwBorderColor = ParseColor(value, color) ? color : 0;
    UpdateStyle();
  } else if (key == "bordersize") {
    m_nBorderSize = ToInt(value);
    UpdateStyle();
  } else if (key == "borderround") {
    m_nBorderRound = ToInt(value);
    UpdateStyle();
  } else if (key == "font") {
    SetFont(ToInt(value));
  } else if (key == "align") {
    ApplyAlignment(ParseAlignment(value));
  } else if (key == "userdata") {
    m_sUserData = value;
  } else if (key == "menu") {
    m_bMenu = ToBool(value);
  } else if (key == "width" || key == "height" || key == "minwidth" || key == "maxwidth" || key == "minheight" ||
             key == "maxheight") {
    // Changing any of the six sizes re-applies all of them at the current scale.
    int v = ToInt(value);
    if (key == "width") m_nWidth = v;
    if (key == "height") m_nHeight = v;
    if (key == "minwidth") m_nMinWidth = v;
    if (key == "maxwidth") m_nMaxWidth = v;
    if (key == "minheight") m_nMinHeight = v;
    if (key == "maxheight") m_nMaxHeight = v;
    ApplyScale(GetScale());
  } else if (key == "float") {
    m_bFloat = ToBool(value);
  } else if (key == "pos") {
    // An invalid "pos" keeps the previous rectangle but still re-applies the geometry.
    if (ParseRect(value, rect)) m_rcPos = rect;
    ApplyScale(GetScale());
  } else if (key == "padding") {
    // Padding is only stored here; nothing in this method applies it.
    if (ParseRect(value, rect)) m_rcPadding = rect;
  } else if (key.size() > 5 && (key.compare(key.size() - 5, 5, "image") == 0 ||
                                key.compare(key.size() - 5, 5, "color") == 0)) {
    // State images and colours (hotimage, selectedbkcolor, ...).
    UpdateStyle();
  } else {
    return false;
  }
  return true;
}

std::string CControlUI::GetAttribute(const std::string& name) const {
  auto found = m_attributes.find(MakeLower(name));
  return found != m_attributes.end() ? found->second : std::string();
}

// A synchronous notification is dropped when the control has no window. An asynchronous one copies
// msg and is dropped if the widget is destroyed first. Its window is looked up again when it is
// delivered.
void CControlUI::SendNotify(const std::string& type, int64_t wParam, int64_t lParam, bool async) {
  TNotifyUI msg{type, this, wParam, lParam};
  if (!async) {
    if (CWindowUI* window = GetWindow()) window->DispatchNotify(msg);
    return;
  }
  QPointer<QWidget> guard(m_pWidget);
  QTimer::singleShot(0, m_pWidget, [guard, msg]() mutable {
    if (guard == nullptr) return;
    if (CWindowUI* window = msg.pSender->GetWindow()) window->DispatchNotify(msg);
  });
}

// A negative period is rejected. Each id gets one QTimer, connected once, and start() restarts it
// with the new period.
bool CControlUI::SetTimer(int id, int elapseMs) {
  if (elapseMs < 0) return false;
  QTimer*& timer = m_timers[id];
  if (timer == nullptr) {
    timer = new QTimer(m_pWidget);
    QObject::connect(timer, &QTimer::timeout, m_pWidget, [this, id]() { SendNotify("timer", id, 0); });
  }
  timer->start(elapseMs);
  return true;
}

void CControlUI::KillTimer(int id) {
  auto found = m_timers.find(id);
  if (found == m_timers.end()) return;
  found->second->stop();
  // deleteLater instead of delete, because KillTimer may run inside a handler of this timer's own
  // "timer" notification.
  found->second->deleteLater();
  m_timers.erase(found);
}

void CControlUI::KillAllTimers() {
  while (!m_timers.empty()) KillTimer(m_timers.begin()->first);
}

// Without a window, the scale comes from the default DPI. Example: 144 DPI gives 1.5.
double CControlUI::GetScale() const {
  CWindowUI* window = GetWindow();
  return window != nullptr ? window->GetScale() : CWindowUI::GetDefaultDPI() / 96.0;
}

// A fixed size takes precedence over minimum and maximum. An unset minimum becomes 0 and an unset
// maximum becomes QWIDGETSIZE_MAX.
void CControlUI::ApplyScale(double scale) {
  QWidget* w = m_pWidget;
  if (m_nWidth >= 0) {
    w->setFixedWidth(Scaled(m_nWidth, scale));
  } else {
    w->setMinimumWidth(m_nMinWidth >= 0 ? Scaled(m_nMinWidth, scale) : 0);
    w->setMaximumWidth(m_nMaxWidth >= 0 ? Scaled(m_nMaxWidth, scale) : QWIDGETSIZE_MAX);
  }
  if (m_nHeight >= 0) {
    w->setFixedHeight(Scaled(m_nHeight, scale));
  } else {
    w->setMinimumHeight(m_nMinHeight >= 0 ? Scaled(m_nMinHeight, scale) : 0);
    w->setMaximumHeight(m_nMaxHeight >= 0 ? Scaled(m_nMaxHeight, scale) : QWIDGETSIZE_MAX);
  }
  if (m_bFloat) {
    // pos gives exclusive right and bottom edges, while a QRect built from two points includes
    // both, hence the -1. Example: "10,10,110,40" at 1.5 gives (15,15)-(164,59), which is 150 by
    // 45.
    QRect rect(QPoint(Scaled(m_rcPos.left, scale), Scaled(m_rcPos.top, scale)),
               QPoint(Scaled(m_rcPos.right, scale) - 1, Scaled(m_rcPos.bottom, scale) - 1));
    if (m_nWidth >= 0) rect.setWidth(Scaled(m_nWidth, scale));
    if (m_nHeight >= 0) rect.setHeight(Scaled(m_nHeight, scale));
    w->setGeometry(rect);
  }
  // Fonts are reapplied as well, because their size depends on the scale.
  ApplyFont();
}

bool CControlUI::HandleDoubleClick(QMouseEvent* event) {
  // The position is in the widget's own coordinates.
  SendNotify("dbclick", event->position().toPoint().x(), event->position().toPoint().y());
  return true;
}

// Only controls with menu="true" take the event; the others leave it to Qt's default handling. The
// position sent is in screen coordinates.
bool CControlUI::HandleContextMenu(QContextMenuEvent* event) {
  if (!m_bMenu) return false;
  event->accept();
  SendNotify("menu", event->globalPos().x(), event->globalPos().y());
  return true;
}

void CControlUI::HandleFocusIn() { SendNotify("setfocus"); }

void CControlUI::HandleFocusOut() {
  // The subclass updates its own state before the "killfocus" handlers run.
  OnKillFocus();
  SendNotify("killfocus");
}

}  // namespace tarn
