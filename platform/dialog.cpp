// USER: dialogs made from templates in dialog units, modal and modeless, and
// the dialog keyboard handling (Enter, Escape, Tab, typing into a field).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/userimpl.h"

namespace win {
namespace user {
namespace {

// Only the immediate parent counts: a window nested inside a control is not a control of the
// dialog, nor is a popup, which lacks WS_CHILD.
bool IsControlOf(HWND dialog, HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && (w->style & WS_CHILD) && w->parent == dialog;
}

bool Focusable(const Window& c) {
  if (!c.visible || !c.enabled) return false;
  if (c.kind == ControlKind::Static) return false;
  if (c.kind == ControlKind::Button && c.buttonType == BS_GROUPBOX) return false;
  return true;
}

// The control that takes the focus first: the first focusable tab stop,
// else the first focusable control.
HWND FirstFocus(HWND dialog) {
  // Remembers the first focusable control while the walk goes on looking for a tab stop, so one
  // pass serves both choices. It stays null when nothing can take the focus, and
  // CreateFromTemplate then moves no focus.
  HWND any = nullptr;
  for (HWND h : Children(dialog)) {
    Window* c = Find(h);
    if (!Focusable(*c)) continue;
    if (c->style & WS_TABSTOP) return h;
    if (any == nullptr) any = h;
  }
  return any;
}

bool IsPushButton(const Window& c) {
  return c.kind == ControlKind::Button &&
         (c.buttonType == BS_PUSHBUTTON || c.buttonType == BS_DEFPUSHBUTTON);
}

// Enter chooses the push button that has the focus, else the default push
// button, else IDOK.
int DefaultId(HWND dialog, HWND* button) {
  *button = nullptr;
  // The focus may be in another window altogether; IsControlOf keeps such a button from answering
  // for this dialog.
  Window* f = Find(GetFocus());
  if (f != nullptr && IsControlOf(dialog, f->handle) && IsPushButton(*f)) {
    *button = f->handle;
    return f->controlId;
  }
  // This search ignores whether the default button is enabled. IsDialogMessageA checks that before
  // sending, so a disabled default button makes Enter do nothing instead of falling through to
  // IDOK.
  for (HWND h : Children(dialog)) {
    Window* c = Find(h);
    if (c->kind == ControlKind::Button && c->buttonType == BS_DEFPUSHBUTTON) {
      *button = h;
      return c->controlId;
    }
  }
  return IDOK;
}

void MoveFocus(HWND dialog, bool backward) {
  std::vector<HWND> stops;
  for (HWND h : Children(dialog)) {
    Window* c = Find(h);
    if (Focusable(*c) && (c->style & WS_TABSTOP)) stops.push_back(h);
  }
  if (stops.empty()) return;
  HWND f = GetFocus();
  // The list's size stands for "focus is on none of the stops"; the step below then starts at the
  // first stop.
  size_t at = stops.size();
  for (size_t i = 0; i < stops.size(); ++i)
    if (stops[i] == f) at = i;
  // The remainder wraps the step round the ends: with three stops, going forward from index 2
  // gives (2 + 1) % 3 = 0.
  size_t next;
  if (at == stops.size())
    next = 0;
  else if (backward)
    next = (at + stops.size() - 1) % stops.size();
  else
    next = (at + 1) % stops.size();
  SetFocus(stops[next]);
}

// The end condition DialogBoxParamA hands to RunModalLoop. A missing window counts as done too, so
// a dialog destroyed without EndDialog still ends the loop.
bool ModalDone(HWND dialog) {
  Window* w = Find(dialog);
  return w == nullptr || w->dialogEnded;
}

// Gives the name used in log lines: integer resource 101 becomes 101 without quotes, a string name
// is quoted.
std::string TemplateName(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<uintptr_t>(name));
  return hostlog::Quote(name);
}

// Makes the dialog window and its controls, and sends WM_INITDIALOG.
HWND CreateFromTemplate(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param,
                        bool modal) {
  if (templateName == nullptr) return nullptr;
  auto t = static_cast<const DialogTemplate*>(FindResource(instance, ResourceKind::Dialog, templateName));
  if (t == nullptr) return nullptr;
  // An owner that no longer exists is dropped rather than refused; the dialog is then placed from
  // the screen origin.
  if (owner != nullptr && Find(owner) == nullptr) owner = nullptr;
  // A dialog is placed in its owner's client coordinates; its size is that
  // of its client area.
  DWORD style = (t->style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
  // The template gives the client size, so the frame is added on each side: a cx of 100 units
  // becomes 200 pixels plus the left and right insets.
  RECT in = FrameInsets(style, false);
  POINT origin = owner ? ClientOrigin(owner) : POINT{0, 0};
  int x = origin.x + DialogUnitsX(t->x), y = origin.y + DialogUnitsY(t->y);
  int width = DialogUnitsX(t->cx) + in.left + in.right;
  int height = DialogUnitsY(t->cy) + in.top + in.bottom;
  // The style has lost WS_VISIBLE, so the window starts hidden and the callers decide when to show
  // it, after WM_INITDIALOG has run.
  HWND dialog = CreateWindowRecord(0, "#32770", t->title ? t->title : "", style, x, y, width, height, owner,
                                   nullptr, instance, nullptr, proc);
  if (dialog == nullptr) return nullptr;
  Window* d = Find(dialog);
  d->modal = modal;
  d->templateLabel = TemplateName(templateName);
  // A template with no item array or a negative count makes a dialog without controls.
  int count = t->items ? std::max(0, t->itemCount) : 0;
  for (int i = 0; i < count; ++i) {
    const DialogItemTemplate& it = t->items[i];
    if (it.className == nullptr) continue;
    CreateWindowRecord(0, it.className, it.text ? it.text : "", WS_CHILD | WS_VISIBLE | it.style,
                       DialogUnitsX(it.x), DialogUnitsY(it.y), DialogUnitsX(it.cx), DialogUnitsY(it.cy), dialog,
                       reinterpret_cast<HMENU>(uintptr_t(it.id)), instance, nullptr, nullptr);
  }
  hostlog::Line("dialog-open " + d->templateLabel + " " + hostlog::Quote(d->text));
  // Chosen before WM_INITDIALOG because the dialog procedure receives this handle in wParam. The
  // controls must already exist by then, both for this search and for the procedure to fill them.
  HWND first = FirstFocus(dialog);
  INT_PTR focusDefault = SendMessageA(dialog, WM_INITDIALOG, WPARAM(reinterpret_cast<uintptr_t>(first)), param);
  // The dialog procedure may have destroyed the dialog while handling WM_INITDIALOG, so d must not
  // be used from here on without a new lookup.
  if (Find(dialog) == nullptr) return nullptr;
  // A nonzero answer accepts the proposed control; zero means the procedure has dealt with the
  // focus itself. The control is looked up again since the procedure may have removed it.
  if (focusDefault && first != nullptr && Find(first) != nullptr) SetFocus(first);
  return dialog;
}

}  // namespace

int DialogUnitsX(int du) { return du * 2; }
int DialogUnitsY(int du) { return du * 2; }

// The dialog procedure sees each message first, and a nonzero answer is final. Zero leads to the
// defaults below, so a procedure cannot return a meaningful zero by itself. w is not read after
// that call, which may destroy the window.
LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  if (w->dialogProc != nullptr) {
    INT_PTR r = w->dialogProc(hwnd, message, wParam, lParam);
    if (r != 0) return r;
  }
  switch (message) {
    case WM_CLOSE: {
      // Closing a dialog is its Cancel.
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      // Nothing is destroyed here: the dialog stays open unless its handling of IDCANCEL ends it.
      // The command is sent even when there is no Cancel button, with a null handle in lParam.
      SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    // The zero must reach CreateFromTemplate unchanged, where it means that the default focus is
    // not wanted.
    case WM_INITDIALOG:
    case WM_COMMAND:
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// Searches from the end of the window list. A dialog that has ended is passed over even while its
// window still exists.
HWND TopmostDialog() {
  std::vector<HWND> all = AllWindows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    Window* w = Find(*it);
    if (w->isDialog && !w->destroying && !w->dialogEnded) return *it;
  }
  return nullptr;
}

HWND ModalDialog() {
  std::vector<HWND> all = AllWindows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    Window* w = Find(*it);
    if (w->isDialog && w->modal && !w->destroying && !w->dialogEnded) return *it;
  }
  return nullptr;
}

}  // namespace user

using namespace user;

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  // The owner is disabled for as long as the dialog runs.
  bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
  // Done before creation, so the owner is already disabled while WM_INITDIALOG runs. An owner that
  // was disabled beforehand is left so at the end; only a change made here is undone.
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  HWND dialog = CreateFromTemplate(instance, templateName, owner, proc, param, true);
  if (dialog == nullptr) {
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    return -1;
  }
  Window* d = Find(dialog);
  // Copied because the window record is gone by the time the closing log line is written.
  std::string label = d->templateLabel;
  // The procedure may call EndDialog during WM_INITDIALOG. Such a dialog is never shown, and
  // ModalDone is already true when the loop is entered.
  if (!d->dialogEnded) ShowWindow(dialog, SW_SHOW);
  RunModalLoop(dialog, &ModalDone);
  INT_PTR result = 0;
  // The result has to be read before DestroyWindow below. A dialog destroyed without EndDialog
  // yields 0.
  if ((d = Find(dialog)) != nullptr) result = d->dialogResult;
  // The owner comes back before the dialog goes, so it takes the focus.
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (owner != nullptr && IsWindow(owner) && IsWindowEnabled(owner)) SetFocus(owner);
  hostlog::Line("dialog-close " + label + " result=" + std::to_string(result));
  return result;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  HWND dialog = CreateFromTemplate(instance, templateName, owner, proc, param, false);
  if (dialog == nullptr) return nullptr;
  // CreateFromTemplate removes WS_VISIBLE from the window's style, so the flag is read from the
  // template again.
  Window* d = Find(dialog);
  // A modeless dialog is shown when its template asks for it; the program
  // may show it itself.
  if (d != nullptr && (static_cast<const DialogTemplate*>(
                           FindResource(instance, ResourceKind::Dialog, templateName))->style & WS_VISIBLE))
    ShowWindow(dialog, SW_SHOW);
  return dialog;
}

