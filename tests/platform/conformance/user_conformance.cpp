// A small program built from the platform layer alone, for the layer's
// conformance tests: one main window with a menu whose commands exercise
// what a picture viewer does (a drawing pumped row by row, a timer, a
// message box, a file dialog, a modal dialog), and that shows what happened
// in its title, which the log records.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host.h"
#include "platform/win.h"

using namespace win;

namespace {

// These ids link `kMenu` to the switch in `Command`. `kGrey` has no case there, so it would reach
// the default and do nothing.
constexpr UINT kDraw = 100, kTimer = 101, kAsk = 102, kOpen = 103, kGrey = 104, kDialog = 105, kExit = 106;
constexpr int kRows = 20;

// The table is flat. An `MF_POPUP` row opens a popup, and the rows after it belong to that popup
// up to the one marked `MF_END`. `MF_END` on a popup row marks the last popup of the bar, so
// "&Help" closes the bar and "&Index" closes "&Help".
const MenuItemTemplate kMenu[] = {
    {MF_POPUP, 0, "&Test"},
    {0, kDraw, "&Draw"},
    {0, kTimer, "&Timer"},
    {0, kAsk, "&Ask"},
    {0, kOpen, "&Open..."},
    {MF_GRAYED, kGrey, "&Grey"},
    {0, kDialog, "Dia&log..."},
    {MF_END, kExit, "E&xit"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, 9001, "&Index"},
};

const DialogItemTemplate kDialogItems[] = {
    {"EDIT", "", 11, WS_BORDER | WS_TABSTOP, 5, 5, 40, 12},
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 20, 40, 12},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 50, 20, 40, 12},
};
// The closing 3 is the number of rows in `kDialogItems` and must change with them.
const DialogTemplate kDialogTemplate = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 6, 18, 100, 40,
                                        "Name", kDialogItems, 3};

// `Entry` asks for the menu by "TestMenu" and `Command` for the dialog by number 100, so these
// keys must match those uses. The dialog's 100 has nothing to do with the command id `kDraw`.
const ResourceEntry kResources[] = {
    {ResourceKind::Menu, "TestMenu", kMenu},
    {ResourceKind::Dialog, MAKEINTRESOURCEA(100), &kDialogTemplate},
};

HWND g_main = nullptr;
// Set by `MainProc` on a space and polled by `Draw`. A plain bool is enough, since `Draw` itself
// dispatches the message that sets it.
bool g_stop = false;
// Carries the edit field's text out of `DialogProc`, because `EndDialog` hands back just a number.
std::string g_typed;

void Title(const std::string& text) { SetWindowTextA(g_main, text.c_str()); }

