// Stand-ins for the GDI calls that windows make, used only
// until those parts of the layer are linked; the real definitions win.
#include "platform/gdi.h"
#include "platform/internal.h"

namespace win {
__attribute__((weak)) HDC GetDC(HWND) { return nullptr; }
__attribute__((weak)) int ReleaseDC(HWND, HDC) { return 1; }
__attribute__((weak)) int FillRect(HDC, const RECT*, HBRUSH) { return 1; }
__attribute__((weak)) HGDIOBJ GetStockObject(int) { return nullptr; }
namespace internal {
__attribute__((weak)) void OnWindowCreated(HWND, int, int) {}
__attribute__((weak)) void OnWindowResized(HWND, int, int) {}
__attribute__((weak)) void OnWindowDestroyed(HWND) {}
}  // namespace internal
}  // namespace win
