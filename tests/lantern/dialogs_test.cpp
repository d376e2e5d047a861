// The dialogs, each made from its template with its own procedure: their
// controls, their opening state, and what their buttons do to the settings,
// the file list and the show.
#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <vector>

#include "lantern/src/cmdline.h"
#include "lantern/src/dialogs.h"
#include "lantern/src/display.h"
#include "lantern/src/drawpict.h"
#include "lantern/src/filelist.h"
#include "lantern/src/resource.h"
#include "lantern/src/slideshow.h"
#include "platform/host.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/lantern/shellpump.h"
#include "resio/loadimg.h"
#include "resio/pictops.h"
#include "tests/common/testenv.h"
#include "tests/fixtures/bmpwriter.h"
#include "tests/fixtures/iffwriter.h"
#include "tests/fixtures/jpegwriter.h"

using namespace win;

namespace {

// Gives each test the settings 1, 5 and 1 and no current entry, then drives a dialog through
// simulated input. The settings, the file list, the picture and the information window are
// globals, so TearDown has to clear what a test leaves in them.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::testing::ResetLayer();
    RegisterProgramResources(GetModuleHandleA(nullptr));
    repeatCount = 1;
    delaySeconds = 5;
    sizeMode = 1;
    currentEntry = nullptr;
  }
  void TearDown() override {
    while (!CvIsListEmpty(&fileList)) DeleteFileEntry(0);
    currentEntry = nullptr;
    // The picture belongs to whoever set currentPicture. A test that loads another one frees the
    // old one first, and the last one is freed here.
    if (currentPicture != nullptr) FreePicture(currentPicture);
    currentPicture = nullptr;
    infoWindow = nullptr;
  }

  // The dialog as a modeless window, so that the test can act while it is open.
  HWND Open(WORD id, DLGPROC proc) {
    HWND d = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), nullptr, proc, 0);
    EXPECT_NE(d, nullptr);
    return d;
  }
  static void Pump() { PumpQueued(); }
  // Returns a snapshot, so it has to be called again after each action to see the new state. For
  // an id that several controls share, such as IDC_STATIC, the first one in the dialog is taken. A
  // missing id fails the test but still returns an empty description, so the caller runs on.
  static host::ControlInfo Control(HWND dialog, int id) {
    for (const host::ControlInfo& c : host::DescribeControls(dialog))
      if (c.id == id) return c;
    ADD_FAILURE() << "no control " << id;
    return {};
  }
  // Pumps the queue after the click, so that the dialog has reacted by the time the caller looks
  // at the settings or controls.
  static void Click(HWND dialog, int id) {
    EXPECT_TRUE(host::ClickControl(GetDlgItem(dialog, id))) << id;
    Pump();
  }
  static void Type(HWND dialog, int id, const std::string& text) {
    EXPECT_TRUE(host::TypeControlText(GetDlgItem(dialog, id), text)) << id;
    Pump();
  }
  static bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
};

struct Expected {
  int id;
  const char* className;
  const char* text;
  RECT units;  // left, top, width, height in dialog units
};

// The button kind each template gives: a group box, an automatic radio
// button, the default push button (Ok, and Close of the file list) or a push button.
DWORD ButtonKind(const Expected& e) {
  // The order of the checks matters. Cancel and the Close button of the file list share the id
  // IDCANCEL, but only Close is a default button, so the text "Cancel" has to be sorted out before
  // the ids are looked at.
  std::string text = e.text;
  if (text == "Repetitions" || text == "&Window size") return BS_GROUPBOX;
  if (e.id == IDC_DELETE || text == "Cancel") return BS_PUSHBUTTON;
  if (e.id == IDOK || e.id == IDCANCEL) return BS_DEFPUSHBUTTON;
  return BS_AUTORADIOBUTTON;
}

