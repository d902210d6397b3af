/*
 * Runs one top-level window that holds a tree of controls and a process-wide list of every live
 * window. Create builds the root control from the skin layout, or an empty vertical layout when
 * that fails, then scales it and posts a "windowinit" notification to run on a later event-loop
 * pass. Notifications go first to the window's own Notify and then to each registered receiver.
 * Timers, posted and sent messages, and the nested loop of ShowModal all run on the window's
 * thread. The per-window DPI, and the shared default given to new windows, drive every size
 * through ApplyWindowScale.
 */
#include "ui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/debug_output.h"
#include "ui/container.h"
#include "ui/resource_manager.h"
#include "ui/ui_string.h"
#include "ui/post_to_thread.h"

namespace tarn {
namespace {

// A function-local static list of every live window: the constructor adds each window and the
// destructor removes it.
std::vector<CWindowUI*>& Windows() {
  static std::vector<CWindowUI*> windows;
  return windows;
}

// The DPI each new window starts with; SetAllDPI changes it.
int g_defaultDpi = 96;

// Rounds half up for positive values: 101 at scale 1.5 gives 151.5 + 0.5, truncated to 152.
int Scaled(int value, double scale) { return static_cast<int>(value * scale + 0.5); }

// Controls of a child window (a dialog owned by this one) are that window's.
void CollectControls(const QWidget* widget, std::vector<CControlUI*>& out) {
  // Each descendant is kept only when its top-level window is this one, so controls inside a
  // nested window are skipped. findChildren searches the whole subtree, and widgets for which
  // AsControl gives null are left out.
  const QWidget* window = widget->window();
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    CControlUI* control = AsControl(child);
    if (control != nullptr && child->window() == window) out.push_back(control);
  }
}

}  // namespace

// Every window starts at the current default DPI and registers itself in the shared list.
CWindowUI::CWindowUI(QWidget* parent) : QWidget(parent, Qt::Window), m_nDpi(g_defaultDpi) {
  Windows().push_back(this);
}

CWindowUI::~CWindowUI() {
  // Makes DispatchNotify drop any notification raised while the window is being torn down.
  m_bDying = true;
  auto& windows = Windows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  // A window destroyed while ShowModal runs ends that loop with the current result; ShowModal then
  // finds its guard null and leaves the members alone.
  if (m_pModalLoop != nullptr) m_pModalLoop->exit(m_nResult);
  // Controls go while this window is whole; focus moving among them during
  // their destruction must not reach a half-destroyed window.
  delete m_pRoot;
  m_pRoot = nullptr;
}

// Reparenting keeps the current flags, and the style then replaces them wholesale. A popup is
// always frameless. The call always returns true, and m_pRoot is non-null afterwards. SetRoot must
// come before ApplyWindowScale so the root is scaled and sized. InitWindow runs once the root
// exists. The zero-delay timer delivers "windowinit" after control returns to the event loop, and
// the guard drops it if the window is gone by then.
bool CWindowUI::Create(QWidget* parent, const std::string& title, int style) {
  if (parent != nullptr) setParent(parent, windowFlags());
  Qt::WindowFlags flags = (style & kStylePopup) ? Qt::Popup : Qt::Window;
  if (style & (kStyleFrameless | kStylePopup)) flags |= Qt::FramelessWindowHint;
  if (style & kStyleTool) flags |= Qt::Tool;
  if (style & kStyleTopmost) flags |= Qt::WindowStaysOnTopHint;
  setWindowFlags(flags);
  setWindowTitle(QString::fromStdString(title));
  setObjectName(QString::fromStdString(GetWindowClassName()));

  CControlUI* root = nullptr;
  std::string skin = GetSkinFile();
  if (!skin.empty()) {
    CDialogBuilder builder;
    builder.SetApplyWindowAttributes(true);
    root = builder.Create(skin, this, this, nullptr);
    // Kept whether or not a root came back.
    m_sBuildError = builder.LastError();
    if (root == nullptr) DebugOutputF("layout %s not built: %s", skin.c_str(), m_sBuildError.c_str());
  }
  if (root == nullptr) root = new CVerticalLayoutUI();
  SetRoot(root);
  ApplyWindowScale();
  InitWindow();
  QPointer<CWindowUI> guard(this);
  QTimer::singleShot(0, this, [guard]() {
    if (guard != nullptr && guard->m_pRoot != nullptr) guard->SendNotify(guard->m_pRoot, "windowinit");
  });
  return true;
}

