// The headless host: no display, the screen size of LANTERN_SCREEN, a
// virtual clock that moves only when the program is idle, message boxes
// answered from a queue or by their default button, and file dialogs
// answered from a queue or cancelled. A script (LANTERN_SCRIPT) plays the
// user; without one the program runs until it has nothing left to do.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/headless.h"
#include "platform/hostlog.h"
#include "platform/userimpl.h"

namespace win::headless {

// The script engine (script.cpp).
bool ScriptLoaded();
bool ScriptStep(DWORD timeToTimer);  // false once the script has ended
void ScriptPixels(HWND hwnd, const RECT& rect);
void ScriptPoll();
void ScriptReset();
// A message box is up while the script's next line answers it (answer,
// key enter, key escape): that line is taken now.
bool ScriptAnswerBox(UINT type, int* answer);
void ScriptLoad(const std::string& text);
void SnapshotIfChanged();

namespace {

DWORD g_now = 0;
// What the host does once the script ended (or without one) and the
// program is idle: cancel dialogs, close the main window, and at last end
// the program's loop.
int g_endStage = 0;
HWND g_cancelled = nullptr;  // the modal dialog the host last cancelled

class Headless : public host::Host {
 public:
  const char* Name() const override { return "headless"; }

  bool Start(int, char**) override {
    const char* script = std::getenv("LANTERN_SCRIPT");
    if (script != nullptr && *script != '\0') {
      std::ifstream in(script, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "lantern: cannot read the script %s\n", script);
        return false;
      }
      std::ostringstream text;
      text << in.rdbuf();
      ScriptLoad(text.str());
    }
    return true;
  }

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
    SnapshotIfChanged();
    if (ScriptLoaded()) {
      if (ScriptStep(timeoutMs)) return;
      // The script ended: the user closes the program at once.
      if (g_endStage == 0) {
        End();
        return;
      }
    }
    if (timeoutMs != host::kWaitForever && g_endStage < 2) {
      g_now += timeoutMs;  // straight to the next timer
      return;
    }
    End();
  }

  void Poll() override { ScriptPoll(); }

  void PixelsChanged(HWND hwnd, const RECT& rect) override { ScriptPixels(hwnd, rect); }

  int ShowMessageBox(const host::MessageBoxRequest& request) override {
    int answer;
    if (ScriptAnswerBox(request.type, &answer)) return answer;
    return user::DefaultButton(request.type);
  }

  // Nobody is there to choose: the dialog is cancelled.
  bool ShowFileDialog(const host::FileDialogRequest&, host::FileDialogResult*) override { return false; }

 private:
  // Nothing is left to do: the user leaves, step by step.
  void End() {
    if (HWND dialog = user::ModalDialog()) {
      // A modal dialog still open is cancelled, as the Escape key does;
      // one that stays open after that is left to the quit message below.
      if (dialog != g_cancelled) {
        g_cancelled = dialog;
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
      }
    } else if (g_endStage == 0) {
      g_endStage = 1;
      if (HWND main = user::MainWindow()) {
        PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
      }
    }
    // The program waits for nothing that could ever come: end its loop.
    g_endStage = 2;
    hostlog::Line("idle-quit");
    PostQuitMessage(0);
  }
};

Headless g_host;

}  // namespace

host::Host& Instance() { return g_host; }
DWORD Now() { return g_now; }
void Advance(DWORD ms) { g_now += ms; }
void LoadScript(const std::string& text) { ScriptLoad(text); }

void Reset() {
  g_now = 0;
  g_endStage = 0;
  g_cancelled = nullptr;
  ScriptReset();
}

}  // namespace win::headless