// Compares the controls position by position, so a change of their order fails as well as a change
// of their values. The count is asserted first because the loop indexes both vectors with the same
// i; on a mismatch only this helper returns and the calling test goes on.
void ExpectControls(HWND dialog, const std::vector<Expected>& expected) {
  std::vector<host::ControlInfo> controls = host::DescribeControls(dialog);
  ASSERT_EQ(controls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    SCOPED_TRACE(expected[i].text);
    const Expected& e = expected[i];
    EXPECT_EQ(controls[i].id, e.id);
    // Window class names do not depend on case, so "Button" and "BUTTON" are the same class.
    EXPECT_TRUE(strcasecmp(controls[i].className.c_str(), e.className) == 0) << controls[i].className;
    if (strcasecmp(e.className, "BUTTON") == 0) {
      // The low four bits of a button's style hold its kind; the bits above them carry other flags
      // and are left out.
      EXPECT_EQ(controls[i].style & 0xF, ButtonKind(e)) << e.text;
    }
    EXPECT_EQ(controls[i].text, e.text);
    // The expected values hold a width and a height where a RECT has its right and bottom edges.
    // {5, 5, 95, 41} becomes the edges 5, 5, 100, 46, and it is these edges that are converted to
    // pixels.
    RECT du = {e.units.left, e.units.top, e.units.left + e.units.right, e.units.top + e.units.bottom};
    RECT px = host::DialogUnitsToPixels(du);
    EXPECT_EQ(controls[i].rect.left, px.left);
    EXPECT_EQ(controls[i].rect.top, px.top);
    EXPECT_EQ(controls[i].rect.right, px.right);
    EXPECT_EQ(controls[i].rect.bottom, px.bottom);
  }
}

// Labels and group boxes share this id, so their rows can be told apart only by position and text.
constexpr int S = IDC_STATIC;

}  // namespace

// The order is part of how the dialogs work: the access key of a label such as "&Delay" leads to
// the control that follows it. The texts "1" and "5" of the two edit fields are the settings made
// in SetUp, and the five value fields of the information dialog are empty because no picture is
// loaded.
TEST_F(DialogTest, TemplatesHoldTheirControlsInOrder) {
  HWND d = Open(DLG_DISPLAYOPTIONS, DisplayOptionsProc);
  ExpectControls(d, {{S, "BUTTON", "Repetitions", {5, 5, 95, 41}},
                     {101, "BUTTON", "&Unlimited", {10, 15, 45, 10}},
                     {102, "BUTTON", "&Specify", {10, 30, 45, 10}},
                     {103, "EDIT", "1", {60, 30, 32, 12}},
                     {S, "STATIC", "&Delay", {5, 50, 20, 8}},
                     {104, "EDIT", "5", {30, 50, 32, 12}},
                     {S, "STATIC", "sec", {65, 50, 20, 8}},
                     {1, "BUTTON", "Ok", {5, 70, 40, 12}},
                     {2, "BUTTON", "Cancel", {60, 70, 40, 12}}});
  d = Open(DLG_WINDOWOPTIONS, WindowOptionsProc);
  ExpectControls(d, {{S, "BUTTON", "&Window size", {5, 5, 85, 75}},
                     {201, "BUTTON", "&Actual size", {10, 20, 75, 10}},
                     {202, "BUTTON", "1/&2 size", {10, 35, 75, 10}},
                     {203, "BUTTON", "1/&3 size", {10, 50, 75, 10}},
                     {204, "BUTTON", "1/&4 size", {10, 65, 75, 10}},
                     {1, "BUTTON", "Ok", {5, 85, 40, 12}},
                     {2, "BUTTON", "Cancel", {50, 85, 40, 12}}});
  d = Open(DLG_FILELIST, FileListProc);
  ExpectControls(d, {{S, "STATIC", "&Files", {5, 5, 20, 8}},
                     {301, "LISTBOX", "", {5, 15, 145, 60}},
                     {302, "BUTTON", "&Delete", {5, 80, 40, 12}},
                     {2, "BUTTON", "Close", {110, 80, 40, 12}}});
  d = Open(DLG_ABOUT, AboutProc);
  ExpectControls(d, {{S, "STATIC", "Lantern Version 2.00", {20, 5, 85, 10}}, {1, "BUTTON", "Ok", {35, 42, 55, 12}}});
  d = Open(DLG_INFORMATION, InformationProc);
  ExpectControls(d, {{S, "STATIC", "Type", {5, 5, 35, 8}},
                     {501, "STATIC", "", {50, 5, 30, 8}},
                     {S, "STATIC", "Size", {5, 20, 35, 8}},
                     {502, "STATIC", "", {50, 20, 40, 8}},
                     {S, "STATIC", "Bits/pixel", {5, 35, 35, 8}},
                     {503, "STATIC", "", {50, 35, 20, 8}},
                     {S, "STATIC", "Bit planes", {5, 50, 35, 8}},
                     {504, "STATIC", "", {50, 50, 30, 8}},
                     {S, "STATIC", "Palette", {5, 65, 35, 8}},
                     {505, "STATIC", "", {50, 65, 20, 8}}});
}