// Only records the end and the result. For a modal dialog, DialogBoxParamA then leaves its loop,
// reads the result and destroys the window; a modeless one is just hidden, and its window remains.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  Window* d = Find(dialog);
  if (d == nullptr || !d->isDialog) return FALSE;
  d->dialogEnded = true;
  d->dialogResult = result;
  if (!d->modal) ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// TRUE means the message has been dealt with, dispatching included, so the caller must not
// dispatch it again. FALSE leaves messages for other windows to the caller.
BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  Window* d = Find(dialog);
  if (d == nullptr || msg == nullptr || !d->isDialog) return FALSE;
  if (msg->hwnd != dialog && !IsControlOf(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    switch (msg->wParam) {
      case VK_RETURN: {
        HWND button = nullptr;
        int id = DefaultId(dialog, &button);
        // With a disabled button no command is sent, yet the key is still consumed. With no button
        // at all, IDOK goes out with a null handle.
        if (button == nullptr || IsWindowEnabled(button))
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
      }
      case VK_ESCAPE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
      }
      case VK_TAB:
        MoveFocus(dialog, false);
        return TRUE;
      default:
        break;
    }
  }
  if (msg->message == WM_CHAR && (msg->wParam == '\r' || msg->wParam == 0x1B || msg->wParam == '\t'))
    return TRUE;  // the key stroke itself was handled above
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