// The old root is hidden and detached at once but deleted only later from the event loop. Passing
// nullptr leaves the window with no root. A new root fills the window's whole rect at the current
// scale.
void CWindowUI::SetRoot(CControlUI* root) {
  if (root == m_pRoot) return;
  if (m_pRoot != nullptr) {
    m_pRoot->GetWidget()->hide();
    m_pRoot->GetWidget()->setParent(nullptr);
    m_pRoot->GetWidget()->deleteLater();
  }
  m_pRoot = root;
  if (root == nullptr) return;
  root->GetWidget()->setParent(this);
  root->GetWidget()->setGeometry(rect());
  root->GetWidget()->show();
  root->ApplyScale(GetScale());
}

void CWindowUI::DispatchNotify(TNotifyUI& msg) {
  if (m_bDying) return;
  // Notify may destroy the window, so the guard is checked after it and before each receiver.
  QPointer<CWindowUI> guard(this);
  Notify(msg);
  if (guard == nullptr) return;
  // A receiver may remove itself while being told; walk a copy.
  std::vector<INotifyUI*> receivers = m_notifiers;
  for (INotifyUI* receiver : receivers) {
    if (guard == nullptr) return;
    // A receiver removed during this dispatch is skipped by the membership check. A receiver added
    // during the dispatch is not in the copy, so it is not told this time.
    if (std::find(m_notifiers.begin(), m_notifiers.end(), receiver) != m_notifiers.end()) receiver->Notify(msg);
  }
}

// With a sender, the control's own SendNotify delivers the message and handles async. Without one,
// the message is dispatched here synchronously and async is ignored.
void CWindowUI::SendNotify(CControlUI* sender, const std::string& type, int64_t wParam, int64_t lParam, bool async) {
  if (sender != nullptr) {
    sender->SendNotify(type, wParam, lParam, async);
    return;
  }
  TNotifyUI msg{type, nullptr, wParam, lParam};
  DispatchNotify(msg);
}

void CWindowUI::AddNotifier(INotifyUI* receiver) {
  // Null receivers and duplicates are ignored, so each receiver is told once per notification.
  if (receiver != nullptr && std::find(m_notifiers.begin(), m_notifiers.end(), receiver) == m_notifiers.end()) {
    m_notifiers.push_back(receiver);
  }
}

void CWindowUI::RemoveNotifier(INotifyUI* receiver) {
  m_notifiers.erase(std::remove(m_notifiers.begin(), m_notifiers.end(), receiver), m_notifiers.end());
}

CControlUI* CWindowUI::FindControl(const std::string& name) const {
  if (name.empty() || m_pRoot == nullptr) return nullptr;
  // The root is tested first because CollectControls only returns descendants. Matching ignores
  // case, and the first match in findChildren order wins.
  if (EqualsNoCase(m_pRoot->GetName(), name)) return m_pRoot;
  return FindSubControlByName(m_pRoot, name);
}

std::vector<CControlUI*> CWindowUI::AllControls() const {
  std::vector<CControlUI*> controls;
  if (m_pRoot == nullptr) return controls;
  controls.push_back(m_pRoot);
  CollectControls(m_pRoot->GetWidget(), controls);
  return controls;
}

CControlUI* CWindowUI::FindSubControlByName(const CControlUI* parent, const std::string& name) {
  if (parent == nullptr || name.empty()) return nullptr;
  std::vector<CControlUI*> controls;
  CollectControls(parent->GetWidget(), controls);
  for (CControlUI* control : controls) {
    if (EqualsNoCase(control->GetName(), name)) return control;
  }
  return nullptr;
}