TEST_F(DialogTest, DisplayOptionsOpensWithTheSettings) {
  repeatCount = 3;
  delaySeconds = 12;
  HWND d = Open(DLG_DISPLAYOPTIONS, DisplayOptionsProc);
  EXPECT_TRUE(Checked(d, IDC_SPECIFY));
  EXPECT_FALSE(Checked(d, IDC_UNLIMITED));
  EXPECT_TRUE(Control(d, IDC_REPEATS).enabled);
  EXPECT_EQ(Control(d, IDC_REPEATS).text, "3");
  EXPECT_EQ(Control(d, IDC_DELAY).text, "12");

  // A count of -1 stands for unlimited. It is shown by the radio button alone: the count field is
  // disabled and left blank, not filled with "-1".
  repeatCount = -1;
  d = Open(DLG_DISPLAYOPTIONS, DisplayOptionsProc);
  EXPECT_TRUE(Checked(d, IDC_UNLIMITED));
  EXPECT_FALSE(Checked(d, IDC_SPECIFY));
  EXPECT_FALSE(Control(d, IDC_REPEATS).enabled);
  EXPECT_EQ(Control(d, IDC_REPEATS).text, "");
}

TEST_F(DialogTest, DisplayOptionsOkTakesTheFieldsAsNumbers) {
  struct Case {
    const char* repeats;
    const char* delay;
    int32_t repeatCount;
    int32_t delaySeconds;
  };
  // Reading stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives 0,
  // without any complaint. Leading blanks and signs are accepted. The count field keeps only five
  // characters, which turns "1234567" into 12345. A typed -1 ends up as the same value that
  // Unlimited stores.
  const Case cases[] = {
      {"-1", "5", -1, 5},      {"", "", 0, 0},           {"abc", "x9", 0, 0},  {"12abc", "7sec", 12, 7},
      {" 4", "+3", 4, 3},      {"1234567", "99999", 12345, 99999},          {"-0", "-20", 0, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.repeats) + " / " + c.delay);
    // Reset before the dialog is made, because its fields are filled from the settings at that
    // moment.
    repeatCount = 1;
    delaySeconds = 5;
    HWND d = Open(DLG_DISPLAYOPTIONS, DisplayOptionsProc);
    Type(d, IDC_REPEATS, c.repeats);
    Type(d, IDC_DELAY, c.delay);
    Click(d, IDOK);
    EXPECT_EQ(repeatCount, c.repeatCount);
    EXPECT_EQ(delaySeconds, c.delaySeconds);
    DestroyWindow(d);
  }
}

// Only one of the two buttons is marked at a time, and the count field can be used only while
// Specify is. With Unlimited marked, Ok stores -1 whatever the count was before, and the delay is
// kept.
TEST_F(DialogTest, DisplayOptionsRadioButtonsSwitchTheCountField) {
  HWND d = Open(DLG_DISPLAYOPTIONS, DisplayOptionsProc);
  Click(d, IDC_UNLIMITED);
  EXPECT_TRUE(Checked(d, IDC_UNLIMITED));
  EXPECT_FALSE(Checked(d, IDC_SPECIFY));
  EXPECT_FALSE(Control(d, IDC_REPEATS).enabled);
  Click(d, IDC_SPECIFY);
  EXPECT_FALSE(Checked(d, IDC_UNLIMITED));
  EXPECT_TRUE(Control(d, IDC_REPEATS).enabled);
  Click(d, IDC_UNLIMITED);
  Click(d, IDOK);
  EXPECT_EQ(repeatCount, -1);
  EXPECT_EQ(delaySeconds, 5);
}

