// The entry point: the 3D dialog-controls kit, the program instance, the
// argument vector and ProgramMain. The host (Qt when it is built in, else
// the headless one) is picked by the platform layer.
#include <vector>

#include "lantern/src/cmdline.h"
#include "lantern/src/lantern.h"
#include "platform/host.h"
#include "platform/win.h"

#ifdef LANTERN_HAVE_QT
namespace win::qt {
void RegisterQtHost();
}
#endif

using namespace win;

namespace {

// The shell has already split the command line, so every argument reaches
// ProgramMain as it is (blanks in names included). Slot 0 is the suite's
// program name; the vector holds every argument there is.
int LanternEntry(int argc, char** argv) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  Ctl3dRegister(instance);
  Ctl3dAutoSubclass(instance);
  programInstance = instance;

  std::vector<const char*> arguments;
  arguments.reserve(argc > 0 ? size_t(argc) : 1);
  arguments.push_back("corvo.exe");
  for (int i = 1; i < argc; i++) arguments.push_back(argv[i]);
  int code = ProgramMain(int(arguments.size()), arguments.data());

  Ctl3dUnregister(instance);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef LANTERN_HAVE_QT
  win::qt::RegisterQtHost();
#endif
  return host::RunGuiProgram(argc, argv, LanternEntry);
}
