// USER: window classes and windows, their place and size, titles, focus,
// enabled state and the state GDI asks of them.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/faults.h"
#include "platform/gdi.h"
#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/internal.h"
#include "platform/userimpl.h"

namespace win {
namespace user {
namespace {

// System metrics of this layer's window frames. A window with a caption and a
// thin border has a caption bar of SM_CYCAPTION rows (its top border
// included), a menu bar of SM_CYMENU rows plus the line under it, and a
// border of one pixel on the other three sides.
constexpr int kCaption = 20;
constexpr int kBorder = 1;
constexpr int kDlgFrame = 4;
constexpr int kThickFrame = 4;
constexpr int kMenuBar = 18;
constexpr int kMinWidth = 100;
constexpr int kMinHeight = 24;
// A minimised window's outer rectangle becomes this many pixels square; see SetMinimized.
constexpr int kIconSize = 36;

// All window state of the process. `windows` owns the records and `order` lists the same handles,
// so a window must be added to or removed from both together: UnregisterClassA dereferences Find()
// for each entry of `order` without a null check.
struct State {
  std::vector<WindowClass> classes;
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> order;  // creation order of live windows
  // Steps by 0x10 and is not reset by ResetWindows, so a stale handle does not come to name a
  // newer window.
  uintptr_t nextHandle = 0x1000;
  ATOM nextAtom = 0xC000;
  HWND focus = nullptr;
  HWND mainWindow = nullptr;
  // Stays true after the main window is gone, so a later window does not take its place and
  // MainWindow() then returns null. Only ResetWindows clears it.
  bool mainChosen = false;
  int defaultPlaces = 0;
};

State& S() {
  static State s;
  return s;
}

bool SameName(const std::string& a, LPCSTR b) { return strcasecmp(a.c_str(), b) == 0; }

// Matches without regard to case. Null and integer names match nothing. The result points into the
// `classes` vector, so it must not be kept across a registration or removal of a class.
WindowClass* FindClass(LPCSTR name) {
  if (name == nullptr || IS_INTRESOURCE(name)) return nullptr;
  for (auto& c : S().classes)
    if (SameName(c.name, name)) return &c;
  return nullptr;
}

// The system's own classes: the dialog class and the controls.
struct SystemClass {
  const char* name;
  ControlKind kind;
};
// A control record takes its class name from this table, so a window created as "BUTTON" reports
// "Button" from GetClassNameA.
constexpr SystemClass kSystemClasses[] = {
    {"Button", ControlKind::Button},
    {"Edit", ControlKind::Edit},
    {"Static", ControlKind::Static},
    {"ListBox", ControlKind::ListBox},
};

// Only WS_CHILD decides. A top-level window may still have a `parent`, which is then its owner.
bool IsTopLevel(const Window& w) { return (w.style & WS_CHILD) == 0; }

void NotifyChanged(HWND hwnd) { host::CurrentHost().WindowChanged(hwnd); }

// Logged windows: the program's top-level windows that are not dialogs.
bool Logged(const Window& w) { return IsTopLevel(w) && !w.isDialog; }

}  // namespace

// Null for a destroyed, unknown or null handle. The pointer lives only as long as the window, and
// any sent message may run program code that destroys it, so callers look the handle up again
// after SendMessageA.
Window* Find(HWND hwnd) {
  auto it = S().windows.find(hwnd);
  return it == S().windows.end() ? nullptr : it->second.get();
}

// Returns a copy, so a caller can loop over it while windows are destroyed; each handle must then
// be checked with Find again.
std::vector<HWND> AllWindows() { return S().order; }

// Direct children only. Owned top-level windows also carry `parent`, and the WS_CHILD test keeps
// them out.
std::vector<HWND> Children(HWND hwnd) {
  std::vector<HWND> out;
  for (HWND h : S().order) {
    Window* w = Find(h);
    if (w != nullptr && w->parent == hwnd && (w->style & WS_CHILD)) out.push_back(h);
  }
  return out;
}

HWND MainWindow() { return Find(S().mainWindow) ? S().mainWindow : nullptr; }

// Widths of the non-client area on each side. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so
// it must be compared as a whole, not tested for any bit. With a caption, no thick frame and a
// menu, the sides and bottom are 1 and the top is 20 + 18 + 1 = 39, so a 400x300 window has a
// client area of 398x260.
RECT FrameInsets(DWORD style, bool hasMenu) {
  RECT r{0, 0, 0, 0};
  int side = 0;
  if (style & WS_THICKFRAME)
    side = kThickFrame;
  else if ((style & WS_CAPTION) == WS_DLGFRAME)
    side = kDlgFrame;  // a dialog frame without a caption
  else if (style & (WS_BORDER | WS_DLGFRAME))
    side = kBorder;
  r.left = r.right = r.bottom = side;
  r.top = ((style & WS_CAPTION) == WS_CAPTION) ? kCaption : side;
  if (hasMenu && (style & WS_CHILD) == 0) r.top += kMenuBar + 1;
  return r;
}

// The client size is always derived, not stored, so a change to `rect`, `style`, `menu` or
// `minimized` changes it at once. A window smaller than its frame gives 0, not a negative size.
void ClientSize(const Window& w, int* width, int* height) {
  if (w.minimized) {
    *width = *height = 0;
    return;
  }
  RECT in = FrameInsets(w.style, w.menu != nullptr);
  *width = std::max<LONG>(0, (w.rect.right - w.rect.left) - in.left - in.right);
  *height = std::max<LONG>(0, (w.rect.bottom - w.rect.top) - in.top - in.bottom);
}

// Screen position of the client area's top left. A child's rect is relative to its parent's client
// area, so the walk adds each level up to the first top-level window, whose rect is in screen
// coordinates. A captioned thin-border window at (16,16) without a menu gives (17,36); a
// borderless child at (10,10) in it gives (27,46).
POINT ClientOrigin(HWND hwnd) {
  POINT p{0, 0};
  for (Window* w = Find(hwnd); w != nullptr; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
    RECT in = FrameInsets(w->style, w->menu != nullptr);
    p.x += w->rect.left + in.left;
    p.y += w->rect.top + in.top;
  }
  return p;
}

static void SendSize(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  int cw, ch;
  ClientSize(*w, &cw, &ch);
  SendMessageA(hwnd, WM_SIZE, w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED, MAKELPARAM(WORD(cw), WORD(ch)));
}

// Tells GDI, the log and the host that a client size changed, then sends WM_SIZE.
static void ClientSizeChanged(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  int cw, ch;
  ClientSize(*w, &cw, &ch);
  // GDI learns the new size before WM_SIZE goes out, so a handler that draws meets the new
  // dimensions. The message comes last because its handler may destroy the window, and `w` is not
  // used after it.
  internal::OnWindowResized(hwnd, cw, ch);
  if (Logged(*w)) hostlog::Line("client " + std::to_string(cw) + "x" + std::to_string(ch));
  NotifyChanged(hwnd);
  SendSize(hwnd);
}

// Sets the outer rectangle and reports the result. The client size is taken before and after: only
// a difference leads to a repaint and WM_SIZE, while a plain move just tells the host.
void MoveWindowTo(HWND hwnd, const RECT& rect) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  int oldW, oldH;
  ClientSize(*w, &oldW, &oldH);
  RECT r = rect;
  // Captioned top-level windows keep a minimum size, growing to the right and down: left 50 and
  // right 80 become 50 and 150.
  if (IsTopLevel(*w) && (w->style & WS_CAPTION) == WS_CAPTION) {
    r.right = std::max<LONG>(r.right, r.left + kMinWidth);
    r.bottom = std::max<LONG>(r.bottom, r.top + kMinHeight);
  }
  // An inverted rectangle collapses to zero size at its left or top edge.
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  w->rect = r;
  int newW, newH;
  ClientSize(*w, &newW, &newH);
  if (newW != oldW || newH != oldH) {
    InvalidateRect(hwnd, nullptr, TRUE);
    ClientSizeChanged(hwnd);
  } else {
    NotifyChanged(hwnd);
  }
}

// Does nothing for child windows or when the state is already the one asked for. The flag is set
// before ClientSizeChanged, so that a minimised window reports a 0x0 client area and
// SIZE_MINIMIZED.
void SetMinimized(HWND hwnd, bool minimized) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->minimized == minimized || !IsTopLevel(*w)) return;
  w->minimized = minimized;
  if (minimized) {
    // Must be saved before the next line overwrites `rect`. Moving the icon later changes only
    // `rect`, so restoring brings back the place and size from before minimising.
    w->restoredRect = w->rect;
    w->rect = RECT{w->rect.left, w->rect.top, w->rect.left + kIconSize, w->rect.top + kIconSize};
    w->style |= WS_MINIMIZE;
  } else {
    w->rect = w->restoredRect;
    w->style &= ~WS_MINIMIZE;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  ClientSizeChanged(hwnd);
}

