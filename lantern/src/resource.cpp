// resource: the program's resources as tables: the menu, the dialog
// templates, the icon and the version text.
#include "lantern/src/resource.h"

#include <array>
#include <cstdint>

using namespace win;

// Holds the menu, the dialogs and the icon as constant tables and hands them to the resource
// registry in one call. RegisterProgramResources pairs each table with the name or number the
// program later asks for, so it has to run before the window class loads its icon and before a
// dialog is opened; OpenMainWindow calls it first. The icon is drawn as rows of text, which
// constexpr functions turn into pixels during compilation. The templates point to their item
// tables and pixels instead of holding them, so those tables have static storage as well.
const char MENU_NAME[] = "LanternMenu";
const char ICON_NAME[] = "ICO_LANTERN";
const char VERSION_TEXT[] = "Lantern Version 2.00";

// --- The menu -----------------------------------------------------------------------------------

const MenuItemTemplate lanternMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_ENABLED, IDM_OPEN, "&Open..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, IDM_EXIT, "E&xit\tAlt+F4"},
    {MF_POPUP, 0, "&List"},
    {MF_ENABLED, IDM_ADD, "&Add..."},
    {MF_ENABLED, IDM_LIST, "&List..."},
    {MF_ENABLED, IDM_CLEAR, "&Clear"},
    {MF_ENABLED, IDM_SAVE, "&Save..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_ENABLED, IDM_RUN, "&Run"},
    {MF_ENABLED, IDM_STOP, "S&top"},
    {MF_END, IDM_CONTINUE, "C&ontinue"},
    {MF_POPUP, 0, "&Options"},
    {MF_ENABLED, IDM_DISPLAY, "&Display..."},
    {MF_ENABLED, IDM_WINDOW, "&Window..."},
    {MF_END, IDM_INFORMATION, "&Information"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_ENABLED, IDM_HELPINDEX, "&Index"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, IDM_ABOUT, "&About..."},
};

// --- Dialog templates ---------------------------------------------------------------------------

namespace {

constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kGroupBox = BS_GROUPBOX;
// The auto style makes the system clear the other buttons of the group when one is clicked.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
// ES_AUTOHSCROLL lets the user type past the visible width; without it input stops at the edge of
// the box.
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kStatic = SS_LEFT;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
// The default button is the one that Enter presses, so each dialog gives this style to one button.
constexpr DWORD kDefButton = BS_DEFPUSHBUTTON | WS_TABSTOP;
// LBS_NOTIFY makes the list box tell its dialog about selection changes and double clicks.
constexpr DWORD kListBox = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

// Takes the array by reference so that N is deduced from it: displayOptionsItems gives 9. A row
// added to a table is counted without further edits, and passing a plain pointer does not compile.
template <size_t N>
constexpr int Count(const DialogItemTemplate (&)[N]) {
  return int(N);
}

// The order of the rows is also the tab order, and a label's mnemonic moves the focus to the next
// control that can take it. "&Delay" must therefore stay directly before its edit field. The group
// box spans 5 to 100 across and 5 to 46 down, which encloses both radio buttons and the
// repetitions field.
const DialogItemTemplate displayOptionsItems[] = {
    {"BUTTON", "Repetitions", IDC_STATIC, kGroupBox, 5, 5, 95, 41},
    {"BUTTON", "&Unlimited", IDC_UNLIMITED, kRadio, 10, 15, 45, 10},
    {"BUTTON", "&Specify", IDC_SPECIFY, kRadio, 10, 30, 45, 10},
    {"EDIT", "", IDC_REPEATS, kEdit, 60, 30, 32, 12},
    {"STATIC", "&Delay", IDC_STATIC, kStatic, 5, 50, 20, 8},
    {"EDIT", "", IDC_DELAY, kEdit, 30, 50, 32, 12},
    {"STATIC", "sec", IDC_STATIC, kStatic, 65, 50, 20, 8},
    {"BUTTON", "Ok", IDOK, kDefButton, 5, 70, 40, 12},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 60, 70, 40, 12},
};

