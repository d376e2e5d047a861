// The help viewer: WinHelp opens the help file found beside the program at
// its index, or closes the viewer.
#include <climits>
#include <unistd.h>

#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/userimpl.h"

namespace win {
namespace user {
namespace {

bool g_helpOpen = false;

// The folder of the running program.
std::string ProgramFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, size_t(n));
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

void ResetHelp() { g_helpOpen = false; }

}  // namespace user

BOOL WinHelpA(HWND hwnd, LPCSTR helpFile, UINT command, UINT_PTR data) {
  if (helpFile == nullptr) return FALSE;
  std::string name = helpFile;
  std::string hostPath = name.find_first_of("/\\") == std::string::npos ? user::ProgramFolder() + "/" + name
                                                                        : HostPath(helpFile);
  std::string what;
  switch (command) {
    case HELP_QUIT:
      // Closing a viewer that is not open shows nothing.
      if (!user::g_helpOpen) return TRUE;
      user::g_helpOpen = false;
      what = "quit";
      break;
    case HELP_INDEX:
      user::g_helpOpen = true;
      what = "index";
      break;
    case HELP_CONTEXT:
      user::g_helpOpen = true;
      what = "context " + std::to_string(data);
      break;
    default:
      return FALSE;
  }
  hostlog::Line("help " + hostlog::Quote(name) + " " + what);
  host::CurrentHost().ShowHelp(hwnd, hostPath, command);
  return TRUE;
}

}  // namespace win
