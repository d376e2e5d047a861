// The headless host's script: one user action a line, each carried out when
// the program is idle.
#include "platform/headless.h"
#include "platform/hostlog.h"
#include "platform/userimpl.h"

namespace win::headless {

bool ScriptLoaded() { return false; }
bool ScriptStep(DWORD) { return false; }
void ScriptPixels(HWND, const RECT&) {}
void ScriptPoll() {}
void ScriptReset() {}
void ScriptLoad(const std::string&) {}
bool ScriptTakeFileResult(host::FileDialogResult*, bool*) { return false; }
void SnapshotIfChanged() {}

}  // namespace win::headless
