// The platform layer: the part of Win32 that Lantern calls, with the
// platform's names, numbers and observable semantics. The program's sources
// include this header and open the namespace with `using namespace win;`.
#pragma once

#include "platform/wintypes.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/faults.h"
