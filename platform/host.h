// The interface between the platform layer and a host: the code that shows
// the layer's windows on a real display (the Qt host) or on none at all (the
// headless host, used by tests and automation).
//
// The layer owns every window, menu, control and pixel. A host
//   - is told when something a user could see changed (windows, pixels,
//     menus, controls, the cursor), and may read the current state back
//     through the Describe* functions below;
//   - is asked to run the modal exchanges that need a user: message boxes,
//     file dialogs, the help viewer;
//   - is asked to wait for input when the program has nothing to do, and
//     reports input through the input functions below, which turn it into
//     the messages a program sees.
//
// How the program starts:
//
//   int main(int argc, char** argv) {
//     win::qt::RegisterQtHost();   // only where the Qt host is linked
//     return win::host::RunGuiProgram(argc, argv, LanternEntry);
//   }
//
// RunGuiProgram picks the host (LANTERN_HOST names one; "headless" or no
// registered host gives the headless host; unset gives the last host
// registered), starts it, calls `entry` and logs the exit code. A host that
// cannot start (no display) prints why and RunGuiProgram returns 1.
//
// Everything runs on the program's one thread: the layer calls the host, and
// the host calls the input functions, from inside the program's message
// calls (WaitForInput and Poll). A host shows a window's pixels by reading
// them with internal::ReadWindowPixels (platform/internal.h) when told of a
// change. Message box answers and file dialog results queued by tests or the
// script are taken before a host is asked. The headless host's own test
// hooks are in platform/testing.h.
#pragma once

#include <string>
#include <vector>

#include "platform/user.h"

namespace win::host {

constexpr DWORD kWaitForever = 0xFFFFFFFF;

struct MessageBoxRequest {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;  // MB_* flags as the program passed them
};

struct FileDialogRequest {
  HWND owner;
  bool save;                 // a save dialog, else an open dialog
  std::string title;         // empty: the host's own ("Open", "Save As")
  std::string initialDir;    // a host path; empty: the current folder
  std::string initialName;   // the name already in the buffer
  // The filter pairs (shown text, patterns such as "*.bmp;*.pcx").
  std::vector<std::pair<std::string, std::string>> filters;
  int filterIndex;           // 1-based; 0 when none was chosen
  bool multiSelect;
  bool fileMustExist;
  bool pathMustExist;
  bool overwritePrompt;
};

struct FileDialogResult {
  // Chosen host paths: one path, or for a multiple selection every chosen
  // file (all in one folder).
  std::vector<std::string> paths;
  int filterIndex = 0;  // 1-based; 0 keeps the request's
};

class Host {
 public:
  virtual ~Host() = default;
  virtual const char* Name() const = 0;
  // Called once before the program runs. False when the host cannot run
  // (it has said why on stderr).
  virtual bool Start(int argc, char** argv) = 0;
  // Called once after the program returned.
  virtual void Stop(int /*exitCode*/) {}

  virtual void ScreenSize(int* width, int* height) = 0;
  // Milliseconds on the host's clock (virtual for the headless host); the
  // clock of timers and message times.
  virtual DWORD Now() = 0;

  // The layer has nothing to do. Wait until input arrives or `timeoutMs`
  // passed (kWaitForever: no timer is pending) and report the input through
  // the functions below before returning. The return is at once when there
  // was input, or when the time is up.
  virtual void WaitForInput(DWORD timeoutMs) = 0;
  // Called from PeekMessage and GetMessage each time the program looks at
  // its queue, even while it is busy (a drawing pumps once per row).
  virtual void Poll() {}

  // Something a user could see changed. Describe* gives the current state.
  virtual void WindowCreated(HWND) {}
  virtual void WindowChanged(HWND) {}  // title, place, size, visibility, minimised, enabled
  virtual void WindowDestroyed(HWND) {}
  virtual void PixelsChanged(HWND, const RECT&) {}
  virtual void MenuChanged(HWND) {}           // DrawMenuBar of a top-level window
  virtual void ControlChanged(HWND) {}        // a control's text, check, items, selection, enabled
  virtual void CursorChanged(bool /*wait*/) {}