// The radio buttons are 15 units apart, and the last ends at 75, inside the group box that ends at
// 80. Another size would need a taller box, lower buttons and a taller template.
const DialogItemTemplate windowOptionsItems[] = {
    {"BUTTON", "&Window size", IDC_STATIC, kGroupBox, 5, 5, 85, 75},
    {"BUTTON", "&Actual size", IDC_ACTUALSIZE, kRadio, 10, 20, 75, 10},
    {"BUTTON", "1/&2 size", IDC_HALFSIZE, kRadio, 10, 35, 75, 10},
    {"BUTTON", "1/&3 size", IDC_THIRDSIZE, kRadio, 10, 50, 75, 10},
    {"BUTTON", "1/&4 size", IDC_QUARTERSIZE, kRadio, 10, 65, 75, 10},
    {"BUTTON", "Ok", IDOK, kDefButton, 5, 85, 40, 12},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 50, 85, 40, 12},
};

// "Close" carries IDCANCEL and the default style, so Enter, Esc and the caption's close box reach
// the dialog as the same command.
const DialogItemTemplate fileListItems[] = {
    {"STATIC", "&Files", IDC_STATIC, kStatic, 5, 5, 20, 8},
    {"LISTBOX", "", IDC_FILES, kListBox, 5, 15, 145, 60},
    {"BUTTON", "&Delete", IDC_DELETE, kButton, 5, 80, 40, 12},
    {"BUTTON", "Close", IDCANCEL, kDefButton, 110, 80, 40, 12},
};

const DialogItemTemplate aboutItems[] = {
    {"STATIC", VERSION_TEXT, IDC_STATIC, kStatic, 20, 5, 85, 10},
    {"BUTTON", "Ok", IDOK, kDefButton, 35, 42, 55, 12},
};

// Labels share IDC_STATIC because nothing has to find them again; each value field starts empty
// and has its own id, by which its text can be set. A new value needs both rows and an id.
const DialogItemTemplate informationItems[] = {
    {"STATIC", "Type", IDC_STATIC, kStatic, 5, 5, 35, 8},
    {"STATIC", "", IDC_INFOTYPE, kStatic, 50, 5, 30, 8},
    {"STATIC", "Size", IDC_STATIC, kStatic, 5, 20, 35, 8},
    {"STATIC", "", IDC_INFOSIZE, kStatic, 50, 20, 40, 8},
    {"STATIC", "Bits/pixel", IDC_STATIC, kStatic, 5, 35, 35, 8},
    {"STATIC", "", IDC_INFODEPTH, kStatic, 50, 35, 20, 8},
    {"STATIC", "Bit planes", IDC_STATIC, kStatic, 5, 50, 35, 8},
    {"STATIC", "", IDC_INFOPLANES, kStatic, 50, 50, 30, 8},
    {"STATIC", "Palette", IDC_STATIC, kStatic, 5, 65, 35, 8},
    {"STATIC", "", IDC_INFOPALETTE, kStatic, 50, 65, 20, 8},
};

}  // namespace

// The numbers after the style are x, y, width and height, in dialog units like those of the items.
// The lower buttons end at 70 + 12 = 82, which leaves a margin of 5 in the height of 87.
const DialogTemplate displayOptionsTemplate = {kModalStyle, 6, 18, 105, 87, "Display Options",
                                               displayOptionsItems, Count(displayOptionsItems)};
const DialogTemplate windowOptionsTemplate = {kModalStyle, 6, 18, 94, 102, "Window Options",
                                              windowOptionsItems, Count(windowOptionsItems)};
const DialogTemplate fileListTemplate = {kModalStyle, 6, 18, 160, 100, "File List", fileListItems,
                                         Count(fileListItems)};
const DialogTemplate aboutTemplate = {kModalStyle, 6, 18, 125, 60, "About Lantern", aboutItems,
                                      Count(aboutItems)};
// A caption only: no system menu, so no close box.
const DialogTemplate informationTemplate = {WS_POPUP | WS_CAPTION, 5, 20, 95, 80, "Image Information",
                                            informationItems, Count(informationItems)};

// --- The icon -----------------------------------------------------------------------------------

