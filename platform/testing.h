// Test hooks of the headless host: what a test of the program (not only of the
// layer) may look at and steer without a script. Tests include this header;
// the program itself never does.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/wintypes.h"

namespace win::testing {

struct ShownMessageBox {
  HWND owner;
  std::string caption;
  std::string text;
  UINT type;   // MB_* flags as passed
  int answer;  // the button the box returned
};

// The answer (IDOK, IDCANCEL, IDRETRY, IDYES, IDNO, ...) of the next message
// box; answers queue up in order. A box without a queued answer takes its
// default button.
void QueueMessageBoxAnswer(int button);
// Every message box shown since the last ClearMessageBoxes, oldest first.
const std::vector<ShownMessageBox>& MessageBoxesShown();
void ClearMessageBoxes();

// Forgets every window, class, timer, queued message, queued answer and
// resource of the headless host, and sets the virtual clock to 0, so that each
// test starts from a fresh layer. Fault injection is cleared too.
void ResetLayer();

// The virtual clock of the headless host, in milliseconds.
DWORD VirtualTime();
// Lets `ms` of virtual time pass: due timers post WM_TIMER in order; does not
// dispatch anything itself.
void AdvanceVirtualTime(DWORD ms);

// The result of the next file dialog (open or save): one host path, or
// several in one folder for a multiple selection; `filterIndex` (1-based)
// is the filter the user left selected, 0 keeps the program's. Results queue
// up in order; a dialog without a queued result asks the host, and the
// headless host cancels it.
void QueueFileDialogResult(const std::vector<std::string>& hostPaths, int filterIndex = 0);
void QueueFileDialogCancel();
struct ShownFileDialog {
  host::FileDialogRequest request;  // what the program asked for
};
// Every file dialog shown since ResetLayer, oldest first.
const std::vector<ShownFileDialog>& FileDialogsShown();

// Plays `text` as the headless host plays LANTERN_SCRIPT: its commands run
// whenever the program waits for input with nothing to do.
void PlayScript(const std::string& text);

// The event log (LANTERN_LOG) goes to `sink` instead of its file while
// `sink` is set; null gives it back.
void CaptureLog(std::string* sink);

}  // namespace win::testing
