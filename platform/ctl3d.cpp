// The 3D dialog-controls kit. Dialogs get one consistent look from the host,
// so registering and subclassing only succeed, and the kit offers no brush
// of its own (the caller goes on with default processing).
#include "platform/shell.h"

namespace win {

BOOL Ctl3dRegister(HINSTANCE) { return TRUE; }
BOOL Ctl3dAutoSubclass(HINSTANCE) { return TRUE; }
HBRUSH Ctl3dCtlColorEx(UINT, WPARAM, LPARAM) { return nullptr; }
BOOL Ctl3dUnregister(HINSTANCE) { return TRUE; }

}  // namespace win