// The first match wins when controls share an id. The item functions below all find their control
// through this one, directly or by way of another.
HWND GetDlgItem(HWND dialog, int id) {
  for (HWND h : Children(dialog))
    if (Find(h)->controlId == id) return h;
  return nullptr;
}

int GetDlgCtrlID(HWND control) {
  Window* w = Find(control);
  return (w != nullptr && (w->style & WS_CHILD)) ? w->controlId : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR out, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (c == nullptr) {
    // A missing control leaves an empty string, so the caller's buffer is terminated either way.
    if (out != nullptr && size > 0) out[0] = '\0';
    return 0;
  }
  return UINT(GetWindowTextA(c, out, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // Large enough for the longest value, -2147483648, which takes 11 characters and a terminator.
  char text[16];
  if (isSigned)
    std::snprintf(text, sizeof text, "%d", int(value));
  else
    std::snprintf(text, sizeof text, "%u", value);
  return SetDlgItemTextA(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char text[64];
  // Cleared first so that every early return reports failure; the returned 0 alone could also be a
  // real value.
  if (translated) *translated = FALSE;
  if (GetDlgItem(dialog, id) == nullptr) return 0;
  GetDlgItemTextA(dialog, id, text, sizeof text);
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  // Steps past either sign. In unsigned mode the sign stays, and the digit test below rejects it.
  if (isSigned && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  uint64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + uint64_t(*p++ - '0');
    // Checked after each digit, so v never comes near overflowing 64 bits however long the text
    // is.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '\0') return 0;
  // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not.
  if (isSigned && v > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (translated) *translated = TRUE;
  // A negative value comes back as its 32-bit pattern: " -12 " gives v = 12 and returns
  // 4294967284, which the caller casts to int.
  return negative ? UINT(-int64_t(v)) : UINT(v);
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  if (Find(dialog) == nullptr) return FALSE;
  // Ids without a control are skipped, and a checkId outside the range clears the whole group.
  for (int id = firstId; id <= lastId; ++id)
    if (HWND c = GetDlgItem(dialog, id)) SendMessageA(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (c == nullptr) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  // A missing control reads as 0, the same as an unchecked one.
  return c ? UINT(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, message, wParam, lParam) : 0;
}

}  // namespace win
