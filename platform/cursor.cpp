// USER: cursors and icons. The platform's cursors are fixed handles; a
// program icon is its registered resource.
#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/userimpl.h"

namespace win {
namespace user {
namespace {

// System cursor and icon handles: distinct values that are never memory.
HCURSOR SystemCursor(WORD id) { return reinterpret_cast<HCURSOR>(uintptr_t(0x10000) + id); }

HCURSOR g_cursor = nullptr;
bool g_cursorSet = false;

enum class Shape { Arrow, Wait, Other };
Shape ShapeOf(HCURSOR c) {
  if (c == SystemCursor(32512)) return Shape::Arrow;
  if (c == SystemCursor(32514)) return Shape::Wait;
  return Shape::Other;
}

}  // namespace

HCURSOR CurrentCursor() {
  if (!g_cursorSet) {
    g_cursor = SystemCursor(32512);
    g_cursorSet = true;
  }
  return g_cursor;
}

void ResetCursor() { g_cursorSet = false; }

}  // namespace user

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance != nullptr || !IS_INTRESOURCE(name)) return nullptr;  // the program has no cursors of its own
  WORD id = WORD(reinterpret_cast<uintptr_t>(name));
  if (id < 32512 || id > 32651) return nullptr;
  return user::SystemCursor(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = user::CurrentCursor();
  user::g_cursor = cursor;
  user::Shape from = user::ShapeOf(old), to = user::ShapeOf(cursor);
  if (from != to && from != user::Shape::Other && to != user::Shape::Other) {
    bool wait = to == user::Shape::Wait;
    hostlog::Line(wait ? "cursor wait" : "cursor arrow");
    host::CurrentHost().CursorChanged(wait);
  }
  return old;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (instance == nullptr) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    return reinterpret_cast<HICON>(uintptr_t(0x20000) + reinterpret_cast<uintptr_t>(name));
  }
  const void* icon = user::FindResource(instance, ResourceKind::Icon, name);
  return icon ? reinterpret_cast<HICON>(const_cast<void*>(icon)) : nullptr;
}

}  // namespace win
