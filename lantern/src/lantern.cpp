// lantern: the main window "LanternClass" with its messages and commands, the
// menu states, and the start-up after the command line: the window class and
// the window, the object runtime with the program's classes, the message loop
// and the shutdown.
#include "lantern/src/lantern.h"

#include <cstdint>

#include "corvokit/corvokit.h"
#include "cvroot/cvroot.h"
#include "lantern/src/backpict.h"
#include "lantern/src/cmdline.h"
#include "lantern/src/dialogs.h"
#include "lantern/src/display.h"
#include "lantern/src/drawpict.h"
#include "lantern/src/filedlgs.h"
#include "lantern/src/filelist.h"
#include "lantern/src/resource.h"
#include "lantern/src/shrender.h"
#include "lantern/src/slideshow.h"
#include "renio/winsurf.h"
#include "resio/pictops.h"
#include "renout/ro_wind.h"
#include "renout/ro_wnd24.h"
#include "support/support.h"

using namespace win;

static const char SOURCE_PATH[] = "\\v3\\lantern\\src\\lantern";
static const char CLASS_NAME[] = "LanternClass";
static const char CAPTION[] = "Lantern";

const char HELP_FILE[] = "lantern.hlp";

HINSTANCE programInstance = nullptr;
HWND mainWindow = nullptr;

// The object runtime's client record, allocated by the window's creation
// together with the WindowSurface it points to.
static CvClient* clientRecord = nullptr;

// --- Menus --------------------------------------------------------------------------------------

void UpdateMenus(HWND window) {
  if (window == nullptr) return;
  HMENU menu = GetMenu(window);
  if (menu == nullptr) return;
  enum { Empty, Ready, Running } state = showRunning ? Running : (CvIsListEmpty(&fileList) ? Empty : Ready);
  auto set = [menu](UINT item, UINT by, bool on) { EnableMenuItem(menu, item, by | (on ? MF_ENABLED : MF_GRAYED)); };
  set(IDM_ADD, MF_BYCOMMAND, state != Running);
  set(IDM_LIST, MF_BYCOMMAND, state == Ready);
  set(IDM_CLEAR, MF_BYCOMMAND, state == Ready);
  set(IDM_SAVE, MF_BYCOMMAND, state == Ready);
  set(IDM_RUN, MF_BYCOMMAND, state == Ready);
  set(IDM_STOP, MF_BYCOMMAND, state == Running);
  set(IDM_CONTINUE, MF_BYCOMMAND, false);
  set(MENU_FILE, MF_BYPOSITION, state != Running);
  set(MENU_OPTIONS, MF_BYPOSITION, state != Running);
  set(MENU_HELP, MF_BYPOSITION, state != Running);
  DrawMenuBar(window);
}

// --- Messages that wait for the drawing -----------------------------------------------------------
//
// The render driver lets the window's messages through between the rows of
// a drawing. A message that would load another picture, empty the list or
// close the window must not free what the drawing reads: it stops the drawing
// (as the space key does) and waits here until DrawPicture has returned.
// Timer ticks, dropped files and further drawing requests wait too, without
// stopping the drawing, so that everything keeps its order. The waiting
// messages are posted again, in the order they came, once the drawing is over.

namespace {

constexpr int kWaitingSlots = 32;

struct WaitingMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

WaitingMessage waiting[kWaitingSlots];
int waitingCount = 0;

bool IsWaiting(UINT message) {
  for (int i = 0; i < waitingCount; i++)
    if (waiting[i].message == message) return true;
  return false;
}

// Keeps the message for after the drawing. A tick, a close or a drawing
// request already waiting is not kept twice.
void KeepForLater(UINT message, WPARAM wParam, LPARAM lParam) {
  bool once = message == WM_TIMER || message == WM_CLOSE || message == WM_DRAWPICTURE;
  if (once && IsWaiting(message)) return;
  if (waitingCount == kWaitingSlots) {
    // No room: a drop must still give back its file names.
    if (message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(wParam));
    return;
  }
  waiting[waitingCount++] = WaitingMessage{message, wParam, lParam};
}

void PostWaitingMessages(HWND window) {
  for (int i = 0; i < waitingCount; i++) PostMessageA(window, waiting[i].message, waiting[i].wParam, waiting[i].lParam);
  waitingCount = 0;
}

// True when the message has to wait for the drawing in progress; `stop`
// asks the drawing to end after its current row.
bool WaitForDrawing(UINT message, WPARAM wParam, LPARAM lParam, bool stop) {
  if (!IsDrawing()) return false;
  if (stop) RequestRenderStop();
  KeepForLater(message, wParam, lParam);
  return true;
}

// Commands that load a picture, empty the list or end the show's wait.
bool CommandWaitsForDrawing(UINT id) {
  return id == IDM_OPEN || id == IDM_CLEAR || id == IDM_RUN || id == IDM_CONTINUE;
}

}  // namespace

