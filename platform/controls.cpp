// USER: the dialog controls: buttons (push, default push, radio, check, group
// box), edit fields, static text and list boxes.
#include "platform/host.h"
#include "platform/userimpl.h"

namespace win {
namespace user {

LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace user
}  // namespace win
