// Test hooks of the headless host.
#include "platform/testing.h"

#include "platform/faults.h"
#include "platform/headless.h"
#include "platform/hostlog.h"
#include "platform/internal.h"
#include "platform/userimpl.h"

namespace win::testing {

void ResetLayer() {
  user::ResetWindows();
  user::ResetMessages();
  user::ResetMenus();
  user::ResetControls();
  user::ResetFileDialogs();
  user::ResetDrops();
  user::ResetHelp();
  user::ResetResources();
  user::ResetMessageBoxes();
  user::ResetCursor();
  user::ResetSysColors();
  internal::ResetDisplay();  // after the windows: every framebuffer is gone by now
  headless::Reset();
  faults::ClearAll();
}

DWORD VirtualTime() { return headless::Now(); }

void AdvanceVirtualTime(DWORD ms) { headless::Advance(ms); }

}  // namespace win::testing

namespace win::testing {
void CaptureLog(std::string* sink) { hostlog::RedirectTo(sink); }
void PlayScript(const std::string& text) { host::LoadScriptText(text); }
}  // namespace win::testing
