// The host registry, the program's entry glue and what hosts read and report.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/headless.h"
#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/internal.h"
#include "platform/userimpl.h"

namespace win::host {
namespace {

// The list is built on the first call, so a host registered during static initialisation still
// finds it constructed.
std::vector<Host*>& Registered() {
  static std::vector<Host*> hosts;
  return hosts;
}

Host* g_current = nullptr;
bool g_exitLogged = false;

// Both ways out, a return from the entry and ExitProgram, come through here; the flag keeps a run
// to one exit line, and RunGuiProgram clears it for the next run.
void LogExit(int code) {
  if (g_exitLogged) return;
  g_exitLogged = true;
  hostlog::Line("exit " + std::to_string(code));
}

}  // namespace

void RegisterHost(Host* host) {
  if (host != nullptr) Registered().push_back(host);
}

Host& CurrentHost() { return g_current ? *g_current : headless::Instance(); }

int RunGuiProgram(int argc, char** argv, int (*entry)(int argc, char** argv)) {
  const char* wanted = std::getenv("LANTERN_HOST");
  Host* chosen = nullptr;
  if (wanted != nullptr && *wanted != '\0' && std::strcmp(wanted, "headless") != 0) {
    // The loop runs on after a match, so of two hosts with the same name the one registered later
    // is taken.
    for (Host* h : Registered())
      if (std::strcmp(h->Name(), wanted) == 0) chosen = h;
    if (chosen == nullptr) {
      std::fprintf(stderr, "lantern: no host named \"%s\" is built in (LANTERN_HOST)\n", wanted);
      return 1;
    }
  } else if ((wanted == nullptr || *wanted == '\0') && !Registered().empty()) {
    chosen = Registered().back();
  }
  // Set before Start, so that CurrentHost already gives the chosen host while it starts. A null
  // choice here means headless was named or nothing is registered.
  g_current = chosen ? chosen : &headless::Instance();
  hostlog::Reopen();
  g_exitLogged = false;
  // A failed start leaves without an exit line and without calling Stop.
  if (!g_current->Start(argc, argv)) return 1;
  int code = entry(argc, argv);
  LogExit(code);
  g_current->Stop(code);
  return code;
}

// Unlike a return from the entry, this path does not call the host's Stop.
void ExitProgram(int code) {
  LogExit(code);
  std::fflush(nullptr);
  std::exit(code);
}

// --- What a host reads -----------------------------------------------------------------------------------

bool DescribeWindow(HWND hwnd, WindowInfo* info) {
  user::Window* w = user::Find(hwnd);
  if (w == nullptr || info == nullptr) return false;
  info->className = w->className;
  info->text = w->text;
  info->style = w->style;
  info->exStyle = w->exStyle;
  info->parent = w->parent;
  info->window = w->rect;
  user::ClientSize(*w, &info->clientWidth, &info->clientHeight);
  info->visible = w->visible;
  info->enabled = w->enabled;
  info->minimized = w->minimized;
  info->topLevel = (w->style & WS_CHILD) == 0;
  info->isDialog = w->isDialog;
  info->modal = w->modal;
  info->acceptsFiles = w->acceptFiles;
  info->controlId = w->controlId;
  // LoadIconA gives the program's icons as their resource tables and the
  // system's as small numbers.
  if (reinterpret_cast<uintptr_t>(w->classIcon) > 0xFFFFF)
    info->icon = reinterpret_cast<const IconTemplate*>(w->classIcon);
  return true;
}

// --- Input -------------------------------------------------------------------------------------------------

bool KeyStroke(WPARAM vk, char character) {
  HWND target = GetFocus();
  if (target == nullptr) target = user::TopmostDialog();
  if (target == nullptr) target = user::MainWindow();
  if (target == nullptr || !IsWindowEnabled(target)) return false;
  // The character a key gives travels in the scan-code bits, for TranslateMessage.
  LPARAM keyData = LPARAM(1 | (int(static_cast<unsigned char>(character)) << 16));
  // The low word is a repeat count of 1 and the character sits from bit 16 up: 'a' (0x61) gives
  // 0x00610001. The cast to unsigned char keeps characters above 0x7F from sign-extending into the
  // high bits.
  PostMessageA(target, WM_KEYDOWN, vk, keyData);
  // The two top bits mark a key that was down and is now being released.
  PostMessageA(target, WM_KEYUP, vk, keyData | LPARAM(0xC0000000u));
  return true;
}

bool MouseClick(HWND hwnd, bool right, int x, int y) {
  if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd) || IsIconic(hwnd)) return false;
  // A click activates the window it lands in: the keyboard goes there next.
  HWND top = hwnd;
  while (GetParent(top) != nullptr && !internal::WindowIsTopLevel(top)) top = GetParent(top);
  // Climbs from the focus window and stops at the first top-level one, so focus in an owned dialog
  // does not count as inside its owner. Focus already within the clicked window stays on its
  // control.
  bool inside = false;
  for (HWND f = GetFocus(); f != nullptr && !inside; f = internal::WindowIsTopLevel(f) ? nullptr : GetParent(f))
    inside = f == top;
  if (!inside) SetFocus(top);
  // Each coordinate keeps its low 16 bits, so -1 travels as 0xFFFF.
  LPARAM at = MAKELPARAM(WORD(x), WORD(y));
  PostMessageA(hwnd, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? 0x2 : 0x1, at);
  PostMessageA(hwnd, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
  return true;
}

// A minimised window is accepted here, unlike in MouseClick, so SC_RESTORE can reach it.
bool SystemCommand(HWND hwnd, WPARAM command) {
  if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd)) return false;
  PostMessageA(hwnd, WM_SYSCOMMAND, command, 0);
  return true;
}

}  // namespace win::host