// --- Message handling ---------------------------------------------------------------------------

namespace {

HINSTANCE Instance() {
  if (programInstance == nullptr) programInstance = GetModuleHandleA(nullptr);
  return programInstance;
}

bool ListEmpty() { return CvIsListEmpty(&fileList) != 0; }

LRESULT OnCreate(HWND window) {
  mainWindow = window;
  displayContext = DisplayContext{};
  clientRecord = static_cast<CvClient*>(CvAlloc(SOURCE_PATH, __LINE__, sizeof(CvClient), 1));
  if (clientRecord == nullptr) return 1;
  auto* surface = static_cast<WindowSurface*>(CvAlloc(SOURCE_PATH, __LINE__, sizeof(WindowSurface), 1));
  if (surface == nullptr) {
    CvFree(SOURCE_PATH, __LINE__, clientRecord, sizeof(CvClient));
    clientRecord = nullptr;
    return 1;
  }
  clientRecord->windowSurface = surface;
  windowSurface = surface;

  displayContext.settings = &displaySettings;
  displayContext.window = window;
  InitRenderTemplate(&displaySettings.renderTemplate);
  paletteDisplay = 0;
  InitPaletteDisplay(window);
  CreateWindowSurface(window);
  UpdateMenus(window);
  if (!ListEmpty()) PostMessageA(window, WM_COMMAND, IDM_RUN, 0);
  return 1;
}

void OnDestroy(HWND window) {
  WinHelpA(window, HELP_FILE, HELP_QUIT, 0);
  CloseInformationWindow();
  if (currentDib != nullptr) {
    FreeDib(currentDib);
    currentDib = nullptr;
  }
  ReleaseWindowSurface(window);
  DestroyOffscreen(&displayContext);
  displaySettings.clientWidth = 0;
  displaySettings.clientHeight = 0;
  waitingCount = 0;
  if (mainWindow == window) mainWindow = nullptr;
  PostQuitMessage(0);
}

void OnSize(HWND window) {
  // A creation that could not allocate its records left no drawing state.
  if (displayContext.settings == nullptr) return;
  RECT client = {0, 0, 0, 0};
  GetClientRect(window, &client);
  if (client.right == displaySettings.clientWidth && client.bottom == displaySettings.clientHeight) return;
  displaySettings.clientWidth = int16_t(client.right);
  displaySettings.renderTemplate.outputWidth = int16_t(client.right);
  displaySettings.clientHeight = int16_t(client.bottom);
  displaySettings.renderTemplate.outputHeight = int16_t(client.bottom);
  if (displayContext.offscreenDC != nullptr) DestroyOffscreen(&displayContext);
  CreateOffscreen(&displayContext);
}

void OnPaint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // A drawing in progress keeps its own context once the paint is done.
  HDC drawing = displayContext.windowDC;
  displayContext.windowDC = dc;
  if (!IsIconic(window)) ShowOffscreen(&displayContext);
  displayContext.windowDC = drawing;
  EndPaint(window, &ps);
}

// Selects the window palette as a foreground palette, realizes it and shows
// the off-screen copy again when that changed any colour.
LRESULT RealizeWindowPalette(HWND window) {
  HPALETTE palette = WindowPalette();
  if (palette == nullptr) return 0;
  HDC dc = GetDC(window);
  if (dc == nullptr) return 0;
  HPALETTE kept = SelectPalette(dc, palette, FALSE);
  UINT realized = RealizePalette(dc);
  if (kept != nullptr) SelectPalette(dc, kept, FALSE);
  if (realized != 0 && !IsIconic(window)) {
    HDC drawing = displayContext.windowDC;
    displayContext.windowDC = dc;
    ShowOffscreen(&displayContext);
    displayContext.windowDC = drawing;
  }
  ReleaseDC(window, dc);
  return LRESULT(realized);
}

