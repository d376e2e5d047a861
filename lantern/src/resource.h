// resource: the program's resources: the menu "LanternMenu", the dialog
// templates 100 to 500, the icon "ICO_LANTERN" and the version text.
#pragma once

#include "platform/win.h"

// Command ids of the menu.
constexpr win::UINT IDM_OPEN = 1001;
constexpr win::UINT IDM_EXIT = 1009;
constexpr win::UINT IDM_ADD = 2001;
constexpr win::UINT IDM_LIST = 2002;
constexpr win::UINT IDM_CLEAR = 2003;
constexpr win::UINT IDM_SAVE = 2004;
constexpr win::UINT IDM_RUN = 2005;
constexpr win::UINT IDM_STOP = 2006;
constexpr win::UINT IDM_CONTINUE = 2007;
constexpr win::UINT IDM_DISPLAY = 3001;
constexpr win::UINT IDM_WINDOW = 3002;
constexpr win::UINT IDM_INFORMATION = 3003;
constexpr win::UINT IDM_HELPINDEX = 9001;
constexpr win::UINT IDM_ABOUT = 9009;

// Positions of the menus in the menu bar.
constexpr int MENU_FILE = 0;
constexpr int MENU_LIST = 1;
constexpr int MENU_OPTIONS = 2;
constexpr int MENU_HELP = 3;

// Dialog templates.
constexpr win::WORD DLG_DISPLAYOPTIONS = 100;
constexpr win::WORD DLG_WINDOWOPTIONS = 200;
constexpr win::WORD DLG_FILELIST = 300;
constexpr win::WORD DLG_ABOUT = 400;
constexpr win::WORD DLG_INFORMATION = 500;

// Controls of Display Options.
constexpr int IDC_UNLIMITED = 101;
constexpr int IDC_SPECIFY = 102;
constexpr int IDC_REPEATS = 103;
constexpr int IDC_DELAY = 104;
// Controls of Window Options: IDC_ACTUALSIZE + n - 1 is the 1/n size.
constexpr int IDC_ACTUALSIZE = 201;
constexpr int IDC_HALFSIZE = 202;
constexpr int IDC_THIRDSIZE = 203;
constexpr int IDC_QUARTERSIZE = 204;
// Controls of File List.
constexpr int IDC_FILES = 301;
constexpr int IDC_DELETE = 302;
// Value fields of Image Information.
constexpr int IDC_INFOTYPE = 501;
constexpr int IDC_INFOSIZE = 502;
constexpr int IDC_INFODEPTH = 503;
constexpr int IDC_INFOPLANES = 504;
constexpr int IDC_INFOPALETTE = 505;

extern const char MENU_NAME[];   // "LanternMenu"
extern const char ICON_NAME[];   // "ICO_LANTERN"
extern const char VERSION_TEXT[];  // "Lantern Version 2.00"

// The icon: a small lantern, one 0xAARRGGBB value a pixel.
constexpr int ICON_SIZE = 32;
extern const win::IconTemplate lanternIcon;

// The menu and template tables, for the resource list and for tests.
extern const win::MenuItemTemplate lanternMenu[];
extern const win::DialogTemplate displayOptionsTemplate;
extern const win::DialogTemplate windowOptionsTemplate;
extern const win::DialogTemplate fileListTemplate;
extern const win::DialogTemplate aboutTemplate;
extern const win::DialogTemplate informationTemplate;

// Registers every resource above for the program's instance.
void RegisterProgramResources(win::HINSTANCE instance);
