// USER: the dialog controls: buttons (push, default push, radio, check, group
// box), edit fields, static text and list boxes, and what a user does to
// them.
#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>

#include "platform/host.h"
#include "platform/userimpl.h"

namespace win {
namespace user {
namespace {

// An edit field takes this many characters until EM_LIMITTEXT says otherwise.
constexpr size_t kDefaultEditLimit = 30000;

// Text waiting for a posted kUserType message, which has room only for a number; the number is the
// key here.
std::map<LPARAM, std::string> g_typed;
LPARAM g_nextTyped = 1;

// Sends WM_COMMAND with the control id in the low word and the code in the high word. The parent's
// handler runs before this returns and may destroy the control, so callers must not touch its
// Window afterwards without checking.
void Notify(HWND control, WORD code) {
  Window* c = Find(control);
  if (c == nullptr || c->parent == nullptr) return;
  SendMessageA(c->parent, WM_COMMAND, MAKEWPARAM(WORD(c->controlId), code), reinterpret_cast<LPARAM>(control));
}

// Called once the new state is in place, so a host that reads the control back sees the change.
void Changed(HWND control) { host::CurrentHost().ControlChanged(control); }

// The automatic radio buttons of `button`'s group lose their check: the
// group runs from the control marked WS_GROUP at or before it to the next
// control marked WS_GROUP (the whole dialog when none is marked).
void UncheckGroup(HWND button) {
  // The button must be a live control with a parent; neither is checked here.
  Window* b = Find(button);
  std::vector<HWND> siblings = Children(b->parent);
  auto at = std::find(siblings.begin(), siblings.end(), button);
  if (at == siblings.end()) return;
  auto first = at;
  while (first != siblings.begin() && !(Find(*first)->style & WS_GROUP)) --first;
  // Take controls 1, 2 and 3, with WS_GROUP on 1 and 3. A click on 2 walks back to 1, clears 1 and
  // stops at 3.
  for (auto it = first; it != siblings.end(); ++it) {
    if (it != first && (Find(*it)->style & WS_GROUP)) break;
    Window* c = Find(*it);
    if (*it != button && c->kind == ControlKind::Button && c->buttonType == BS_AUTORADIOBUTTON &&
        c->check != BST_UNCHECKED) {
      c->check = BST_UNCHECKED;
      Changed(*it);
    }
  }
}

void SetCheck(HWND button, UINT check) {
  Window* b = Find(button);
  // Setting the state a button already has does not bother the host.
  if (b->check == check) return;
  b->check = check;
  Changed(button);
}

LRESULT ButtonProc(Window& b, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK:
      return b.check;
    // A check set by the program sends no BN_CLICKED and leaves the rest of the radio group alone;
    // only ClickButton does those.
    case BM_SETCHECK:
      if (b.buttonType == BS_PUSHBUTTON || b.buttonType == BS_DEFPUSHBUTTON || b.buttonType == BS_GROUPBOX) return 0;
      SetCheck(b.handle, UINT(wParam) == BST_CHECKED ? BST_CHECKED : UINT(wParam));
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) ClickButton(b.handle);
      return 0;
    case WM_LBUTTONUP:
    case kUserClick:
      ClickButton(b.handle);
      return 0;
    default:
      return DefWindowProcA(b.handle, message, wParam, lParam);
  }
}

// Takes the whole new content, not an insertion. Text over the limit is cut, and EN_CHANGE is sent
// only if what remains differs from the present text.
void TypeText(Window& e, std::string text) {
  size_t limit = e.textLimit ? e.textLimit : kDefaultEditLimit;
  if (text.size() > limit) text.resize(limit);
  if (text == e.text) return;
  SetWindowTextA(e.handle, text.c_str());
  Notify(e.handle, EN_CHANGE);
}

LRESULT EditProc(Window& e, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_LIMITTEXT:
      // A limit of 0 brings the default back. Text already in the field is not cut here.
      e.textLimit = wParam ? size_t(wParam) : kDefaultEditLimit;
      return 0;
    case WM_CHAR: {
      // A typed character goes at the end of the text; backspace takes the last away.
      std::string text = e.text;
      if (wParam == VK_BACK) {
        if (!text.empty()) text.pop_back();
        TypeText(e, text);
      } else if (wParam >= 0x20 && wParam != 0x7F) {
        size_t limit = e.textLimit ? e.textLimit : kDefaultEditLimit;
        // At the limit the character is ignored. Going through TypeText instead would cut a text
        // that the program had set longer than the limit.
        if (text.size() < limit) TypeText(e, text + char(wParam));
      }
      return 0;
    }
    case kUserType:
      // Unlike WM_CHAR, this replaces the whole text.
      TypeText(e, TakeTypedText(lParam));
      return 0;
    default:
      return DefWindowProcA(e.handle, message, wParam, lParam);
  }
}