namespace {

// The lantern, one character a pixel: a ring to hang it by, an iron cap,
// a bronze frame around warm glass with the flame in the middle, and a foot.
constexpr const char* kIconRows[ICON_SIZE] = {
    "................................",
    "..............####..............",
    ".............##..##.............",
    "............##....##............",
    "............#......#............",
    "............##....##............",
    ".............##..##.............",
    "..............####..............",
    "...............##...............",
    "...........##########...........",
    ".........##############.........",
    "........MMMMMMMMMMMMMMMM........",
    ".......MhhhhhhhhhhhhhhhhM.......",
    "........MggggggggggggggM........",
    "........MggggggyyggggggM........",
    "........MgggggyyyygggggM........",
    "........MggggyyooyyggggM........",
    "........MggggyorroyggggM........",
    "........MgggyyorroyygggM........",
    "........MgggyorwwroygggM........",
    "........MgggyorwwroygggM........",
    "........MgggyoowwooygggM........",
    "........MggggyooooyggggM........",
    "........MgggggyyyygggggM........",
    "........MggggggggggggggM........",
    "........MggggggggggggggM........",
    ".......MhhhhhhhhhhhhhhhhM.......",
    "........MMMMMMMMMMMMMMMM........",
    ".........##############.........",
    "........################........",
    "................................",
    "................................",
};

// Colours are 0xAARRGGBB: the flame core 0xFFE04010 is opaque with red E0, green 40 and blue 10.
// The '.' of the drawing has no case of its own and falls to the default, as does a mistyped
// letter, which would leave a hole in the icon.
constexpr uint32_t IconColour(char c) {
  switch (c) {
    case '#': return 0xFF303030;  // iron
    case 'M': return 0xFF6A4E2E;  // bronze frame
    case 'h': return 0xFFB08850;  // frame highlight
    case 'g': return 0xFFFFF0B8;  // glass, lit from inside
    case 'y': return 0xFFFFD040;  // glow
    case 'o': return 0xFFFF9020;  // flame
    case 'r': return 0xFFE04010;  // flame core
    case 'w': return 0xFFFFFFE8;  // the hottest part
    default: return 0x00000000;   // transparent
  }
}

// Lays the rows out one after another from the top: the '#' in row 1, column 14 lands at index 1 *
// 32 + 14 = 46. Since this is evaluated during compilation, a missing row is a null pointer whose
// reading stops the build; characters beyond ICON_SIZE in a row are ignored.
constexpr std::array<uint32_t, ICON_SIZE * ICON_SIZE> MakeIconPixels() {
  std::array<uint32_t, ICON_SIZE * ICON_SIZE> pixels{};
  for (int y = 0; y < ICON_SIZE; y++)
    for (int x = 0; x < ICON_SIZE; x++) pixels[size_t(y * ICON_SIZE + x)] = IconColour(kIconRows[y][x]);
  return pixels;
}

// Being constexpr forces the evaluation at compile time, and the static storage keeps the address
// that lanternIcon takes valid for the whole run.
constexpr std::array<uint32_t, ICON_SIZE * ICON_SIZE> kIconPixels = MakeIconPixels();

}  // namespace

const IconTemplate lanternIcon = {ICON_SIZE, ICON_SIZE, kIconPixels.data()};

// --- Registration -------------------------------------------------------------------------------

void RegisterProgramResources(HINSTANCE instance) {
  // The kind tells what the pointer leads to. The menu goes without a length, since its MF_END
  // flags mark the last item of each popup and of the bar. Menu and icon are keyed by text, while
  // MAKEINTRESOURCEA packs a dialog's number into the name pointer, so such a name must not be
  // read as a string.
  const ResourceEntry entries[] = {
      {ResourceKind::Menu, MENU_NAME, lanternMenu},
      {ResourceKind::Icon, ICON_NAME, &lanternIcon},
      {ResourceKind::Dialog, MAKEINTRESOURCEA(DLG_DISPLAYOPTIONS), &displayOptionsTemplate},
      {ResourceKind::Dialog, MAKEINTRESOURCEA(DLG_WINDOWOPTIONS), &windowOptionsTemplate},
      {ResourceKind::Dialog, MAKEINTRESOURCEA(DLG_FILELIST), &fileListTemplate},
      {ResourceKind::Dialog, MAKEINTRESOURCEA(DLG_ABOUT), &aboutTemplate},
      {ResourceKind::Dialog, MAKEINTRESOURCEA(DLG_INFORMATION), &informationTemplate},
  };
  RegisterResources(instance, entries, int(sizeof entries / sizeof entries[0]));
}
