// Inside the layer only: the records USER keeps for classes, windows, menus,
// controls and the message queue, shared by the USER source files.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "platform/user.h"

namespace win::user {

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;  // empty: no menu; "#123" for an integer resource name
  bool menuIsInt = false;
  WORD menuId = 0;
};

enum class ControlKind { None, Button, Edit, Static, ListBox };

struct Menu;

struct MenuItem {
  UINT id = 0;
  UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  std::string text;
  HMENU popup = nullptr;
};

struct Menu {
  HMENU handle = nullptr;
  std::vector<MenuItem> items;
};

struct Window {
  HWND handle = nullptr;
  std::string className;
  UINT classStyle = 0;
  HBRUSH classBrush = nullptr;
  HCURSOR classCursor = nullptr;
  HICON classIcon = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  HWND parent = nullptr;  // the parent of a child, the owner of a top-level window
  HINSTANCE instance = nullptr;
  RECT rect{};           // the whole window: screen coordinates, or the parent's client coordinates for a child
  RECT restoredRect{};   // the place to go back to when restored from minimised
  bool visible = false;
  bool enabled = true;
  bool minimized = false;
  bool destroying = false;
  bool created = false;  // WM_CREATE returned
  bool acceptFiles = false;
  HMENU menu = nullptr;  // the menu bar of a top-level window
  int controlId = 0;     // the id of a child

  // Painting: the part of the client area that needs painting.
  bool needsPaint = false;
  bool needsErase = false;
  RECT update{};

  // Controls
  ControlKind kind = ControlKind::None;
  DWORD buttonType = 0;  // BS_* low bits
  UINT check = BST_UNCHECKED;
  size_t textLimit = 0;  // 0: the default limit
  std::vector<std::string> items;
  int selection = -1;

  // Dialogs
  bool isDialog = false;
  DLGPROC dialogProc = nullptr;
  bool dialogEnded = false;
  INT_PTR dialogResult = 0;
  bool modal = false;
  std::string templateLabel;  // the template's name as the log shows it: 100, or "Name"
};

// Window records by handle. Handles are never reused, so a stale handle is
// recognised as such.
Window* Find(HWND hwnd);
std::vector<HWND> AllWindows();        // in creation order
std::vector<HWND> Children(HWND hwnd); // in creation order
HWND MainWindow();                     // the first top-level window the program created, while it exists

// The non-client insets of a window of this style: left, top, right, bottom.
RECT FrameInsets(DWORD style, bool hasMenu);
// Client size in pixels (0 x 0 while minimised).
void ClientSize(const Window& w, int* width, int* height);
// Screen position of a window's client origin.
POINT ClientOrigin(HWND hwnd);

// Changes a window's outer rectangle; tells GDI, the log and the host; sends
// WM_SIZE when the client size changed.
void MoveWindowTo(HWND hwnd, const RECT& rect);
void SetMinimized(HWND hwnd, bool minimized);

// Menus
Menu* FindMenu(HMENU menu);
HMENU CreateMenuFromTemplate(const MenuItemTemplate* items);
MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr);
void DestroyMenuTree(HMENU menu);

// Resources registered by the program.
const void* FindResource(HINSTANCE instance, ResourceKind kind, LPCSTR name);

// Messages
void PostToQueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void RemoveMessagesFor(HWND hwnd);  // a destroyed window's queued messages and timers go
LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool InsidePaint();  // between BeginPaint and EndPaint
// Milliseconds until the next timer is due (0: one is due), kWaitForever when none is set.
DWORD TimeToNextTimer();

// File dialogs: results queued by a test or the script, taken before the host is asked.
void QueueFileResult(bool cancel, const std::vector<std::string>& hostPaths, int filterIndex);
// The program's spelling of a host path: "X:\..." inside a LANTERN_DRIVE_X
// folder, else "\..." from the root.
std::string ProgramPath(const std::string& hostPath);

// Runs messages until `done` (a modal dialog or box ends) or the quit
// message arrives (which is then posted again for the outer loop).
void RunModalLoop(HWND dialog, bool (*done)(HWND));

// Controls: default processing of control windows.
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void ClickButton(HWND button);  // as a user's click: checks automatic buttons, notifies the parent

// Message boxes
const char* ButtonName(int id);   // "ok", "cancel", ...
int DefaultButton(UINT type);     // the button a box of this type takes by default
bool BoxOffers(UINT type, int button);
void QueueAnswer(int button);

// Cursor state
HCURSOR CurrentCursor();

// Forget everything (ResetLayer).
void ResetWindows();
void ResetMessages();
void ResetMenus();
void ResetResources();
void ResetMessageBoxes();
void ResetCursor();
void ResetControls();
void ResetFileDialogs();
void ResetDrops();
void ResetHelp();
void ResetSysColors();

// Creates a window of a program class or a system class ("#32770" for a
// dialog, with its dialog procedure; "Button", "Edit", "Static", "ListBox").
HWND CreateWindowRecord(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menu, HINSTANCE instance, void* param,
                        DLGPROC dialogProc);

// Dialogs open now: the newest of all, and the newest modal one.
HWND TopmostDialog();
HWND ModalDialog();

// What a user does to a control arrives as a posted message of the layer's
// own, so that it runs when the program takes its messages.
constexpr UINT kUserClick = 0xCF00;       // a click on a button
constexpr UINT kUserType = 0xCF01;        // lParam: a key into the typed texts
constexpr UINT kUserSelect = 0xCF02;      // wParam: the line; lParam: nonzero for a double click
LPARAM KeepTypedText(const std::string& text);
std::string TakeTypedText(LPARAM key);

// Pixels of `du` dialog units (the system font: 2 pixels a unit each way).
int DialogUnitsX(int du);
int DialogUnitsY(int du);

}  // namespace win::user
