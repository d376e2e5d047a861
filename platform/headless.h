// Inside the layer only: the headless host (no display, a virtual clock, a
// script of user actions).
#pragma once

#include <string>

#include "platform/host.h"

namespace win::headless {

host::Host& Instance();

// The virtual clock.
DWORD Now();
void Advance(DWORD ms);

// Back to the start: clock 0, no script, nothing pending.
void Reset();

}  // namespace win::headless