// Draws the client area one row at a time, letting the window's messages
// through after each row as a render driver does; a space stops it.
void Draw(HWND hwnd) {
  // A space typed before this drawing has left the flag set. Without the reset the drawing would
  // end after one row, as "drawn 1".
  g_stop = false;
  HDC dc = GetDC(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  int rows = 0;
  for (int y = 0; y < kRows && y < client.bottom; ++y) {
    RECT row{0, y, client.right, y + 1};
    FillRect(dc, &row, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ++rows;
    MSG m;
    while (PeekMessageA(&m, hwnd, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
      // Leaves the messages behind the space in the queue for the main loop. The same test after
      // the loop then ends the rows. The row just filled is already counted, so a space met after
      // the tenth row gives "drawn 10".
      if (g_stop) break;
    }
    if (g_stop) break;
  }
  ReleaseDC(hwnd, dc);
  Title("drawn " + std::to_string(rows));
}

INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // Four characters and the terminator fit easily into the 16-byte buffer used below.
    SendDlgItemMessageA(dialog, 11, EM_LIMITTEXT, 4, 0);
    return TRUE;
  }
  // Cancel stores the text too, so the title shows it after either button: "dialog 1 abc" for Ok,
  // "dialog 0 abc" for Cancel.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    char text[16];
    GetDlgItemTextA(dialog, 11, text, sizeof text);
    g_typed = text;
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}

void Command(HWND hwnd, UINT id) {
  switch (id) {
    case kDraw:
      Draw(hwnd);
      break;
    case kTimer:
      // Choosing the command again before the tick restarts timer 1 rather than adding a second
      // one.
      SetTimer(hwnd, 1, 5000, nullptr);
      break;
    case kAsk: {
      int answer = MessageBoxA(hwnd, "Go on?", "Conformance", MB_YESNO | MB_ICONQUESTION);
      Title(answer == IDYES ? "yes" : "no");
      break;
    }
    case kOpen: {
      char file[512] = "";
      OPENFILENAMEA ofn{};
      ofn.lStructSize = sizeof ofn;
      ofn.hwndOwner = hwnd;
      // The filter is a list of string pairs ended by an empty string: the written `\0` ends the
      // pattern and the literal's own terminator ends the list.
      ofn.lpstrFilter = "All files\0*.*\0";
      ofn.nFilterIndex = 1;
      ofn.lpstrFile = file;
      ofn.nMaxFile = sizeof file;
      ofn.lpstrTitle = "Open File";
      ofn.Flags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT;
      Title(GetOpenFileNameA(&ofn) ? std::string("open ") + file : "open cancelled");
      break;
    }
    case kDialog: {
      INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), hwnd, &DialogProc, 0);
      Title("dialog " + std::to_string(r) + " " + g_typed);
      break;
    }
    case kExit:
      // No break follows, so this relies on the call not returning; otherwise control would run on
      // into the help case. The 5 differs from the 3 of a closed window and the 1 of a failed
      // start.
      host::ExitProgram(5);
    case 9001:
      WinHelpA(hwnd, "lantern.hlp", HELP_INDEX, 0);
      break;
    default:
      break;
  }
}

LRESULT MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      Command(hwnd, LOWORD(wParam));
      return 0;
    case WM_CHAR:
      if (wParam == ' ') g_stop = true;
      return 0;
    case WM_TIMER:
      // Win32 timers repeat, so killing it here makes one command give one "tick".
      KillTimer(hwnd, 1);
      Title("tick");
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      Title(std::string(message == WM_LBUTTONDOWN ? "left " : "right ") + std::to_string(LOWORD(lParam)) + " " +
            std::to_string(HIWORD(lParam)));
      return 0;
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(wParam);
      // The index 0xFFFFFFFF asks for the number of files instead of a name. It has to come before
      // `DragFinish`, which frees the drop handle.
      UINT n = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
      DragFinish(drop);
      Title("dropped " + std::to_string(n));
      return 0;
    }
    case WM_DESTROY:
      WinHelpA(hwnd, "lantern.hlp", HELP_QUIT, 0);
      // The 3 travels in the quit message's `wParam`: `GetMessageA` returns 0, the loop in `Entry`
      // ends, and `Entry` returns it.
      PostQuitMessage(3);
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

int Entry(int, char**) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // Registered before the window is created, because the class names its menu by resource name.
  // The 2 is the number of rows in `kResources`.
  RegisterResources(instance, kResources, 2);
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  wc.lpfnWndProc = &MainProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszMenuName = "TestMenu";
  wc.lpszClassName = "ConformanceClass";
  if (!RegisterClassA(&wc)) return 1;
  g_main = CreateWindowExA(WS_EX_ACCEPTFILES, "ConformanceClass", "Conformance",
                           WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, 0,
                           GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, nullptr, nullptr,
                           instance, nullptr);
  if (g_main == nullptr) return 1;
  ShowWindow(g_main, SW_SHOWNORMAL);
  UpdateWindow(g_main);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return int(m.wParam);
}

}  // namespace

int main(int argc, char** argv) { return host::RunGuiProgram(argc, argv, &Entry); }