// Each id keeps one timer. Calling again with the same id restarts it with the new interval, and a
// negative interval is refused. The timer repeats, calling OnTimer(id) each time, until KillTimer.
bool CWindowUI::SetTimer(int id, int elapseMs) {
  if (elapseMs < 0) return false;
  QTimer*& timer = m_timers[id];
  if (timer == nullptr) {
    timer = new QTimer(this);
    QObject::connect(timer, &QTimer::timeout, this, [this, id]() { OnTimer(id); });
  }
  timer->start(elapseMs);
  return true;
}

void CWindowUI::KillTimer(int id) {
  auto found = m_timers.find(id);
  if (found == m_timers.end()) return;
  found->second->stop();
  // deleteLater rather than delete, so KillTimer can be called from inside OnTimer while that
  // timer's timeout signal is still being emitted.
  found->second->deleteLater();
  m_timers.erase(found);
}

void CWindowUI::PostWindowMessage(uint32_t message, int64_t wParam, int64_t lParam) {
  // Always queued, even when called on the window's own thread; HandleMessage runs on a later
  // event-loop pass.
  PostToThreadOf(this, [this, message, wParam, lParam]() { HandleMessage(message, wParam, lParam); });
}

// On the window's thread this calls HandleMessage directly, with no timeout.
bool CWindowUI::SendWindowMessage(uint32_t message, int64_t wParam, int64_t lParam, int timeoutMs) {
  if (QThread::currentThread() == thread()) return HandleMessage(message, wParam, lParam);
  struct Call {
    std::mutex mutex;
    std::condition_variable done;
    bool cancelled = false;
    bool finished = false;
    bool result = false;
  };
  // The shared Call outlives this function, because the queued lambda still reads it after a
  // timeout.
  auto call = std::make_shared<Call>();
  PostToThreadOf(this, [this, call, message, wParam, lParam]() {
    {
      std::lock_guard<std::mutex> lock(call->mutex);
      // After a timeout the queued call skips HandleMessage if it has not started yet. If it has
      // started, it runs to the end and its result is dropped.
      if (call->cancelled) return;
    }
    bool result = HandleMessage(message, wParam, lParam);
    std::lock_guard<std::mutex> lock(call->mutex);
    call->result = result;
    call->finished = true;
    call->done.notify_all();
  });
  std::unique_lock<std::mutex> lock(call->mutex);
  // The predicate covers spurious wakeups and a call that finished before the wait began.
  if (!call->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&call] { return call->finished; })) {
    call->cancelled = true;
    return false;
  }
  return call->result;
}

// Returns the code given to exit: the result stored by Close, or by the destructor. Any other
// close returns 0 because of the reset below. The guard keeps members from being touched when the
// loop ended because the window was destroyed.
int CWindowUI::ShowModal() {
  QEventLoop loop;
  m_pModalLoop = &loop;
  m_nResult = 0;
  setWindowModality(Qt::ApplicationModal);
  show();
  QPointer<CWindowUI> guard(this);
  int result = loop.exec();
  if (guard != nullptr) {
    m_pModalLoop = nullptr;
    setWindowModality(Qt::NonModal);
  }
  return result;
}

void CWindowUI::Close(int result) {
  // Stored before close() so closeEvent passes it to the modal loop.
  m_nResult = result;
  close();
}

void CWindowUI::closeEvent(QCloseEvent* event) {
  // A refused close keeps the window open and any modal loop running.
  if (!OnCloseRequest()) {
    event->ignore();
    return;
  }
  event->accept();
  if (m_pModalLoop != nullptr) m_pModalLoop->exit(m_nResult);
}

