// Common dialogs (open and save), shell drag and drop, the help viewer and
// the 3D dialog-controls kit.
#pragma once

#include "platform/wintypes.h"

namespace win {

// --- Common dialogs -----------------------------------------------------------------------------------
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of NUL-ended texts (shown text, patterns), ended by an empty text
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based; in and out
  LPSTR lpstrFile;     // in: initial name (usually empty); out: the result
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
};

// The result in lpstrFile: one chosen file as its full path. A multiple
// selection (OFN_ALLOWMULTISELECT) with OFN_EXPLORER: the folder, then each
// name, each ended by a NUL, and one more NUL at the end; without OFN_EXPLORER
// the classic form "folder name name ...". FALSE when the user cancelled, or
// when the result does not fit nMaxFile.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);

// --- Drag and drop ---------------------------------------------------------------------------------------
void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of files; otherwise copies name `index` (at most
// size - 1 characters) and returns its length.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR out, UINT size);
void DragFinish(HDROP drop);

// --- Help -------------------------------------------------------------------------------------------------
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
// Opens the help file (found beside the program) in the help viewer, or
// closes the viewer (HELP_QUIT).
BOOL WinHelpA(HWND hwnd, LPCSTR helpFile, UINT command, UINT_PTR data);

// --- The 3D dialog-controls kit ---------------------------------------------------------------------------
// Our dialogs get one consistent look from the host; these calls keep the
// program's start and end as they are and do little.
BOOL Ctl3dRegister(HINSTANCE instance);
BOOL Ctl3dAutoSubclass(HINSTANCE instance);
HBRUSH Ctl3dCtlColorEx(UINT message, WPARAM wParam, LPARAM lParam);  // null: use default processing
BOOL Ctl3dUnregister(HINSTANCE instance);

}  // namespace win