// Typed text reaches the settings only through Ok, so both stay as they were before the dialog
// opened.
TEST_F(DialogTest, DisplayOptionsCancelChangesNothing) {
  HWND d = Open(DLG_DISPLAYOPTIONS, DisplayOptionsProc);
  Type(d, IDC_REPEATS, "9");
  Type(d, IDC_DELAY, "9");
  Click(d, IDCANCEL);
  EXPECT_EQ(repeatCount, 1);
  EXPECT_EQ(delaySeconds, 5);
}

TEST_F(DialogTest, WindowOptionsMarksTheSizeAndOkSetsTheNewOne) {
  for (int mode = 1; mode <= 4; mode++) {
    sizeMode = mode;
    HWND d = Open(DLG_WINDOWOPTIONS, WindowOptionsProc);
    // The ids of the four radio buttons follow the size modes: mode 1 is 201 and mode 4 is 204.
    // The check covers all four, so a second marked button would fail too.
    for (int id = IDC_ACTUALSIZE; id <= IDC_QUARTERSIZE; id++) EXPECT_EQ(Checked(d, id), id == 200 + mode) << mode;
    DestroyWindow(d);
  }
  sizeMode = 1;
  HWND d = Open(DLG_WINDOWOPTIONS, WindowOptionsProc);
  Click(d, IDC_THIRDSIZE);
  for (int id = IDC_ACTUALSIZE; id <= IDC_QUARTERSIZE; id++) EXPECT_EQ(Checked(d, id), id == IDC_THIRDSIZE);
  // The mark has moved to the third button by now, but sizeMode must not follow before Ok. The
  // same click is then repeated with Ok and gives mode 3.
  Click(d, IDCANCEL);
  EXPECT_EQ(sizeMode, 1);
  d = Open(DLG_WINDOWOPTIONS, WindowOptionsProc);
  Click(d, IDC_THIRDSIZE);
  Click(d, IDOK);
  EXPECT_EQ(sizeMode, 3);
}

TEST_F(DialogTest, FileListOfAnEmptyListHasDeleteDisabled) {
  HWND d = Open(DLG_FILELIST, FileListProc);
  EXPECT_TRUE(Control(d, IDC_FILES).items.empty());
  EXPECT_FALSE(Control(d, IDC_DELETE).enabled);
}