// Centers on the parent's top-level frame when the parent is shown, otherwise on the available
// area of the window's screen, or of the primary screen when it has none. For an area of 0,0
// 1920x1080, the center is (959, 539); an 800x600 frame then moves to (559, 239).
void CWindowUI::CenterWindow() {
  QRect area;
  if (parentWidget() != nullptr && parentWidget()->isVisible()) {
    area = parentWidget()->window()->frameGeometry();
  } else if (QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  if (area.isEmpty()) return;
  QRect frame = frameGeometry();
  move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void CWindowUI::ShowWindow(bool show, bool focus) {
  if (!show) {
    hide();
    return;
  }
  // The no-activate attribute is set only around this show and cleared afterwards, so later shows
  // activate as usual.
  if (!focus) setAttribute(Qt::WA_ShowWithoutActivating, true);
  QWidget::show();
  if (!focus) setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void CWindowUI::BringToFront() {
  if (isMinimized()) {
    // A minimized window is restored before being raised and activated.
    showNormal();
  } else {
    show();
  }
  raise();
  activateWindow();
}

void CWindowUI::SetDPI(int dpi) {
  // Values outside 48..960 are ignored without notice.
  if (dpi < 48 || dpi > 960) return;
  m_nDpi = dpi;
  ApplyWindowScale();
}

void CWindowUI::SetAllDPI(int dpi) {
  if (dpi < 48 || dpi > 960) return;
  // The default changes first, so windows created later get the new DPI too.
  g_defaultDpi = dpi;
  for (CWindowUI* window : AllWindows()) window->SetDPI(dpi);
}

int CWindowUI::GetDefaultDPI() { return g_defaultDpi; }

void CWindowUI::ResetDPIAssets() {
  // Clears the shared image cache before rescaling this window.
  CResourceManager::Instance().FreeImageCache();
  ApplyWindowScale();
}

// The minimum size is applied when either dimension is positive, the initial size only when both
// are. Example: an initial size of 400x300 at scale 1.5 becomes 600x450. Every rescale resizes the
// window to this scaled initial size again.
void CWindowUI::ApplyWindowScale() {
  double scale = GetScale();
  if (m_szMin.width() > 0 || m_szMin.height() > 0) {
    setMinimumSize(Scaled(m_szMin.width(), scale), Scaled(m_szMin.height(), scale));
  }
  if (m_szInit.width() > 0 && m_szInit.height() > 0) {
    resize(Scaled(m_szInit.width(), scale), Scaled(m_szInit.height(), scale));
  }
  if (m_pRoot != nullptr) {
    m_pRoot->ApplyScale(scale);
    // The root follows the window, whatever sizes it asked for.
    m_pRoot->GetWidget()->setMinimumSize(0, 0);
    m_pRoot->GetWidget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pRoot->GetWidget()->setGeometry(rect());
  }
}

// Reads attributes from the skin. size and mininfo need two fields and caption needs four, of
// which only the fourth, the height, is used. title takes the whole value unsplit. An unknown key
// or a wrong field count returns false. Sizes are stored unscaled and applied by ApplyWindowScale.
bool CWindowUI::SetWindowAttribute(const std::string& name, const std::string& value) {
  std::string key = MakeLower(name);
  std::vector<std::string> fields = SplitList(value);
  if (key == "size" && fields.size() == 2) {
    m_szInit = QSize(ToInt(fields[0]), ToInt(fields[1]));
  } else if (key == "mininfo" && fields.size() == 2) {
    m_szMin = QSize(ToInt(fields[0]), ToInt(fields[1]));
  } else if (key == "caption" && fields.size() == 4) {
    m_nCaptionHeight = ToInt(fields[3]);
  } else if (key == "title") {
    setWindowTitle(QString::fromStdString(value));
  } else {
    return false;
  }
  return true;
}

void CWindowUI::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_pRoot == nullptr) return;
  m_pRoot->GetWidget()->setGeometry(rect());
  // The root is kept to the window rect, and "windowsize" carries the new width and height as its
  // two parameters.
  SendNotify(m_pRoot, "windowsize", width(), height());
}

void CWindowUI::mousePressEvent(QMouseEvent* event) {
  // A press that no control took, inside the caption area, moves the window.
  if (event->button() == Qt::LeftButton && m_nCaptionHeight > 0 &&
      event->position().y() < Scaled(m_nCaptionHeight, GetScale()) && windowHandle() != nullptr) {
    windowHandle()->startSystemMove();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

// Returns a copy of the list.
std::vector<CWindowUI*> CWindowUI::AllWindows() { return Windows(); }

int CWindowUI::MessageLoop() {
  // The application keeps running after its last window closes, until PostQuitMessage; exec
  // returns that code.
  QApplication::setQuitOnLastWindowClosed(false);
  return QApplication::exec();
}

void CWindowUI::PostQuitMessage(int code) { QCoreApplication::exit(code); }

}  // namespace tarn