void OnDropFiles(HWND window, HDROP drop) {
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; i++) {
    char name[260] = "";
    DragQueryFileA(drop, i, name, sizeof name);
    if (!AddPath(window, name)) break;
  }
  DragFinish(drop);
  UpdateMenus(window);
}

void OnDrawPicture(HWND window) {
  if (IsIconic(window)) return;
  DrawPicture(&displayContext);
  if (showRunning && currentEntry != nullptr) {
    // The delay as the platform's unsigned count of milliseconds.
    SetTimer(window, SHOW_TIMER, UINT(uint32_t(delaySeconds) * 1000u), nullptr);
  }
}

void ContinueShow(HWND window) {
  showRunning = 1;
  UpdateMenus(window);
  StepShow(window);
}

void ToggleInformation(HWND window) {
  HMENU menu = GetMenu(window);
  if (infoWindow != nullptr) {
    CloseInformationWindow();
    CheckMenuItem(menu, IDM_INFORMATION, MF_BYCOMMAND | MF_UNCHECKED);
  } else if (OpenInformationWindow(Instance(), window)) {
    CheckMenuItem(menu, IDM_INFORMATION, MF_BYCOMMAND | MF_CHECKED);
  }
  DrawMenuBar(window);
}

void OnCommand(HWND window, UINT id) {
  switch (id) {
    case IDM_OPEN:
      OpenPictureDialog(window);
      break;
    case IDM_EXIT:
      if (showRunning) {
        showRunning = 0;
        KillTimer(window, SHOW_TIMER);
      }
      PostMessageA(window, WM_CLOSE, 0, 0);
      break;
    case IDM_ADD:
      if (AddFilesDialog(window) == 1) UpdateMenus(window);
      break;
    case IDM_LIST:
      RunModalDialog(Instance(), DLG_FILELIST, window);
      break;
    case IDM_CLEAR:
      if (ClearFileList(window) == 1) {
        showRunning = 0;
        UpdateMenus(window);
      }
      break;
    case IDM_SAVE:
      SaveFileList(window);
      break;
    case IDM_RUN:
      if (ListEmpty()) break;
      passCount = 0;
      currentEntry = reinterpret_cast<FileEntry*>(fileList.head);
      ContinueShow(window);
      break;
    case IDM_STOP:
      KillTimer(window, SHOW_TIMER);
      showRunning = 0;
      UpdateMenus(window);
      EnableMenuItem(GetMenu(window), IDM_CONTINUE, MF_BYCOMMAND | MF_ENABLED);
      DrawMenuBar(window);
      break;
    case IDM_CONTINUE:
      ContinueShow(window);
      break;
    case IDM_DISPLAY:
      RunModalDialog(Instance(), DLG_DISPLAYOPTIONS, window);
      break;
    case IDM_WINDOW:
      RunModalDialog(Instance(), DLG_WINDOWOPTIONS, window);
      break;
    case IDM_INFORMATION:
      ToggleInformation(window);
      break;
    case IDM_HELPINDEX:
      WinHelpA(window, HELP_FILE, HELP_INDEX, 0);
      break;
    case IDM_ABOUT:
      RunModalDialog(Instance(), DLG_ABOUT, window);
      break;
    default:
      break;
  }
}

}  // namespace

