// USER: the program's resources and menus made from resource tables.
#include <cstring>
#include <strings.h>

#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/userimpl.h"

namespace win {
namespace user {
namespace {

// Keeps a registry of the program's resources and builds menus from the templates in it.
// RegisterResources fills the registry, FindResource searches it, and LoadMenuA turns a template
// into a tree of menus held in a table by handle, where a popup item stores the handle of its
// submenu. Item queries and changes go through FindMenuItem. The host side reads the same tree to
// describe a window's menu bar and to turn a chosen item into a posted WM_COMMAND.
struct Resource {
  HINSTANCE instance;
  ResourceKind kind;
  bool isInt;
  WORD id;
  std::string name;
  const void* data;
};

std::vector<Resource> g_resources;
std::map<HMENU, Menu> g_menus;
// Handles are counted numbers, not addresses, and the count goes on after ResetMenus, so an old
// handle finds no menu instead of a newer one.
uintptr_t g_nextMenu = 0x3000;

HINSTANCE ProgramInstance() { return reinterpret_cast<HINSTANCE>(uintptr_t(0x400000)); }

// Null stands for the program itself, so a resource registered with null is also found through the
// handle from GetModuleHandleA(nullptr), and the other way round.
bool SameInstance(HINSTANCE a, HINSTANCE b) {
  if (a == nullptr) a = ProgramInstance();
  if (b == nullptr) b = ProgramInstance();
  return a == b;
}

HMENU NewMenu() {
  HMENU h = reinterpret_cast<HMENU>(g_nextMenu);
  g_nextMenu += 0x10;
  g_menus[h].handle = h;
  return h;
}

// Builds one level of a menu from `items` starting at `*index`; a popup
// takes the items after it, up to the one marked MF_END.
HMENU BuildLevel(const MenuItemTemplate* items, size_t* index, int depth) {
  HMENU h = NewMenu();
  for (;;) {
    // `index` is shared by the levels, so a parent goes on right after its popup's last item: in
    // File (popup), Open, Exit (end), Help (end), the inner call takes items 1 and 2 and the outer
    // one resumes at 3. Each level needs an item marked MF_END, since nothing else stops the loop.
    const MenuItemTemplate& t = items[(*index)++];
    MenuItem item;
    item.id = t.id;
    item.state = t.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
    item.text = t.text ? t.text : "";
    if ((t.flags & MF_POPUP) && depth < 8) item.popup = BuildLevel(items, index, depth + 1);
    g_menus[h].items.push_back(item);
    if (t.flags & MF_END) break;
  }
  return h;
}

bool Greyed(UINT state) { return (state & (MF_GRAYED | MF_DISABLED)) != 0; }

// Looks for command `id` in `menu` and its popups; `*greyed` tells whether
// the item or a popup on the way to it is grey.
MenuItem* FindCommand(HMENU menu, UINT id, HMENU* owner, bool* greyed) {
  Menu* m = FindMenu(menu);
  if (m == nullptr) return nullptr;
  for (auto& item : m->items) {
    if (item.popup != nullptr) {
      bool inner = false;
      if (MenuItem* found = FindCommand(item.popup, id, owner, &inner)) {
        // Greyness adds up on the way out, so an enabled command under a grey popup counts as
        // grey.
        if (greyed) *greyed = inner || Greyed(item.state);
        return found;
      }
    } else if (!(item.state & MF_SEPARATOR) && item.id == id) {
      if (owner) *owner = menu;
      if (greyed) *greyed = Greyed(item.state);
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

const void* FindResource(HINSTANCE instance, ResourceKind kind, LPCSTR name) {
  if (name == nullptr) return nullptr;
  bool isInt = IS_INTRESOURCE(name);
  // Newest first, so a later registration hides an earlier one of the same kind, instance and
  // name. A numeric id never matches a string name.
  for (auto it = g_resources.rbegin(); it != g_resources.rend(); ++it) {
    if (it->kind != kind || !SameInstance(it->instance, instance) || it->isInt != isInt) continue;
    if (isInt ? it->id == WORD(reinterpret_cast<uintptr_t>(name)) : strcasecmp(it->name.c_str(), name) == 0)
      return it->data;
  }
  return nullptr;
}

Menu* FindMenu(HMENU menu) {
  auto it = g_menus.find(menu);
  return it == g_menus.end() ? nullptr : &it->second;
}

HMENU CreateMenuFromTemplate(const MenuItemTemplate* items) {
  if (items == nullptr) return nullptr;
  size_t index = 0;
  return BuildLevel(items, &index, 0);
}

// A position counts only in `menu` itself, while a command id is looked for in its popups too. The
// result points into the menu's item list, so it must not be used after the menu is destroyed.
MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags, HMENU* owner) {
  if (flags & MF_BYPOSITION) {
    Menu* m = FindMenu(menu);
    if (m == nullptr || item >= m->items.size()) return nullptr;
    if (owner) *owner = menu;
    return &m->items[item];
  }
  return FindCommand(menu, item, owner, nullptr);
}

void DestroyMenuTree(HMENU menu) {
  Menu* m = FindMenu(menu);
  if (m == nullptr) return;
  // The popup handles are copied out first, because erasing the menu frees the items that hold
  // them.
  std::vector<HMENU> popups;
  for (auto& i : m->items)
    if (i.popup) popups.push_back(i.popup);
  g_menus.erase(menu);
  for (HMENU p : popups) DestroyMenuTree(p);
}

void ResetMenus() {
  g_menus.clear();
}

void ResetResources() { g_resources.clear(); }

}  // namespace user

using namespace user;

void RegisterResources(HINSTANCE instance, const ResourceEntry* entries, int count) {
  if (entries == nullptr) return;
  for (int i = 0; i < count; ++i) {
    // `data` stays the caller's pointer, so the resource tables must outlive their registration.
    Resource r{instance, entries[i].kind, IS_INTRESOURCE(entries[i].name), 0, "", entries[i].data};
    if (entries[i].name == nullptr) continue;
    if (r.isInt)
      r.id = WORD(reinterpret_cast<uintptr_t>(entries[i].name));
    else
      r.name = entries[i].name;
    g_resources.push_back(r);
  }
}

HINSTANCE GetModuleHandleA(LPCSTR name) { return name == nullptr ? ProgramInstance() : nullptr; }

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  auto items = static_cast<const MenuItemTemplate*>(FindResource(instance, ResourceKind::Menu, name));
  return CreateMenuFromTemplate(items);
}

HMENU GetMenu(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->menu : nullptr;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (position < 0) return nullptr;
  MenuItem* item = FindMenuItem(menu, UINT(position), MF_BYPOSITION);
  return item ? item->popup : nullptr;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = FindMenu(menu);
  return m ? int(m->items.size()) : -1;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* i = FindMenuItem(menu, item, flags);
  if (i == nullptr) return 0xFFFFFFFF;
  if (i->popup != nullptr) {
    // A popup: its item count in the high byte, as the platform gives it.
    return (i->state | MF_POPUP) | (UINT(GetMenuItemCount(i->popup)) << 8);
  }
  return i->state;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* i = FindMenuItem(menu, item, flags);
  if (i == nullptr) return 0xFFFFFFFF;
  UINT previous = i->state & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced, so flags with neither make the item available again. The host is not
  // told here; DrawMenuBar does that.
  i->state = (i->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* i = FindMenuItem(menu, item, flags);
  if (i == nullptr) return 0xFFFFFFFF;
  DWORD previous = i->state & MF_CHECKED;
  i->state = (i->state & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

BOOL DrawMenuBar(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->menu == nullptr) return FALSE;
  host::CurrentHost().MenuChanged(hwnd);
  return TRUE;
}

namespace host {

MenuChoice ChooseMenuCommand(HWND hwnd, UINT id) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->menu == nullptr) return MenuChoice::NoSuchItem;
  bool greyed = false;
  if (FindCommand(w->menu, id, nullptr, &greyed) == nullptr) return MenuChoice::NoSuchItem;
  if (greyed || !w->enabled) {
    hostlog::Line("menu " + std::to_string(id) + " grey");
    return MenuChoice::Grey;
  }
  // Posted, not sent, so the command is handled when the program's loop dispatches it, not inside
  // this call.
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
  return MenuChoice::Posted;
}

static MenuInfo Describe(const MenuItem& item) {
  MenuInfo info;
  info.text = item.text;
  info.id = item.id;
  info.separator = (item.state & MF_SEPARATOR) != 0;
  info.grey = Greyed(item.state);
  info.checked = (item.state & MF_CHECKED) != 0;
  // For an item without a popup the lookup finds nothing and the list stays empty. Unlike in
  // FindCommand, `grey` tells only the item's own state, not that of the popups above it.
  if (Menu* sub = FindMenu(item.popup))
    for (const auto& i : sub->items) info.items.push_back(Describe(i));
  return info;
}

std::vector<MenuInfo> DescribeMenuBar(HWND hwnd) {
  std::vector<MenuInfo> out;
  Window* w = Find(hwnd);
  if (w == nullptr) return out;
  if (Menu* m = FindMenu(w->menu))
    for (const auto& i : m->items) out.push_back(Describe(i));
  return out;
}

}  // namespace host

}  // namespace win