TEST_F(DialogTest, FileListDeletesTheSelectedEntry) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) ASSERT_EQ(AddFileEntry(nullptr, name), 1);
  HWND d = Open(DLG_FILELIST, FileListProc);
  EXPECT_EQ(Control(d, IDC_FILES).items, (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
  // Delete is enabled as soon as the list has an entry, even while nothing is selected. That is
  // why a click without a selection has to be harmless.
  EXPECT_TRUE(Control(d, IDC_DELETE).enabled);

  // Without a selection Delete does nothing.
  Click(d, IDC_DELETE);
  EXPECT_EQ(Control(d, IDC_FILES).items.size(), 3u);

  // Lines count from 0, so this selects b.bmp. The last argument tells a double click from a
  // single one.
  ASSERT_TRUE(host::SelectListLine(GetDlgItem(d, IDC_FILES), 1, false));
  Pump();
  Click(d, IDC_DELETE);
  EXPECT_EQ(Control(d, IDC_FILES).items, (std::vector<std::string>{"a.bmp", "c.bmp"}));
  // The selection is gone after a deletion, so a second click on Delete does not remove the line
  // that moved up.
  EXPECT_EQ(Control(d, IDC_FILES).selection, -1);
  EXPECT_TRUE(Control(d, IDC_DELETE).enabled);
  // Checks the file list itself and not just the lines on show, as both have to lose the same
  // entry. The cast works because the list links through the node at the start of each FileEntry.
  auto* first = reinterpret_cast<FileEntry*>(fileList.head);
  EXPECT_STREQ(first->name, "a.bmp");
  EXPECT_STREQ(reinterpret_cast<FileEntry*>(first->node.successor)->name, "c.bmp");

  // A double click in the list is taken and ignored; Close ends the dialog.
  ASSERT_TRUE(host::SelectListLine(GetDlgItem(d, IDC_FILES), 0, true));
  Pump();
  EXPECT_EQ(Control(d, IDC_FILES).items.size(), 2u);
}

// With its last entry gone the dialog has to disable Delete itself, as it did not open with an
// empty list.
TEST_F(DialogTest, DeletingTheOnlyEntryDisablesDelete) {
  ASSERT_EQ(AddFileEntry(nullptr, "only.bmp"), 1);
  HWND d = Open(DLG_FILELIST, FileListProc);
  ASSERT_TRUE(host::SelectListLine(GetDlgItem(d, IDC_FILES), 0, false));
  Pump();
  Click(d, IDC_DELETE);
  EXPECT_TRUE(Control(d, IDC_FILES).items.empty());
  EXPECT_FALSE(Control(d, IDC_DELETE).enabled);
  EXPECT_TRUE(CvIsListEmpty(&fileList));
}

// A stopped show whose next entry is deleted goes on with the entry after it,
// or ends its pass when it was the last one.
TEST_F(DialogTest, DeletingTheShowsNextEntryMovesItToTheFollowingOne) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) ASSERT_EQ(AddFileEntry(nullptr, name), 1);
  // The addresses are taken while the list is whole. Later they are only compared and not read,
  // since a deleted entry may no longer be used.
  auto* a = reinterpret_cast<FileEntry*>(fileList.head);
  auto* b = reinterpret_cast<FileEntry*>(a->node.successor);
  auto* c = reinterpret_cast<FileEntry*>(b->node.successor);
  currentEntry = b;
  HWND d = Open(DLG_FILELIST, FileListProc);
  ASSERT_TRUE(host::SelectListLine(GetDlgItem(d, IDC_FILES), 1, false));
  Pump();
  Click(d, IDC_DELETE);
  EXPECT_EQ(currentEntry, c);

  // Deleting another entry leaves it alone.
  ASSERT_TRUE(host::SelectListLine(GetDlgItem(d, IDC_FILES), 0, false));
  Pump();
  Click(d, IDC_DELETE);
  EXPECT_EQ(currentEntry, c);

  // The list is down to c alone, which is also the show's next entry. No entry follows it, so
  // currentEntry becomes null.
  ASSERT_TRUE(host::SelectListLine(GetDlgItem(d, IDC_FILES), 0, false));
  Pump();
  Click(d, IDC_DELETE);
  EXPECT_EQ(currentEntry, nullptr);
}

TEST_F(DialogTest, AboutShowsTheVersion) {
  HWND d = Open(DLG_ABOUT, AboutProc);
  EXPECT_EQ(Control(d, IDC_STATIC).text, "Lantern Version 2.00");
}

namespace {

// Reads the five value fields in the order type, size, bits per pixel, bit planes, palette. The
// loop relies on their ids being consecutive, 501 to 505.
std::vector<std::string> InformationValues(HWND d) {
  std::vector<std::string> out;
  for (int id = IDC_INFOTYPE; id <= IDC_INFOPALETTE; id++) {
    char text[64] = "";
    GetDlgItemTextA(d, id, text, sizeof text);
    out.push_back(text);
  }
  return out;
}

std::string WriteScratch(const std::string& name, const std::string& bytes) {
  std::string path = lantern_test::MakeScratchDir("info") + "/" + name;
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(lantern_test::WriteFile(path, bytes));
  return path;
}

}  // namespace