LRESULT LanternWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window);
    case WM_DESTROY:
      OnDestroy(window);
      return 0;
    case WM_CLOSE:
      if (WaitForDrawing(message, wParam, lParam, true)) return 0;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_SIZE:
      OnSize(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_CHAR:
      if (wParam == ' ') RequestRenderStop();
      return 0;
    case WM_COMMAND: {
      UINT id = LOWORD(wParam);
      if (CommandWaitsForDrawing(id) && WaitForDrawing(message, wParam, lParam, true)) return 0;
      OnCommand(window, id);
      return 0;
    }
    case WM_TIMER:
      if (WaitForDrawing(message, wParam, lParam, false)) return 0;
      KillTimer(window, SHOW_TIMER);
      if (showRunning) StepShow(window);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HBRUSH brush = Ctl3dCtlColorEx(message, wParam, lParam);
      if (brush != nullptr) return reinterpret_cast<LRESULT>(brush);
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
      stepDirection = -1;
      return 0;
    case WM_RBUTTONDOWN:
      stepDirection = +1;
      return 0;
    case WM_DROPFILES:
      if (WaitForDrawing(message, wParam, lParam, false)) return 0;
      OnDropFiles(window, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_QUERYNEWPALETTE:
      return RealizeWindowPalette(window);
    case WM_PALETTECHANGED:
      if (reinterpret_cast<HWND>(wParam) == window) return 0;
      return RealizeWindowPalette(window);
    case WM_DRAWPICTURE:
      if (WaitForDrawing(message, wParam, lParam, false)) return 0;
      OnDrawPicture(window);
      PostWaitingMessages(window);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// --- Start-up and shutdown ----------------------------------------------------------------------

int RegisterMainClass() {
  HINSTANCE instance = Instance();
  for (;;) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = LanternWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, ICON_NAME);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszMenuName = MENU_NAME;
    wc.lpszClassName = CLASS_NAME;
    if (RegisterClassA(&wc) != 0) return 1;
    if (MessageBoxA(nullptr, "RegisterClass failed", CAPTION, MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY) return 0;
  }
}

int RegisterClient() {
  if (RegisterRootClass(clientRecord)) return 1;
  SetErrorLocation(SOURCE_PATH, 1426);
  ReportError("ERR_CVEXTCLINI");
  return 0;
}

namespace {

HWND CreateMainWindow() {
  int width = GetSystemMetrics(SM_CXSCREEN) / 2;
  int height = GetSystemMetrics(SM_CYSCREEN) / 2;
  for (;;) {
    HWND window = CreateWindowExA(WS_EX_ACCEPTFILES, CLASS_NAME, CAPTION, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, width, height, nullptr, nullptr, Instance(), nullptr);
    if (window != nullptr) return window;
    if (MessageBoxA(nullptr, "Window creation failed", CAPTION, MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY)
      return nullptr;
  }
}

// Starts the object runtime and makes the program's classes, in this order:
// Root, RenOut, ColorToWnd, ColToWnd24. The first step that fails ends it.
bool StartObjectRuntime() {
  if (!CvInit(clientRecord)) return false;
  if (!RegisterClient()) return false;
  if (!RegisterRenOutClass()) return false;
  if (!RegisterColorToWndClass()) return false;
  return RegisterColToWnd24Class() != 0;
}

// Gives back the client record and the window surface.
void FreeClientRecord() {
  if (clientRecord == nullptr) return;
  if (clientRecord->windowSurface != nullptr) CvFree(SOURCE_PATH, __LINE__, clientRecord->windowSurface, sizeof(WindowSurface));
  if (windowSurface == clientRecord->windowSurface) windowSurface = nullptr;
  CvFree(SOURCE_PATH, __LINE__, clientRecord, sizeof(CvClient));
  clientRecord = nullptr;
}

// Ends a start-up that cannot go on: the window and whatever was made for it.
HWND EndStartup(HWND window) {
  if (window != nullptr && IsWindow(window)) DestroyWindow(window);
  ReleaseProgram();
  return nullptr;
}

}  // namespace

void ReleaseProgram() {
  // The picture on show goes too, so that the program ends with nothing of
  // its own left allocated.
  if (currentPicture != nullptr) {
    FreePicture(currentPicture);
    currentPicture = nullptr;
  }
  CvClFree();
  FreeClientRecord();
}

HWND OpenMainWindow() {
  HINSTANCE instance = Instance();
  RegisterProgramResources(instance);
  if (!RegisterMainClass()) return nullptr;
  HWND window = CreateMainWindow();
  if (window == nullptr) return nullptr;
  if (clientRecord == nullptr) {
    // The creation could not allocate the records the object runtime needs.
    MessageBoxA(nullptr, "Out of memory", CAPTION, MB_OK | MB_ICONERROR);
    return EndStartup(window);
  }
  if (!StartObjectRuntime()) return EndStartup(window);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  return window;
}

int RunMainLoop() {
  MSG msg = {};
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    if (infoWindow != nullptr && IsDialogMessageA(infoWindow, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  ReleaseProgram();
  return int(msg.wParam);
}

int StartProgram() {
  if (OpenMainWindow() == nullptr) return 0;
  return RunMainLoop();
}
