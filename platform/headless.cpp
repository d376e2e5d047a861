// The headless host: no display, the screen size of LANTERN_SCREEN, a
// virtual clock that moves only when the program is idle, message boxes
// answered from a queue or by their default button, and file dialogs
// answered from a queue or cancelled. A script (LANTERN_SCRIPT) plays the
// user; without one the program runs until it has nothing left to do.
#include <cstdio>
#include <cstdlib>

#include "platform/headless.h"
#include "platform/hostlog.h"
#include "platform/userimpl.h"

namespace win::headless {
namespace {

DWORD g_now = 0;
bool g_scriptEnded = false;

class Headless : public host::Host {
 public:
  const char* Name() const override { return "headless"; }

  bool Start(int, char**) override { return host::LoadScriptFile(); }

  void ScreenSize(int* width, int* height) override {
    int w = 1024, h = 768;
    if (const char* s = std::getenv("LANTERN_SCREEN")) {
      int a = 0, b = 0;
      char tail = 0;
      if (std::sscanf(s, "%dx%d%c", &a, &b, &tail) == 2 && a > 0 && b > 0 && a <= 16384 && b <= 16384) {
        w = a;
        h = b;
      }
    }
    *width = w;
    *height = h;
  }

  DWORD Now() override { return g_now; }

  void WaitForInput(DWORD timeoutMs) override {
    host::SnapshotIfChanged();
    host::ScriptTurn turn = host::ScriptIdle();
    switch (turn.kind) {
      case host::ScriptTurn::Ran:
        return;
      case host::ScriptTurn::Waiting: {
        // Time passes up to the next timer inside the wait, or to its end.
        DWORD left = turn.until - g_now;
        g_now += timeoutMs < left ? timeoutMs : left;
        return;
      }
      case host::ScriptTurn::Ended:
        // When the script is over the user leaves at once.
        if (!g_scriptEnded) {
          g_scriptEnded = true;
          host::UserLeaves();
          return;
        }
        break;
      case host::ScriptTurn::None:
        break;
    }
    // Nobody acts any more: straight to the next timer, and when none is
    // left the user leaves.
    if (timeoutMs != host::kWaitForever) {
      g_now += timeoutMs;
      return;
    }
    host::UserLeaves();
  }

  void Poll() override { host::ScriptPoll(); }

  void PixelsChanged(HWND hwnd, const RECT& rect) override { host::ScriptPixels(hwnd, rect); }

  int ShowMessageBox(const host::MessageBoxRequest& request) override {
    int answer;
    if (host::ScriptAnswersBox(request.type, &answer)) return answer;
    return user::DefaultButton(request.type);
  }

  // Nobody is there to choose: the dialog is cancelled.
  bool ShowFileDialog(const host::FileDialogRequest&, host::FileDialogResult*) override { return false; }
};

Headless g_host;

}  // namespace

host::Host& Instance() { return g_host; }
DWORD Now() { return g_now; }
void Advance(DWORD ms) { g_now += ms; }

void Reset() {
  g_now = 0;
  g_scriptEnded = false;
  host::ResetScript();
}

}  // namespace win::headless