// Tears everything down without sending WM_DESTROY or any other message, so no window procedure of
// the program runs. GDI and the host are still told of each window.
void ResetWindows() {
  // Destroy what is left, newest first, so GDI forgets the framebuffers.
  while (!S().order.empty()) {
    HWND h = S().order.back();
    Window* w = Find(h);
    if (w != nullptr) {
      internal::OnWindowDestroyed(h);
      host::CurrentHost().WindowDestroyed(h);
      w->menu = nullptr;
    }
    S().windows.erase(h);
    S().order.pop_back();
  }
  S().classes.clear();
  S().focus = nullptr;
  S().mainWindow = nullptr;
  S().mainChosen = false;
  S().defaultPlaces = 0;
}

}  // namespace user

using namespace user;

// --- Classes ----------------------------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (faults::ShouldFail(faults::Kind::RegisterClass)) return 0;
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
      IS_INTRESOURCE(wc->lpszClassName) || *wc->lpszClassName == '\0')
    return 0;
  // Names are unique without regard to case, and the names of the system controls are reserved:
  // neither a second "Viewer" after "VIEWER" nor "button" can be registered.
  if (FindClass(wc->lpszClassName) != nullptr) return 0;
  for (const auto& sc : kSystemClasses)
    if (strcasecmp(sc.name, wc->lpszClassName) == 0) return 0;
  WindowClass c;
  c.name = wc->lpszClassName;
  c.style = wc->style;
  c.proc = wc->lpfnWndProc;
  c.instance = wc->hInstance;
  c.icon = wc->hIcon;
  c.cursor = wc->hCursor;
  c.background = wc->hbrBackground;
  if (wc->lpszMenuName != nullptr) {
    // A menu is named by an integer or by a string, and the class records which, because
    // CreateWindowRecord must rebuild the same kind of name when it loads the menu.
    if (IS_INTRESOURCE(wc->lpszMenuName)) {
      c.menuIsInt = true;
      c.menuId = WORD(reinterpret_cast<uintptr_t>(wc->lpszMenuName));
    } else {
      c.menuName = wc->lpszMenuName;
    }
  }
  S().classes.push_back(c);
  return S().nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE /*instance*/) {
  auto& cs = S().classes;
  for (auto it = cs.begin(); it != cs.end(); ++it) {
    if (className != nullptr && !IS_INTRESOURCE(className) && SameName(it->name, className)) {
      // A class cannot go while a window of it lives. The windows are matched by class name, as
      // each record holds its own copy of the class data and no link to the class.
      for (HWND h : S().order)
        if (SameName(Find(h)->className, className)) return FALSE;  // windows of the class still exist
      cs.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

// --- Windows ----------------------------------------------------------------------------------------------

namespace user {

// Creates a window of a program class or a system class; the dialog code
// uses it for dialogs and their controls (with `dialogProc` set for a dialog).
HWND CreateWindowRecord(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menu, HINSTANCE instance, void* param,
                        DLGPROC dialogProc) {
  if (faults::ShouldFail(faults::Kind::CreateWindow)) return nullptr;
  if (className == nullptr) return nullptr;
  auto w = std::make_unique<Window>();
  bool isDialogClass = !IS_INTRESOURCE(className) && std::strcmp(className, "#32770") == 0;
  if (isDialogClass) {
    w->className = "#32770";
    w->isDialog = true;
    w->dialogProc = dialogProc;
    w->classBrush = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    w->classCursor = LoadCursorA(nullptr, IDC_ARROW);
  } else if (WindowClass* c = FindClass(className)) {
    w->className = c->name;
    w->classStyle = c->style;
    w->classBrush = c->background;
    w->classCursor = c->cursor;
    w->classIcon = c->icon;
    w->proc = c->proc;
    // The class menu is a default for top-level windows created without one. For a child the
    // `menu` argument carries the control id, so it must not be replaced here.
    if ((style & WS_CHILD) == 0 && menu == nullptr) {
      if (c->menuIsInt)
        menu = LoadMenuA(c->instance, MAKEINTRESOURCEA(c->menuId));
      else if (!c->menuName.empty())
        menu = LoadMenuA(c->instance, c->menuName.c_str());
    }
  } else {
    bool found = false;
    if (!IS_INTRESOURCE(className)) {
      for (const auto& sc : kSystemClasses) {
        if (strcasecmp(sc.name, className) == 0) {
          w->className = sc.name;
          w->kind = sc.kind;
          found = true;
        }
      }
    }
    if (!found) return nullptr;
    w->classBrush = nullptr;
    w->classCursor = LoadCursorA(nullptr, IDC_ARROW);
  }
  // A child needs a live parent, so null fails here as well. A top-level window may have no owner,
  // but a handle that names no window is refused by the next line.
  if ((style & WS_CHILD) && Find(parent) == nullptr) return nullptr;
  if (parent != nullptr && Find(parent) == nullptr) return nullptr;

  HWND hwnd = reinterpret_cast<HWND>(S().nextHandle);
  S().nextHandle += 0x10;
  w->handle = hwnd;
  // Both bits are held back because the window starts hidden and unminimised; the ShowWindow call
  // at the end applies them with the usual messages. Visibility is then kept in `visible`, not in
  // the style.
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE);
  w->exStyle = exStyle;
  w->acceptFiles = (exStyle & WS_EX_ACCEPTFILES) != 0;
  w->text = title ? title : "";
  w->parent = parent;
  w->instance = instance;
  w->enabled = (style & WS_DISABLED) == 0;
  if (style & WS_CHILD)
    w->controlId = int(reinterpret_cast<uintptr_t>(menu));
  else
    w->menu = menu;
  if (w->kind == ControlKind::Button) w->buttonType = style & 0xF;

  // Place: the default place cascades top-level windows from the top left.
  int sw, sh;
  host::CurrentHost().ScreenSize(&sw, &sh);
  // Eight steps of 21 pixels, then over again: 16, 37, 58 and so on to 163, then 16. A default x
  // also replaces whatever y was passed.
  if (x == CW_USEDEFAULT) {
    int step = S().defaultPlaces++ % 8;
    x = y = 16 + step * (kCaption + kBorder);
  }
  // A default width sets the height too, whatever was passed for it: on a 640x480 screen the
  // window becomes 480x360.
  if (width == CW_USEDEFAULT) {
    width = sw * 3 / 4;
    height = sh * 3 / 4;
  }
  w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  if ((style & WS_CHILD) == 0 && (style & WS_CAPTION) == WS_CAPTION) {
    w->rect.right = std::max<LONG>(w->rect.right, w->rect.left + kMinWidth);
    w->rect.bottom = std::max<LONG>(w->rect.bottom, w->rect.top + kMinHeight);
  }
  w->restoredRect = w->rect;
  bool topLevel = (style & WS_CHILD) == 0;
  bool logged = topLevel && !w->isDialog;

  // Taken before the move, which leaves `w` empty. The record is filed, and GDI and the host are
  // told, before WM_CREATE, so that the handler can already use its handle.
  Window* rec = w.get();
  S().windows[hwnd] = std::move(w);
  S().order.push_back(hwnd);
  int cw, ch;
  ClientSize(*rec, &cw, &ch);
  internal::OnWindowCreated(hwnd, cw, ch);
  host::CurrentHost().WindowCreated(hwnd);

  // Dialogs get no WM_CREATE from here. For other windows a result of -1 refuses the creation, and
  // the caller gets null.
  if (!rec->isDialog) {
    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, LONG(style), title, className, exStyle};
    LRESULT r = SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (r == -1) {
      DestroyWindow(hwnd);
      return nullptr;
    }
    rec = Find(hwnd);
    if (rec == nullptr) return nullptr;  // destroyed during its creation
  }
  rec->created = true;
  // The first logged window to get this far becomes the main window. If a WM_CREATE handler itself
  // creates such a window, the inner one arrives here first.
  if (logged && !S().mainChosen) {
    S().mainChosen = true;
    S().mainWindow = hwnd;
  }
  if (logged) {
    ClientSize(*rec, &cw, &ch);
    hostlog::Line("window " + hostlog::Quote(rec->text) + " client=" + std::to_string(cw) + "x" +
                  std::to_string(ch));
  }
  // SendSize rather than ClientSizeChanged, since GDI, the host and the log already have this
  // size. Each message below may end in the window's destruction, hence the check after each one.
  SendSize(hwnd);
  if (Find(hwnd) == nullptr) return nullptr;
  SendMessageA(hwnd, WM_MOVE, 0, 0);
  if (Find(hwnd) == nullptr) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(hwnd, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
  return Find(hwnd) ? hwnd : nullptr;
}

}  // namespace user

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  if (className != nullptr && !IS_INTRESOURCE(className) && std::strcmp(className, "#32770") == 0)
    return nullptr;  // dialogs come from the dialog calls
  return CreateWindowRecord(exStyle, className, title, style, x, y, width, height, parent, menu, instance, param,
                            nullptr);
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  // A handler may call DestroyWindow on its own window again. The nested call stops here, so only
  // the outermost one erases the record, and `w` stays valid through the steps that follow.
  if (w->destroying) return TRUE;
  w->destroying = true;
  if (w->visible) {
    w->visible = false;
    NotifyChanged(hwnd);
  }
  // Owned top-level windows go first, then this window hears WM_DESTROY,
  // then its children, newest last.
  for (HWND h : AllWindows()) {
    // The loop runs over a copy of the list, so an earlier pass may already have destroyed this
    // window.
    Window* o = Find(h);
    if (o != nullptr && h != hwnd && o->parent == hwnd && (o->style & WS_CHILD) == 0) DestroyWindow(h);
  }
  if (w->isDialog && !w->modal) hostlog::Line("dialog-close " + w->templateLabel);
  // Sent while the children still exist, so the handler can still read its controls.
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  for (HWND h : Children(hwnd)) DestroyWindow(h);

  w = Find(hwnd);
  if (w == nullptr) return TRUE;
  // Copied now because erasing the record below frees `w`, and the focus step needs both values.
  HWND owner = w->parent;
  bool topLevel = (w->style & WS_CHILD) == 0;
  RemoveMessagesFor(hwnd);
  internal::OnWindowDestroyed(hwnd);
  host::CurrentHost().WindowDestroyed(hwnd);
  if (w->menu != nullptr) DestroyMenuTree(w->menu);
  S().windows.erase(hwnd);
  S().order.erase(std::remove(S().order.begin(), S().order.end(), hwnd), S().order.end());
  // The focus is cleared directly, without WM_KILLFOCUS, because the window that held it no longer
  // exists. An owner that is gone or disabled does not get it.
  if (S().focus == hwnd || (S().focus != nullptr && Find(S().focus) == nullptr)) {
    S().focus = nullptr;
    // The focus goes back to the owner of a closed top-level window.
    if (topLevel && owner != nullptr && Find(owner) != nullptr && IsWindowEnabled(owner)) SetFocus(owner);
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// Returns whether the window was visible before, not whether the call succeeded. WM_SHOWWINDOW and
// the repaint come only when visibility changes.
BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  BOOL wasVisible = w->visible ? TRUE : FALSE;
  bool show = command != SW_HIDE;
  if (show != w->visible) {
    w->visible = show;
    SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if ((w = Find(hwnd)) == nullptr) return wasVisible;
    if (show) InvalidateRect(hwnd, nullptr, TRUE);
    NotifyChanged(hwnd);
  }
  // Only these four commands touch the minimised state. SW_SHOW leaves a minimised window
  // minimised.
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      SetMinimized(hwnd, true);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      SetMinimized(hwnd, false);
      break;
    default:
      break;
  }
  if (show && (w = Find(hwnd)) != nullptr && (w->style & WS_CHILD) == 0 && command != SW_MINIMIZE &&
      command != SW_SHOWMINIMIZED && w->enabled) {
    // Showing a top-level window activates it: it takes the focus unless a
    // window inside it has it.
    internal::OnWindowActivated(hwnd);
    if ((w = Find(hwnd)) == nullptr) return wasVisible;
    HWND f = GetFocus();
    bool inside = false;
    // GetParent climbs from owned windows to their owners too, so focus in a dialog owned by this
    // window counts as inside and is left alone.
    for (HWND p = f; p != nullptr; p = GetParent(p))
      if (p == hwnd) inside = true;
    if (!inside) SetFocus(hwnd);
  }
  return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND /*insertAfter*/, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if (w->minimized) {
    // A minimised window keeps its size; a move moves the icon.
    if (!(flags & SWP_NOMOVE)) {
      LONG iw = w->rect.right - w->rect.left, ih = w->rect.bottom - w->rect.top;
      w->rect = RECT{x, y, x + iw, y + ih};
      NotifyChanged(hwnd);
    }
  } else {
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
      // The right and bottom edges shift by the distance moved, so this must come before left and
      // top are overwritten. Moving a window that spans 10 to 110 to x = 30 gives 130, then 30.
      r.right += x - r.left;
      r.bottom += y - r.top;
      r.left = x;
      r.top = y;
    }
    // Measured from the left and top just set, so a move and a resize combine in one call.
    // MoveWindowTo then applies the minimum size.
    if (!(flags & SWP_NOSIZE)) {
      r.right = r.left + std::max(0, cx);
      r.bottom = r.top + std::max(0, cy);
    }
    MoveWindowTo(hwnd, r);
  }
  if ((flags & SWP_SHOWWINDOW) && Find(hwnd) != nullptr) ShowWindow(hwnd, SW_SHOW);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = Find(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = w->rect;
  // A child's rect is relative to its parent's client area, so the parent's origin turns it into
  // screen coordinates.
  if (w->style & WS_CHILD) {
    POINT o = ClientOrigin(w->parent);
    rect->left += o.x;
    rect->right += o.x;
    rect->top += o.y;
    rect->bottom += o.y;
  }
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = Find(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  int cw, ch;
  ClientSize(*w, &cw, &ch);
  *rect = RECT{0, 0, cw, ch};
  return TRUE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = Find(hwnd);
  return (w != nullptr && w->minimized) ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  // Goes through the window procedure, so a program can act on or replace the change. The text is
  // stored only if the message reaches DefaultText.
  SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
  return TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR out, int size) {
  if (out == nullptr || size <= 0) return 0;
  if (Find(hwnd) == nullptr) {
    out[0] = '\0';
    return 0;
  }
  return int(SendMessageA(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(out)));
}

namespace user {

// Default handling of WM_SETTEXT and WM_GETTEXT, for windows and controls.
LRESULT DefaultText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Any message other than WM_SETTEXT and WM_GETTEXTLENGTH is handled as WM_GETTEXT, so callers
  // must pass only these three.
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  if (message == WM_SETTEXT) {
    // The limit of an edit field binds what a user types, not what the
    // program sets.
    std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    // Setting the same text again is neither logged nor reported to the host.
    bool changed = text != w->text;
    w->text = text;
    if (changed && Logged(*w)) hostlog::Line("title " + hostlog::Quote(text));
    if (changed) {
      if (w->style & WS_CHILD)
        host::CurrentHost().ControlChanged(hwnd);
      else
        NotifyChanged(hwnd);
    }
    return TRUE;
  }
  if (message == WM_GETTEXTLENGTH) return LRESULT(w->text.size());
  // WM_GETTEXT
  LPSTR out = reinterpret_cast<LPSTR>(lParam);
  size_t size = size_t(wParam);
  if (out == nullptr || size == 0) return 0;
  // The size counts the terminating zero, the result does not: "Lantern" into a buffer of 4 stores
  // "Lan" and returns 3.
  size_t n = std::min(size - 1, w->text.size());
  std::memcpy(out, w->text.data(), n);
  out[n] = '\0';
  return LRESULT(n);
}

}  // namespace user

HWND GetFocus() { return Find(S().focus) ? S().focus : nullptr; }

// Returns the window that had the focus. Null means either that none had it or that `hwnd` names
// no window.
HWND SetFocus(HWND hwnd) {
  HWND old = GetFocus();
  if (hwnd != nullptr && Find(hwnd) == nullptr) return nullptr;
  if (hwnd == old) return old;
  // Set before WM_KILLFOCUS, so GetFocus already gives the new window in that handler. The handler
  // may move the focus again or destroy the new window, so WM_SETFOCUS goes out only if the focus
  // is still here.
  S().focus = hwnd;
  if (old != nullptr) SendMessageA(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
  if (hwnd != nullptr && S().focus == hwnd) SendMessageA(hwnd, WM_SETFOCUS, WPARAM(old), 0);
  return old;
}

int GetClassNameA(HWND hwnd, LPSTR out, int size) {
  Window* w = Find(hwnd);
  if (w == nullptr || out == nullptr || size <= 0) return 0;
  size_t n = std::min(size_t(size - 1), w->className.size());
  std::memcpy(out, w->className.data(), n);
  out[n] = '\0';
  return int(n);
}

// Gives the owner for a top-level window and the parent for a child.
HWND GetParent(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->parent : nullptr;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  BOOL wasDisabled = w->enabled ? FALSE : TRUE;
  bool now = enable != FALSE;
  if (now != w->enabled) {
    // `enabled` and the WS_DISABLED style bit state the same fact and must change together.
    w->enabled = now;
    if (now)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
    if (!now) {
      // A disabled window loses the focus it or a child of it had.
      for (HWND p = GetFocus(); p != nullptr; p = GetParent(p)) {
        if (p == hwnd) {
          SetFocus(nullptr);
          break;
        }
        // The climb ends at the first top-level window, so disabling an owner does not take the
        // focus from a dialog it owns.
        if (!(Find(p)->style & WS_CHILD)) break;
      }
    }
    SendMessageA(hwnd, WM_ENABLE, now ? TRUE : FALSE, 0);
    // The WM_ENABLE handler may have destroyed the window, in which case `w` must not be touched.
    if (Find(hwnd) != nullptr) {
      if (w->style & WS_CHILD)
        host::CurrentHost().ControlChanged(hwnd);
      else
        NotifyChanged(hwnd);
    }
  }
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return (w != nullptr && w->enabled) ? TRUE : FALSE;
}

// --- System metrics and colours -------------------------------------------------------------------------

int GetSystemMetrics(int index) {
  // The frame values come from the constants FrameInsets uses, so sizes a program works out from
  // them match the real frames. An index not listed gives 0.
  int sw, sh;
  switch (index) {
    case SM_CXSCREEN:
      host::CurrentHost().ScreenSize(&sw, &sh);
      return sw;
    case SM_CYSCREEN:
      host::CurrentHost().ScreenSize(&sw, &sh);
      return sh;
    case SM_CYCAPTION:
      return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return kDlgFrame;
    case SM_CYMENU:
      return kMenuBar;
    case SM_CXMIN:
      return kMinWidth;
    case SM_CYMIN:
      return kMinHeight;
    default:
      return 0;
  }
}

namespace {

constexpr int kSysColorCount = 21;
// The platform's standard scheme, element by element.
constexpr COLORREF kDefaultSysColors[kSysColorCount] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255)};

COLORREF g_sysColors[kSysColorCount];
bool g_sysColorsSet = false;

// Fills the table on first use. ResetSysColors only clears the flag, so the defaults return at the
// next read or write, and no window is repainted by the reset itself.
void EnsureSysColors() {
  if (!g_sysColorsSet) {
    std::memcpy(g_sysColors, kDefaultSysColors, sizeof g_sysColors);
    g_sysColorsSet = true;
  }
}

}  // namespace