  // Modal exchanges. Return the button chosen (IDOK, IDCANCEL, ...).
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  // False when the user cancelled.
  virtual bool ShowFileDialog(const FileDialogRequest& request, FileDialogResult* result) = 0;
  // Open `hostPath` (the help file) at its index, or close the viewer (HELP_QUIT).
  virtual void ShowHelp(HWND /*owner*/, const std::string& /*hostPath*/, UINT /*command*/) {}
};

// Registers a host under its Name(); main calls this before RunGuiProgram.
// The host lives until the process ends.
void RegisterHost(Host* host);
// The host in use (the headless host until RunGuiProgram picked another).
Host& CurrentHost();

// Picks and starts the host, runs `entry` (the program's GUI entry), logs
// "exit CODE" and returns the exit code.
int RunGuiProgram(int argc, char** argv, int (*entry)(int argc, char** argv));
// Ends the process at once with `code` (after logging it), for a program
// that cannot go back to its entry (a fatal decoding error).
[[noreturn]] void ExitProgram(int code);

// --- What the host can read ----------------------------------------------------------------------
struct WindowInfo {
  std::string className;
  std::string text;
  DWORD style = 0, exStyle = 0;
  HWND parent = nullptr;  // the parent of a control, the owner of a top-level window
  RECT window{};          // screen coordinates (a control: its parent's client coordinates)
  int clientWidth = 0, clientHeight = 0;
  bool visible = false, enabled = true, minimized = false, topLevel = false;
  bool isDialog = false, modal = false, acceptsFiles = false;
  int controlId = 0;
  const IconTemplate* icon = nullptr;  // the class's icon when it is one of the program's resources
};
bool DescribeWindow(HWND hwnd, WindowInfo* info);

struct MenuInfo {
  std::string text;  // with "&" and "\t" as in the resource
  UINT id = 0;
  bool separator = false, grey = false, checked = false;
  std::vector<MenuInfo> items;  // a popup's items
};
std::vector<MenuInfo> DescribeMenuBar(HWND hwnd);  // empty when the window has no menu

struct ControlInfo {
  HWND handle = nullptr;
  int id = 0;
  std::string className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX"
  DWORD style = 0;
  std::string text;
  RECT rect{};            // pixels in the dialog's client area
  bool enabled = true, checked = false;
  std::vector<std::string> items;  // a list box's lines
  int selection = -1;
};
std::vector<ControlInfo> DescribeControls(HWND dialog);
// Dialog units to pixels for this layer's dialogs (the system font).
RECT DialogUnitsToPixels(const RECT& dialogUnits);

// --- Input: what a user did ----------------------------------------------------------------------
// Each returns false when it could not be done (no such window, a disabled
// window, a grey menu item, ...). They post messages; nothing runs until the
// program takes its messages.
enum class MenuChoice { Posted, Grey, NoSuchItem };
MenuChoice ChooseMenuCommand(HWND hwnd, UINT id);
// A key stroke to the focus window: WM_KEYDOWN then WM_KEYUP; WM_CHAR with
// `character` comes from TranslateMessage (0: a key without a character).
// `vk` is a virtual key (VK_SPACE, VK_RETURN, 'A' for the letter a, ...).
bool KeyStroke(WPARAM vk, char character);
// A press and release at (x, y) of the client area.
bool MouseClick(HWND hwnd, bool right, int x, int y);
// Files dropped (host paths); posts WM_DROPFILES to a window that accepts them.
bool DropFiles(HWND hwnd, const std::vector<std::string>& hostPaths, POINT at);
// The system menu's commands: SC_CLOSE, SC_MINIMIZE, SC_RESTORE.
bool SystemCommand(HWND hwnd, WPARAM command);
// A user's edits of a dialog's controls.
bool ClickControl(HWND control);
bool TypeControlText(HWND control, const std::string& text);
bool SelectListLine(HWND control, int line, bool doubleClick);

// --- The script and the user's leaving, for any host ----------------------------------------------
// The headless host plays LANTERN_SCRIPT with these; another host may do
// the same on its own clock (a `wait` then takes real time).
//
//   Start:          LoadScriptFile() (reads LANTERN_SCRIPT when it is set)
//   WaitForInput:   SnapshotIfChanged(); then ScriptIdle() and act on its turn
//   Poll:           ScriptPoll()
//   PixelsChanged:  ScriptPixels(hwnd, rect)
//   ShowMessageBox: ScriptAnswersBox(type, &answer) before asking the user
bool LoadScriptFile();                // false when LANTERN_SCRIPT names a file that cannot be read
void LoadScriptText(const std::string& text);
struct ScriptTurn {
  enum Kind {
    None,     // no script is playing
    Ran,      // a command was carried out: return from WaitForInput so that it runs
    Waiting,  // a `wait` runs until `until` on the host's clock: wait for input or the
              // next timer up to then, and call ScriptIdle again
    Ended,    // the script is over: the user leaves (UserLeaves)
  } kind;
  DWORD until;
};
ScriptTurn ScriptIdle();
void ScriptPoll();
void ScriptPixels(HWND hwnd, const RECT& rect);
// A message box is up while the script's next line answers it (answer,
// key enter, key escape): that line is taken and true returned.
bool ScriptAnswersBox(UINT type, int* answer);
// LANTERN_SNAPSHOTS: a numbered PNG of the main window's client area when
// its pixels changed since the last one.
void SnapshotIfChanged();
// One step of a user leaving an idle program: cancels the modal dialog on
// top (once), else closes the main window (once), else posts the quit
// message (logged as idle-quit), as nothing more can happen.
void UserLeaves();
// Forgets the script, its waits and the leaving steps (ResetLayer).
void ResetScript();

}  // namespace win::host
