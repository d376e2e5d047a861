// Basic types, handles and helpers of the platform layer (a subset of Win32,
// with the platform's names and numbers). Handles are distinct opaque types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win {

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using SHORT = int16_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using SIZE_T = size_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LPCSTR = const char*;
using LPSTR = char*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

#define LANTERN_DECLARE_HANDLE(name) \
  struct name##__;                   \
  using name = name##__*
LANTERN_DECLARE_HANDLE(HWND);
LANTERN_DECLARE_HANDLE(HINSTANCE);
LANTERN_DECLARE_HANDLE(HMENU);
LANTERN_DECLARE_HANDLE(HICON);
LANTERN_DECLARE_HANDLE(HCURSOR);
LANTERN_DECLARE_HANDLE(HDC);
LANTERN_DECLARE_HANDLE(HGLOBAL);
LANTERN_DECLARE_HANDLE(HDROP);
LANTERN_DECLARE_HANDLE(HANDLE);
#undef LANTERN_DECLARE_HANDLE

// GDI objects. The kinds are distinct types that convert to HGDIOBJ, so they
// pass to SelectObject and DeleteObject as they are; a result of SelectObject
// is turned back with static_cast<HBITMAP>(...) and the like.
struct HGDIOBJ__ {};
struct HBITMAP__ : HGDIOBJ__ {};
struct HBRUSH__ : HGDIOBJ__ {};
struct HPALETTE__ : HGDIOBJ__ {};
using HGDIOBJ = HGDIOBJ__*;
using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HPALETTE = HPALETTE__*;

using HMODULE = HINSTANCE;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

struct RECT {
  LONG left, top, right, bottom;
};
struct POINT {
  LONG x, y;
};

constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(lo) | (WPARAM(hi) << 16); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(DWORD(lo) | (DWORD(hi) << 16)); }

// Integer resource names: MAKEINTRESOURCE(100) names dialog template 100.
inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(uintptr_t(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

}  // namespace win