void user::ResetSysColors() { g_sysColorsSet = false; }

DWORD GetSysColor(int element) {
  EnsureSysColors();
  // An unknown element gives 0, which is also the value of black.
  if (element < 0 || element >= kSysColorCount) return 0;
  return g_sysColors[element];
}

BOOL SetSysColors(int count, const int* elements, const COLORREF* colours) {
  EnsureSysColors();
  if (count < 0 || (count > 0 && (elements == nullptr || colours == nullptr))) return FALSE;
  // Elements out of range are skipped and the rest still apply. The mask keeps the three colour
  // bytes: 0x02FF8000 is stored as 0x00FF8000.
  for (int i = 0; i < count; ++i)
    if (elements[i] >= 0 && elements[i] < kSysColorCount) g_sysColors[elements[i]] = colours[i] & 0xFFFFFF;
  // Every window repaints in the new colours.
  for (HWND h : AllWindows()) InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// --- What GDI asks of windows ---------------------------------------------------------------------------

namespace internal {

bool WindowExists(HWND hwnd) { return user::Find(hwnd) != nullptr; }

// An unknown window gives 0x0, and either output pointer may be null.
void WindowClientSize(HWND hwnd, int* width, int* height) {
  int cw = 0, ch = 0;
  if (Window* w = user::Find(hwnd)) user::ClientSize(*w, &cw, &ch);
  if (width) *width = cw;
  if (height) *height = ch;
}

// Null can mean an unknown window or one whose class has no brush, as with the system controls.
HBRUSH WindowClassBrush(HWND hwnd) {
  Window* w = user::Find(hwnd);
  return w ? w->classBrush : nullptr;
}

bool WindowHasOwnDC(HWND hwnd) {
  Window* w = user::Find(hwnd);
  return w != nullptr && (w->classStyle & CS_OWNDC) != 0;
}

bool WindowIsTopLevel(HWND hwnd) {
  Window* w = user::Find(hwnd);
  return w != nullptr && (w->style & WS_CHILD) == 0;
}

// In creation order, and includes dialogs, owned windows and windows that are hidden or minimised.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> out;
  for (HWND h : user::AllWindows())
    if (WindowIsTopLevel(h)) out.push_back(h);
  return out;
}

}  // namespace internal

}  // namespace win