LRESULT ListProc(Window& l, UINT message, WPARAM wParam, LPARAM lParam) {
  // A copy of the handle, still usable when a notification has destroyed the window behind l.
  HWND h = l.handle;
  switch (message) {
    case LB_ADDSTRING: {
      std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      size_t at = l.items.size();
      // A sorted list ignores case and puts a new item after its equals; an unsorted one appends.
      if (l.style & LBS_SORT) {
        at = 0;
        while (at < l.items.size() && strcasecmp(l.items[at].c_str(), text.c_str()) <= 0) ++at;
        if (l.selection >= int(at)) ++l.selection;
      }
      l.items.insert(l.items.begin() + long(at), text);
      Changed(h);
      return LRESULT(at);
    }
    case LB_DELETESTRING: {
      if (wParam >= l.items.size()) return LB_ERR;
      l.items.erase(l.items.begin() + long(wParam));
      if (l.selection == int(wParam))
        l.selection = -1;
      else if (l.selection > int(wParam))
        --l.selection;
      Changed(h);
      return LRESULT(l.items.size());
    }
    case LB_RESETCONTENT:
      l.items.clear();
      l.selection = -1;
      Changed(h);
      return 0;
    case LB_SETCURSEL: {
      // An index of -1 is the way to clear the selection; it returns LB_ERR just as an index past
      // the end does. The parent is not notified.
      int index = int(intptr_t(wParam));
      bool valid = index >= 0 && size_t(index) < l.items.size();
      l.selection = valid ? index : -1;
      Changed(h);
      return valid ? LRESULT(index) : LB_ERR;
    }
    case LB_GETCURSEL:
      return l.selection >= 0 ? LRESULT(l.selection) : LB_ERR;
    case LB_GETTEXT: {
      if (wParam >= l.items.size() || lParam == 0) return LB_ERR;
      const std::string& s = l.items[wParam];
      // The caller's buffer must hold the text and its terminator; its size is not known here. The
      // returned length leaves the terminator out.
      std::memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
      return LRESULT(s.size());
    }
    case LB_GETCOUNT:
      return LRESULT(l.items.size());
    case kUserSelect: {
      // The list may have shrunk since the host posted this message, so the line is checked again
      // on arrival.
      if (wParam >= l.items.size()) return 0;
      // Must be worked out before the selection is overwritten.
      bool changed = l.selection != int(wParam);
      l.selection = int(wParam);
      Changed(h);
      // Without LBS_NOTIFY the selection still moves, but the parent is not told.
      if (l.style & LBS_NOTIFY) {
        if (changed) Notify(h, LBN_SELCHANGE);
        // A double click on a new line sends LBN_SELCHANGE and then LBN_DBLCLK. The first handler
        // may have closed the dialog, so the window is checked in between.
        if (lParam != 0 && IsWindow(h)) Notify(h, LBN_DBLCLK);
      }
      return 0;
    }
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

}  // namespace

LPARAM KeepTypedText(const std::string& text) {
  LPARAM key = g_nextTyped++;
  g_typed[key] = text;
  return key;
}

// Each key works once: the entry is removed, and a key that is unknown or already used gives an
// empty text.
std::string TakeTypedText(LPARAM key) {
  auto it = g_typed.find(key);
  if (it == g_typed.end()) return "";
  std::string text = it->second;
  g_typed.erase(it);
  return text;
}

// Every user click ends here, from the mouse, the space bar or the host. The check state is
// settled before BN_CLICKED goes out, so the handler reads the new state.
void ClickButton(HWND button) {
  Window* b = Find(button);
  if (b == nullptr || b->kind != ControlKind::Button || !b->enabled) return;
  switch (b->buttonType) {
    case BS_GROUPBOX:
      return;  // a frame, not a button
    case BS_AUTORADIOBUTTON:
      SetCheck(button, BST_CHECKED);
      UncheckGroup(button);
      break;
    case BS_AUTOCHECKBOX:
      // Any state other than checked, the indeterminate one included, becomes checked.
      SetCheck(button, b->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    // Push buttons and the non-automatic types only notify; changing a check is then up to the
    // program.
    default:
      break;
  }
  Notify(button, BN_CLICKED);
}

// Entry point for messages to all control kinds. It filters user input once, so the procedures per
// kind need no enabled test for it.
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  // A disabled control takes no input from the user.
  bool fromUser = message == kUserClick || message == kUserType || message == kUserSelect ||
                  message == WM_KEYDOWN || message == WM_CHAR || message == WM_LBUTTONUP;
  if (fromUser && !w->enabled) return 0;
  // Static text takes no focus. The message still goes on to the control's own procedure.
  if (message == WM_LBUTTONDOWN && w->enabled && w->kind != ControlKind::Static) SetFocus(hwnd);
  switch (w->kind) {
    case ControlKind::Button:
      return ButtonProc(*w, message, wParam, lParam);
    case ControlKind::Edit:
      return EditProc(*w, message, wParam, lParam);
    case ControlKind::ListBox:
      return ListProc(*w, message, wParam, lParam);
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void ResetControls() {
  g_typed.clear();
  g_nextTyped = 1;
}

}  // namespace user

namespace host {

static bool Usable(HWND control, user::ControlKind kind) {
  user::Window* c = user::Find(control);
  if (c == nullptr || c->kind != kind || !c->enabled) return false;
  // A control of a disabled dialog is out of reach too.
  user::Window* d = user::Find(c->parent);
  // A control without a parent counts as reachable.
  return d == nullptr || d->enabled;
}

// The click is posted, not carried out: true means only that it was queued. ControlProc tests the
// enabled state again when it arrives.
bool ClickControl(HWND control) {
  user::Window* c = user::Find(control);
  if (c == nullptr) return false;
  if (c->kind == user::ControlKind::Button && c->buttonType == BS_GROUPBOX) return false;
  if (!Usable(control, user::ControlKind::Button)) return false;
  PostMessageA(control, user::kUserClick, 0, 0);
  return true;
}

bool TypeControlText(HWND control, const std::string& text) {
  // Tested before the text is stored, so a refused call leaves no entry behind in g_typed.
  if (!Usable(control, user::ControlKind::Edit)) return false;
  PostMessageA(control, user::kUserType, 0, user::KeepTypedText(text));
  return true;
}

bool SelectListLine(HWND control, int line, bool doubleClick) {
  if (!Usable(control, user::ControlKind::ListBox)) return false;
  user::Window* c = user::Find(control);
  if (line < 0 || size_t(line) >= c->items.size()) return false;
  PostMessageA(control, user::kUserSelect, WPARAM(line), doubleClick ? 1 : 0);
  return true;
}

// Returns copies, a snapshot that does not follow later changes.
std::vector<ControlInfo> DescribeControls(HWND dialog) {
  std::vector<ControlInfo> out;
  for (HWND h : user::Children(dialog)) {
    user::Window* c = user::Find(h);
    ControlInfo info;
    info.handle = h;
    info.id = c->controlId;
    info.className = c->className;
    info.style = c->style;
    info.text = c->text;
    info.rect = c->rect;
    info.enabled = c->enabled;
    // An indeterminate check box is reported as not checked.
    info.checked = c->check == BST_CHECKED;
    info.items = c->items;
    info.selection = c->selection;
    out.push_back(info);
  }
  return out;
}

// Each edge is converted on its own, so the pixel width is the difference of two converted edges.
RECT DialogUnitsToPixels(const RECT& du) {
  return RECT{user::DialogUnitsX(du.left), user::DialogUnitsY(du.top), user::DialogUnitsX(du.right),
              user::DialogUnitsY(du.bottom)};
}

}  // namespace host
}  // namespace win