TEST_F(DialogTest, InformationShowsTheValuesOfTheCurrentPicture) {
  HWND d = Open(DLG_INFORMATION, InformationProc);
  EXPECT_EQ(InformationValues(d), (std::vector<std::string>{"", "", "", "", ""}));
  // The refresh request without a picture changes nothing.
  SendMessageA(d, WM_USER, 0, 0);
  EXPECT_EQ(InformationValues(d), (std::vector<std::string>{"", "", "", "", ""}));

  std::vector<uint32_t> pixels(6 * 4, 0x336699);
  std::string bmp = WriteScratch("true.bmp", fixtures::MakeBmp(6, 4, 24, pixels));
  currentPicture = LoadPicture(bmp.c_str());
  ASSERT_NE(currentPicture, nullptr);
  // SendMessageA returns only after the dialog has handled the request, so the values can be read
  // at once without pumping the queue.
  SendMessageA(d, WM_USER, 0, 0);
  EXPECT_EQ(InformationValues(d), (std::vector<std::string>{"BMP", "6x4", "24", "1", "No"}));

  // Five bit planes can number 32 colours, which is why the grey ramp has 32 entries. Bits per
  // pixel and bit planes are both 5 here, while the 24-bit BMP above has a single plane and no
  // palette.
  iffwriter::IlbmFile iff;
  iff.image = iffwriter::MakeImage(8, 2, 5);
  iff.cmap = iffwriter::GreyRamp(32);
  std::string planar = WriteScratch("five.iff", iffwriter::WriteIlbm(iff));
  // The old picture is freed before the pointer is replaced. In between, currentPicture points at
  // freed memory, so no refresh may be sent until LoadPicture has returned.
  FreePicture(currentPicture);
  currentPicture = LoadPicture(planar.c_str());
  ASSERT_NE(currentPicture, nullptr);
  SendMessageA(d, WM_USER, 0, 0);
  EXPECT_EQ(InformationValues(d), (std::vector<std::string>{"IFF", "8x2", "5", "5", "Yes"}));

  // A JPEG file is read through its conversion to PPM.
  WritePrivateProfileStringA("Paths", "Base", lantern_test::MakeScratchDir("base").c_str(), "corvo.ini");
  fixtures::JpegFile jpeg;
  jpeg.width = 10;
  jpeg.height = 6;
  std::string jpg = WriteScratch("photo.jpg", fixtures::WriteJpeg(jpeg));
  FreePicture(currentPicture);
  currentPicture = LoadPicture(jpg.c_str());
  ASSERT_NE(currentPicture, nullptr);
  SendMessageA(d, WM_USER, 0, 0);
  EXPECT_EQ(InformationValues(d)[0], "PPM");
  EXPECT_EQ(InformationValues(d)[1], "10x6");

  // A failed load leaves no picture, and the window keeps the last values.
  std::vector<std::string> before = InformationValues(d);
  FreePicture(currentPicture);
  currentPicture = LoadPicture(WriteScratch("bad.bmp", "not a picture").c_str());
  EXPECT_EQ(currentPicture, nullptr);
  SendMessageA(d, WM_USER, 0, 0);
  EXPECT_EQ(InformationValues(d), before);
}

TEST_F(DialogTest, InformationWindowOpensWithThePictureAndClosesItself) {
  std::vector<uint32_t> pixels(3 * 2, 0x102030);
  currentPicture = LoadPicture(WriteScratch("p.bmp", fixtures::MakeBmp(3, 2, 24, pixels)).c_str());
  ASSERT_NE(currentPicture, nullptr);
  ASSERT_EQ(OpenInformationWindow(GetModuleHandleA(nullptr), nullptr), 1);
  ASSERT_NE(infoWindow, nullptr);
  // Closing sets infoWindow to null, so the handle is kept here to ask afterwards whether the
  // window itself is gone.
  HWND d = infoWindow;
  EXPECT_EQ(InformationValues(d)[1], "3x2");
  host::WindowInfo info;
  ASSERT_TRUE(host::DescribeWindow(d, &info));
  EXPECT_TRUE(info.visible);
  // Without a system menu the title bar has no close box.
  EXPECT_EQ(info.style & WS_SYSMENU, 0u);
  CloseInformationWindow();
  EXPECT_EQ(infoWindow, nullptr);
  EXPECT_FALSE(IsWindow(d));
}
