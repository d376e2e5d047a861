// USER: the thread's message queue, sending and dispatching, the timers, and
// painting (the update region, BeginPaint and EndPaint, default processing).
#include <algorithm>
#include <deque>

#include "platform/gdi.h"
#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/internal.h"
#include "platform/userimpl.h"

namespace win {
namespace user {

LRESULT DefaultText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

// Timers shorter than this run at this period, as on the platform.
constexpr UINT kShortestTimer = 10;
constexpr UINT_PTR kFirstThreadTimer = 0x7F00;

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  uint64_t due;  // on the unwrapped clock: a period may be up to 2^32 - 1 ms
  TIMERPROC proc;
  uint64_t order;  // set order, for timers due at the same time
};

struct Queue {
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  uint64_t timerOrder = 0;
  UINT_PTR nextThreadTimer = kFirstThreadTimer;
  int paintDepth = 0;  // inside BeginPaint ... EndPaint
  DWORD lastNow = 0;     // the clock as last seen, to unwrap it
  uint64_t clockHigh = 0;
};

Queue& Q() {
  static Queue q;
  return q;
}

DWORD Now() { return host::CurrentHost().Now(); }

// The host's clock unwrapped to 64 bits, so that a timer's due time never
// wraps around however long its period.
uint64_t Now64() {
  Queue& q = Q();
  DWORD now = Now();
  if (now < q.lastNow && q.lastNow - now > 0x80000000u) q.clockHigh += uint64_t(1) << 32;
  q.lastNow = now;
  return q.clockHigh | now;
}

bool IsSelfOrChild(HWND filter, HWND hwnd) {
  for (HWND h = hwnd; h != nullptr; h = GetParent(h)) {
    if (h == filter) return true;
    Window* w = Find(h);
    if (w == nullptr || !(w->style & WS_CHILD)) break;
  }
  return false;
}

// The window filter of GetMessage and PeekMessage: null takes every
// message; (HWND)-1 only those posted without a window; a window takes its
// own and its children's.
bool MatchesWindow(HWND filter, HWND hwnd) {
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(intptr_t(-1))) return hwnd == nullptr;
  return hwnd != nullptr && IsSelfOrChild(filter, hwnd);
}

bool MatchesRange(UINT message, UINT lo, UINT hi) {
  if (lo == 0 && hi == 0) return true;
  return message >= lo && message <= hi;
}

MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = Now();
  return m;
}

// Finds the next message for the filter: posted messages first, then the
// quit message, then WM_PAINT, then WM_TIMER.
bool NextMessage(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  Queue& q = Q();
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (MatchesWindow(filter, it->hwnd) && MatchesRange(it->message, lo, hi)) {
      *out = *it;
      if (remove) q.posted.erase(it);
      return true;
    }
  }
  // The quit message ends only the loops that take every window's messages,
  // so that a loop pumping one window (a drawing) leaves it to the main loop.
  if (q.quit && filter == nullptr) {
    *out = Make(nullptr, WM_QUIT, WPARAM(q.quitCode), 0);
    if (remove) q.quit = false;
    return true;
  }
  if (MatchesRange(WM_PAINT, lo, hi)) {
    for (HWND h : AllWindows()) {
      Window* w = Find(h);
      if (w != nullptr && w->needsPaint && w->visible && MatchesWindow(filter, h)) {
        *out = Make(h, WM_PAINT, 0, 0);
        return true;  // WM_PAINT stays until the window is validated
      }
    }
  }
  if (MatchesRange(WM_TIMER, lo, hi)) {
    uint64_t now = Now64();
    Timer* best = nullptr;
    for (auto& t : q.timers) {
      if (t.due > now || !MatchesWindow(filter, t.hwnd)) continue;
      if (best == nullptr || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
    }
    if (best != nullptr) {
      *out = Make(best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
      if (remove) best->due = now + best->period;
      return true;
    }
  }
  return false;
}

}  // namespace

// Milliseconds until the next timer is due (0 when one is due now),
// kWaitForever when there is none.
DWORD TimeToNextTimer() {
  if (Q().timers.empty()) return host::kWaitForever;
  uint64_t now = Now64();
  uint64_t best = ~uint64_t(0);
  for (const auto& t : Q().timers) best = std::min(best, t.due > now ? t.due - now : 0);
  // A wait longer than a DWORD can say is made in steps.
  return DWORD(std::min<uint64_t>(best, host::kWaitForever - 1));
}

bool InsidePaint() { return Q().paintDepth > 0; }

void PostToQueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Q().posted.push_back(Make(hwnd, message, wParam, lParam));
}

