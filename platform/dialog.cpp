// USER: dialogs made from templates in dialog units, modal and modeless, and
// the dialog keyboard handling.
#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/userimpl.h"

namespace win {
namespace user {

LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  if (w->dialogProc != nullptr && w->dialogProc(hwnd, message, wParam, lParam)) return TRUE;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND TopmostDialog() { return nullptr; }

}  // namespace user

BOOL IsDialogMessageA(HWND, MSG*) { return FALSE; }

}  // namespace win
