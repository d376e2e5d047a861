// USER: message boxes. The box is modal: its owner is disabled while the
// host shows it. An answer queued by a test or the script is taken first.
#include <deque>

#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/testing.h"
#include "platform/userimpl.h"

namespace win {
namespace user {
namespace {

// Answers are taken first in, first out, one per box. An answer the box does not offer is still
// used up, and the box's default button replaces it.
std::deque<int> g_answers;
std::vector<testing::ShownMessageBox> g_shown;

struct ButtonSet {
  const char* name;
  int buttons[3];
  int count;
};
// The order is fixed: a set's position is the value of the low four bits of the box type, so
// MB_YESNO (4) must stay fifth. Slots past `count` are zero.
constexpr ButtonSet kButtonSets[] = {
    {"ok", {IDOK}, 1},
    {"okcancel", {IDOK, IDCANCEL}, 2},
    {"abortretryignore", {IDABORT, IDRETRY, IDIGNORE}, 3},
    {"yesnocancel", {IDYES, IDNO, IDCANCEL}, 3},
    {"yesno", {IDYES, IDNO}, 2},
    {"retrycancel", {IDRETRY, IDCANCEL}, 2},
};

// A value past the table, 6 to 15, falls back to the plain "ok" set.
const ButtonSet& ButtonsOf(UINT type) {
  UINT set = type & 0xF;
  return set < std::size(kButtonSets) ? kButtonSets[set] : kButtonSets[0];
}

const char* IconName(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONHAND: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONASTERISK: return "information";
    default: return "none";
  }
}

}  // namespace

const char* ButtonName(int id) {
  switch (id) {
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDABORT: return "abort";
    case IDRETRY: return "retry";
    case IDIGNORE: return "ignore";
    case IDYES: return "yes";
    case IDNO: return "no";
    default: return "none";
  }
}

// Bits 8 to 11 pick the button by position. For MB_YESNO | MB_DEFBUTTON2 (0x104) the set is 4 and
// the index 1, giving IDNO; an index the set lacks gives its first button.
int DefaultButton(UINT type) {
  const ButtonSet& set = ButtonsOf(type);
  int index = int((type >> 8) & 0xF);
  return set.buttons[index < set.count ? index : 0];
}

bool BoxOffers(UINT type, int button) {
  const ButtonSet& set = ButtonsOf(type);
  // Stopping at `count` keeps an answer of 0 from matching an unused slot.
  for (int i = 0; i < set.count; ++i)
    if (set.buttons[i] == button) return true;
  return false;
}

bool TakeQueuedAnswer(int* answer) {
  if (g_answers.empty()) return false;
  *answer = g_answers.front();
  g_answers.pop_front();
  return true;
}

void QueueAnswer(int button) { g_answers.push_back(button); }

void ResetMessageBoxes() {
  g_answers.clear();
  g_shown.clear();
}

}  // namespace user

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  host::MessageBoxRequest request{owner, text ? text : "", caption ? caption : "Error", type};
  // EnableWindow reports whether the owner was already disabled; such an owner must stay disabled
  // afterwards.
  BOOL wasDisabled = owner ? EnableWindow(owner, FALSE) : FALSE;
  int answer = 0;
  if (!user::TakeQueuedAnswer(&answer)) answer = host::CurrentHost().ShowMessageBox(request);
  // A box can only give one of its own buttons.
  if (!user::BoxOffers(type, answer)) answer = user::DefaultButton(type);
  // The owner may have been destroyed while the box was up, so it is checked again. Enabling comes
  // before SetFocus because a disabled window cannot take the focus.
  if (owner != nullptr && IsWindow(owner) && !wasDisabled) {
    EnableWindow(owner, TRUE);
    SetFocus(owner);
  }
  hostlog::Line(std::string("messagebox caption=") + hostlog::Quote(request.caption) + " icon=" +
                user::IconName(type) + " buttons=" + user::ButtonsOf(type).name + " text=" +
                hostlog::Quote(request.text) + " answer=" + user::ButtonName(answer));
  user::g_shown.push_back(testing::ShownMessageBox{owner, request.caption, request.text, type, answer});
  return answer;
}

namespace testing {

void QueueMessageBoxAnswer(int button) { user::QueueAnswer(button); }
const std::vector<ShownMessageBox>& MessageBoxesShown() { return user::g_shown; }
// Answers still queued survive this, unlike ResetMessageBoxes.
void ClearMessageBoxes() { user::g_shown.clear(); }

}  // namespace testing

}  // namespace win