void RemoveMessagesFor(HWND hwnd) {
  auto& p = Q().posted;
  p.erase(std::remove_if(p.begin(), p.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }), p.end());
  auto& t = Q().timers;
  t.erase(std::remove_if(t.begin(), t.end(), [hwnd](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  if (w->isDialog) return DialogWindowProc(hwnd, message, wParam, lParam);
  if (w->kind != ControlKind::None) return ControlProc(hwnd, message, wParam, lParam);
  if (w->proc == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  return w->proc(hwnd, message, wParam, lParam);
}

void RunModalLoop(HWND dialog, bool (*done)(HWND)) {
  MSG msg;
  while (!done(dialog)) {
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      // The quit message ends the dialog and goes on to the outer loop.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (Find(dialog) != nullptr && IsDialogMessageA(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void ResetMessages() { Q() = Queue{}; }

}  // namespace user

using namespace user;

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd != nullptr && Find(hwnd) == nullptr) return FALSE;
  PostToQueue(hwnd, message, wParam, lParam);
  return TRUE;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindow(hwnd, message, wParam, lParam);
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) return FALSE;
  for (;;) {
    host::CurrentHost().Poll();
    if (NextMessage(msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (hwnd != nullptr && Find(hwnd) == nullptr && hwnd != reinterpret_cast<HWND>(intptr_t(-1))) {
      // Waiting for a window that is gone would wait for ever.
      *msg = MSG{};
      return -1;
    }
    host::CurrentHost().WaitForInput(TimeToNextTimer());
  }
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  if (msg == nullptr) return FALSE;
  host::CurrentHost().Poll();
  return NextMessage(msg, hwnd, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
  // A key stroke from the host carries its character in the scan-code bits.
  int ch = int((msg->lParam >> 16) & 0xFF);
  WPARAM vk = msg->wParam;
  if (ch == 0) {
    if (vk >= 'A' && vk <= 'Z')
      ch = int(vk - 'A' + 'a');
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB ||
             vk == VK_BACK)
      ch = int(vk);
  }
  if (ch == 0) return FALSE;
  PostToQueue(msg->hwnd, WM_CHAR, WPARAM(ch), msg->lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  return CallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  Q().quit = true;
  Q().quitCode = exitCode;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (hwnd != nullptr && Find(hwnd) == nullptr) return 0;
  Queue& q = Q();
  UINT period = std::max(elapseMs, kShortestTimer);
  if (hwnd == nullptr) {
    // A timer without a window: a new id unless `id` names one of ours.
    bool known = false;
    for (auto& t : q.timers)
      if (t.hwnd == nullptr && t.id == id) known = true;
    if (!known) id = q.nextThreadTimer++;
  }
  for (auto& t : q.timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.period = period;
      t.due = Now64() + period;
      t.proc = proc;
      t.order = q.timerOrder++;
      return hwnd ? (id ? id : 1) : id;
    }
  }
  q.timers.push_back(Timer{hwnd, id, period, Now64() + period, proc, q.timerOrder++});
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& t = Q().timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) return FALSE;
  t.erase(it);
  return TRUE;
}

// --- Painting -----------------------------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (hwnd == nullptr) {
    for (HWND h : AllWindows()) InvalidateRect(h, rect, erase);
    return TRUE;
  }
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  int cw, ch;
  ClientSize(*w, &cw, &ch);
  RECT r = rect ? *rect : RECT{0, 0, cw, ch};
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, cw);
  r.bottom = std::min<LONG>(r.bottom, ch);
  // Nothing of the client area (a minimised window): restoring invalidates
  // the whole window again.
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  if (w->needsPaint) {
    w->update.left = std::min(w->update.left, r.left);
    w->update.top = std::min(w->update.top, r.top);
    w->update.right = std::max(w->update.right, r.right);
    w->update.bottom = std::max(w->update.bottom, r.bottom);
  } else {
    w->update = r;
  }
  w->needsPaint = true;
  if (erase) w->needsErase = true;
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if (rect == nullptr ||
      (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
       rect->bottom >= w->update.bottom)) {
    w->needsPaint = false;
    w->needsErase = false;
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if (w->needsPaint && w->visible) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = Find(hwnd);
  if (w == nullptr || ps == nullptr) return nullptr;
  *ps = PAINTSTRUCT{};
  int cw, ch;
  ClientSize(*w, &cw, &ch);
  ps->rcPaint = w->needsPaint ? w->update : RECT{0, 0, 0, 0};
  bool erase = w->needsErase;
  w->needsPaint = false;
  w->needsErase = false;
  ++Q().paintDepth;
  HDC dc = GetDC(hwnd);
  ps->hdc = dc;
  if (erase && dc != nullptr) {
    if (SendMessageA(hwnd, WM_ERASEBKGND, WPARAM(reinterpret_cast<uintptr_t>(dc)), 0) == 0) ps->fErase = TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps != nullptr && ps->hdc != nullptr) ReleaseDC(hwnd, ps->hdc);
  if (Q().paintDepth > 0) --Q().paintDepth;
  return TRUE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->classBrush;
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (brush == nullptr || dc == nullptr) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, brush);
      return 1;
    }
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessageA(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return DefaultText(hwnd, message, wParam, lParam);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    default:
      return 0;
  }
}

namespace internal {

void NotifyPixelsChanged(HWND hwnd, const RECT& rect) {
  if (user::Find(hwnd) == nullptr) return;
  host::CurrentHost().PixelsChanged(hwnd, rect);
}

}  // namespace internal

}  // namespace win
