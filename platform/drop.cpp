// Shell drag and drop: files dropped on a window that accepts them arrive
// as WM_DROPFILES with a drop handle that names them.
#include <cstring>
#include <map>

#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/shell.h"
#include "platform/userimpl.h"

namespace win {
namespace user {
namespace {

std::map<HDROP, std::vector<std::string>> g_drops;
uintptr_t g_nextDrop = 0x5000;

}  // namespace

void ResetDrops() { g_drops.clear(); }

}  // namespace user

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (user::Window* w = user::Find(hwnd)) w->acceptFiles = accept != FALSE;
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR out, UINT size) {
  auto it = user::g_drops.find(drop);
  if (it == user::g_drops.end()) return 0;
  const auto& names = it->second;
  if (index == 0xFFFFFFFF) return UINT(names.size());
  if (index >= names.size()) return 0;
  const std::string& name = names[index];
  if (out == nullptr) return UINT(name.size());  // the length it needs, less the NUL
  if (size == 0) return 0;
  size_t n = std::min<size_t>(name.size(), size - 1);
  std::memcpy(out, name.data(), n);
  out[n] = '\0';
  return UINT(n);
}

void DragFinish(HDROP drop) { user::g_drops.erase(drop); }

namespace host {

bool DropFiles(HWND hwnd, const std::vector<std::string>& hostPaths, POINT /*at*/) {
  user::Window* w = user::Find(hwnd);
  if (w == nullptr || !w->acceptFiles || !w->enabled || hostPaths.empty()) return false;
  HDROP drop = reinterpret_cast<HDROP>(user::g_nextDrop);
  user::g_nextDrop += 0x10;
  std::vector<std::string> names;
  std::string line = "drop";
  for (const auto& p : hostPaths) {
    names.push_back(user::ProgramPath(p));
    line.push_back(' ');
    line += hostlog::Quote(names.back());
  }
  user::g_drops[drop] = names;
  hostlog::Line(line);
  PostMessageA(hwnd, WM_DROPFILES, WPARAM(reinterpret_cast<uintptr_t>(drop)), 0);
  return true;
}

}  // namespace host
}  // namespace win
