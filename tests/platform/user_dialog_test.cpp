// Dialogs from templates: the modal loop with its owner disabled, EndDialog
// results, nested dialogs, the dialog keys, and the controls' behaviour
// (automatic radio buttons, edit limits, list box selection), driven the way
// a user would through the headless script.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/testing.h"
#include "platform/win.h"
#include "tests/platform/user_fixture.h"

using namespace win;

namespace {

// Opens dialogs from templates held in memory and checks results, focus, enabled state, control
// contents and log lines. DialogTest registers the templates as resources 100, 300 and 500 and
// shows a main window to own the dialogs. A test that scripts a modal dialog queues the script
// before opening it, because the call does not return until the dialog ends and its own loop must
// play the script. The dialog procedures leave what they saw in the global g_seen for the test to
// read afterwards; SetUp resets it, and so must a test that wants a fresh record for a second
// dialog.
const DialogItemTemplate kOptionsItems[] = {
    {"BUTTON", "Repetitions", IDC_STATIC, BS_GROUPBOX, 5, 5, 95, 41},
    {"BUTTON", "&Unlimited", 101, BS_AUTORADIOBUTTON, 10, 15, 45, 10},
    {"BUTTON", "&Specify", 102, BS_AUTORADIOBUTTON, 10, 30, 45, 10},
    {"EDIT", "", 103, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 60, 30, 32, 12},
    {"STATIC", "&Delay", IDC_STATIC, SS_LEFT, 5, 50, 20, 8},
    {"EDIT", "", 104, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 30, 50, 32, 12},
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 70, 40, 12},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 60, 70, 40, 12},
};
// The host test finds controls by position (1, 3 and 5), so a new item belongs at the end; the
// count follows from std::size.
const DialogTemplate kOptions = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 6, 18, 105, 87,
                                 "Display Options", kOptionsItems, int(std::size(kOptionsItems))};

// LBS_NOTIFY makes the list box report selections and double clicks to the dialog. Close is both
// the default button and IDCANCEL, so Enter and Escape send the same command.
const DialogItemTemplate kListItems[] = {
    {"LISTBOX", "", 301, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 5, 15, 145, 60},
    {"BUTTON", "&Delete", 302, BS_PUSHBUTTON | WS_TABSTOP, 5, 80, 40, 12},
    {"BUTTON", "Close", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 80, 40, 12},
};
const DialogTemplate kList = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 6, 18, 160, 100, "File List",
                              kListItems, int(std::size(kListItems))};

const DialogItemTemplate kInfoItems[] = {
    {"STATIC", "Type", IDC_STATIC, SS_LEFT, 5, 5, 35, 8},
    {"STATIC", "", 501, SS_LEFT, 50, 5, 30, 8},
};
const DialogTemplate kInfo = {WS_POPUP | WS_CAPTION, 5, 20, 95, 80, "Image Information", kInfoItems,
                              int(std::size(kInfoItems))};

// What the dialog procedures saw.
struct Observed {
  HWND owner = nullptr;
  // Starts as true, so a false seen by a test proves that WM_INITDIALOG ran and found the owner
  // disabled.
  bool ownerEnabledInside = true;
  std::vector<std::string> commands;  // "id/code"
  std::string text103, text104;
  // 9 is neither checked nor unchecked, so a test cannot pass on values the Ok branch did not fill
  // in.
  UINT checked101 = 9, checked102 = 9;
  LRESULT selectionAfterReset = 0;
  INT_PTR innerResult = 0;
};
Observed g_seen;

// The low word is the control and the high word its notification: typing into 103 gives 103/768,
// where 768 is EN_CHANGE, and a button click gives code 0.
void Record(WPARAM wParam) {
  g_seen.commands.push_back(std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
}

INT_PTR OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // Typing into either edit stops after five characters, so 123456 arrives as 12345.
      SendDlgItemMessageA(dialog, 103, EM_LIMITTEXT, 5, 0);
      SendDlgItemMessageA(dialog, 104, EM_LIMITTEXT, 5, 0);
      SetDlgItemInt(dialog, 104, 5, FALSE);
      CheckRadioButton(dialog, 101, 102, 101);
      // For an owned popup GetParent gives the owner, here the window the dialog was opened over.
      g_seen.ownerEnabledInside = IsWindowEnabled(GetParent(dialog));
      return TRUE;
    case WM_COMMAND:
      Record(wParam);
      if (LOWORD(wParam) == IDOK) {
        // The controls are read before EndDialog because they are gone by the time DialogBoxParamA
        // returns.
        char text[16];
        GetDlgItemTextA(dialog, 103, text, sizeof text);
        g_seen.text103 = text;
        GetDlgItemTextA(dialog, 104, text, sizeof text);
        g_seen.text104 = text;
        g_seen.checked101 = IsDlgButtonChecked(dialog, 101);
        g_seen.checked102 = IsDlgButtonChecked(dialog, 102);
        EndDialog(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR ListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dialog, 301, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a.bmp"));
      // Selects a line that is then removed, so the LB_GETCURSEL below shows that a reset clears
      // the selection too.
      SendDlgItemMessageA(dialog, 301, LB_SETCURSEL, 0, 0);
      SendDlgItemMessageA(dialog, 301, LB_RESETCONTENT, 0, 0);
      g_seen.selectionAfterReset = SendDlgItemMessageA(dialog, 301, LB_GETCURSEL, 0, 0);
      for (const char* name : {"a.bmp", "b.pcx", "c.tga"})
        SendDlgItemMessageA(dialog, 301, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      return TRUE;
    case WM_COMMAND:
      Record(wParam);
      // The inner call returns only when the options dialog ends, so this procedure is still
      // inside its WM_COMMAND while OptionsProc runs.
      if (LOWORD(wParam) == 302) {
        // A nested modal dialog, owned by this one.
        g_seen.innerResult = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(100), dialog, &OptionsProc, 0);
      } else if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 7);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

class DialogTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    g_seen = Observed{};
    static const ResourceEntry res[] = {
        {ResourceKind::Dialog, MAKEINTRESOURCEA(100), &kOptions},
        {ResourceKind::Dialog, MAKEINTRESOURCEA(300), &kList},
        {ResourceKind::Dialog, MAKEINTRESOURCEA(500), &kInfo},
    };
    RegisterResources(GetModuleHandleA(nullptr), res, int(std::size(res)));
    main = MakeWindow("Lantern", WS_CAPTION | WS_SYSMENU, 400, 300);
    ShowWindow(main, SW_SHOWNORMAL);
    // Drops whatever opening the main window logged, so expected logs begin with the first dialog
    // line.
    ClearLog();
  }
  INT_PTR Run(int id, DLGPROC proc) {
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(WORD(id)), main, proc, 0);
  }
  HWND main = nullptr;
};

TEST_F(DialogTest, ModalDialogDisablesItsOwnerAndReturnsTheEndDialogResult) {
  win::testing::PlayScript(
      "control 102 click\n"
      "control 103 text 123456\n"
      "control 104 text 12abc\n"
      "key enter\n");
  EXPECT_EQ(Run(100, &OptionsProc), 1);
  EXPECT_FALSE(g_seen.ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(GetFocus(), main) << "the owner takes the focus back";
  EXPECT_EQ(g_seen.checked101, BST_UNCHECKED) << "clicking an automatic radio button unchecks its group";
  EXPECT_EQ(g_seen.checked102, BST_CHECKED);
  EXPECT_EQ(g_seen.text103, "12345") << "typing stops at the limit";
  EXPECT_EQ(g_seen.text104, "12abc");
  // Six typed characters give one EN_CHANGE rather than six, and Enter arrives as a click on the
  // default button, 1/0.
  EXPECT_EQ(g_seen.commands, (std::vector<std::string>{"102/0", "103/768", "104/768", "1/0"}));
  EXPECT_EQ(Log(), "0 dialog-open 100 \"Display Options\"\n0 dialog-close 100 result=1\n");
}

TEST_F(DialogTest, EscapeGivesCancelAndEnterTheDefaultButton) {
  win::testing::PlayScript("key escape\n");
  EXPECT_EQ(Run(100, &OptionsProc), 0);
  // Cancel is the sole command, so the text and check mark set in WM_INITDIALOG send no
  // notification.
  EXPECT_EQ(g_seen.commands, std::vector<std::string>{"2/0"});
  // In the list dialog the default button is Close (IDCANCEL).
  g_seen = Observed{};
  win::testing::PlayScript("key enter\n");
  EXPECT_EQ(Run(300, &ListProc), 7);
  EXPECT_EQ(g_seen.commands, std::vector<std::string>{"2/0"});
}

TEST_F(DialogTest, ListBoxSelectionAndNotifications) {
  win::testing::PlayScript(
      "control 301 select 1\n"
      "control 301 double-click 2\n"
      "control 301 select 3\n"
      "control 2 click\n");
  EXPECT_EQ(Run(300, &ListProc), 7);
  EXPECT_EQ(g_seen.selectionAfterReset, LB_ERR);
  EXPECT_EQ(g_seen.commands, (std::vector<std::string>{"301/1", "301/1", "301/2", "2/0"}));
  EXPECT_NE(Log().find("script-error 3 \"control 301 has no line 3\""), std::string::npos) << Log();
}

TEST_F(DialogTest, DisabledControlsIgnoreClicksAndScriptErrorsGoOn) {
  g_seen = Observed{};
  win::testing::PlayScript(
      "menu 1001\n"
      "control 999 click\n"
      "control 102 click\n"
      "control 1 click\n");
  // Disable the Specify button as the dialog opens, through the owner's hook.
  hook = nullptr;
  struct Disabler {
    static INT_PTR Proc(HWND d, UINT m, WPARAM w, LPARAM l) {
      if (m == WM_INITDIALOG) {
        // OptionsProc goes first so that its usual setup is done before 102 is disabled.
        OptionsProc(d, m, w, l);
        EnableWindow(GetDlgItem(d, 102), FALSE);
        return TRUE;
      }
      return OptionsProc(d, m, w, l);
    }
  };
  // The result 1 comes from the script's last line, so the three refused lines before it did not
  // stop the script.
  EXPECT_EQ(Run(100, &Disabler::Proc), 1);
  EXPECT_EQ(g_seen.checked102, BST_UNCHECKED);
  EXPECT_EQ(g_seen.commands, std::vector<std::string>{"1/0"});
  EXPECT_NE(Log().find("script-error 1 \"the main window is disabled\""), std::string::npos) << Log();
  EXPECT_NE(Log().find("script-error 2 \"no control 999\""), std::string::npos);
  EXPECT_NE(Log().find("script-error 3 \"control 102 cannot be clicked\""), std::string::npos);
}

TEST_F(DialogTest, NestedModalDialogsDisableTheirOwnersInTurn) {
  win::testing::PlayScript(
      "control 302 click\n"  // opens the options dialog over the list
      "control 1 click\n"    // ends the inner one
      "control 2 click\n");  // then the list
  EXPECT_EQ(Run(300, &ListProc), 7);
  EXPECT_EQ(g_seen.innerResult, 1);
  // OptionsProc is the one that writes this flag, so it speaks of the list dialog and not of the
  // main window.
  EXPECT_FALSE(g_seen.ownerEnabledInside) << "the list dialog was disabled under the inner one";
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(Log(),
            "0 dialog-open 300 \"File List\"\n0 dialog-open 100 \"Display Options\"\n"
            "0 dialog-close 100 result=1\n0 dialog-close 300 result=7\n");
}

TEST_F(DialogTest, ScriptEndingInsideADialogCancelsIt) {
  win::testing::PlayScript("control 102 click\n");
  // When the script runs out, the dialog gets a cancel, which OptionsProc turns into EndDialog
  // with 0.
  EXPECT_EQ(Run(100, &OptionsProc), 0);
  EXPECT_TRUE(IsWindow(main)) << "the main window closes only after the dialog";
}

// Accepts WM_INITDIALOG and ignores the rest, IDCANCEL included, so EndDialog is never called.
INT_PTR StubbornProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(DialogTest, ADialogThatWillNotCloseEndsInTheQuitMessage) {
  EXPECT_EQ(Run(100, &StubbornProc), 0);
  MSG m;
  // PeekMessageA does not wait, so a lost quit message fails the test instead of hanging it.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT) << "the quit message goes on to the outer loop";
  EXPECT_NE(Log().find("idle-quit"), std::string::npos) << Log();
}

// A modeless dialog is closed with DestroyWindow, since EndDialog is for modal ones, and its close
// line in the log carries no result.
INT_PTR InfoProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) {
    DestroyWindow(dialog);
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogTest, ModelessDialogLivesBesideTheMainWindow) {
  HWND info = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(500), main, &InfoProc, 0);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(IsWindowEnabled(main)) << "a modeless dialog leaves its owner enabled";
  ShowWindow(info, SW_SHOW);
  EXPECT_EQ(GetFocus(), info) << "showing it activates it";
  EXPECT_TRUE(win::host::MouseClick(main, false, 5, 5));
  EXPECT_EQ(GetFocus(), main) << "a click in the main window takes the keyboard back";
  EXPECT_TRUE(SetDlgItemTextA(info, 501, "BMP"));
  char text[8];
  EXPECT_EQ(GetDlgItemTextA(info, 501, text, sizeof text), 3u);
  EXPECT_STREQ(text, "BMP");
  // A missing control empties the buffer, which still held BMP from the call above.
  EXPECT_EQ(GetDlgItemTextA(info, 999, text, sizeof text), 0u);
  EXPECT_STREQ(text, "");
  char cls[16];
  GetClassNameA(info, cls, sizeof cls);
  EXPECT_STREQ(cls, "#32770");
  GetClassNameA(GetDlgItem(info, 501), cls, sizeof cls);
  EXPECT_STREQ(cls, "Static");
  // A key for the main window is not the dialog's.
  MSG m{main, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageA(info, &m));
  SendMessageA(info, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(info));
  EXPECT_EQ(Log(), "0 dialog-open 500 \"Image Information\"\n0 dialog-close 500\n");
}

TEST_F(DialogTest, ScriptEndClosesTheMainWindowWithAModelessDialogOpen) {
  HWND info = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(500), main, &InfoProc, 0);
  ShowWindow(info, SW_SHOW);
  // Makes the main window's procedure post quit code 7 when destroyed, which ends the loop below
  // and is read back from wParam.
  quitOnDestroy = true;
  win::testing::PlayScript("wait 10\n");
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    // The dialog is destroyed along with the main window while this loop runs, so it is tested
    // before a message is offered to it.
    if (IsWindow(info) && IsDialogMessageA(info, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_FALSE(IsWindow(info)) << "owned windows go with their owner";
  EXPECT_EQ(Log().find("idle-quit"), std::string::npos) << Log();
}

TEST_F(DialogTest, HostReadsDialogsAndControlsInPixels) {
  HWND d = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), main, &OptionsProc, 0);
  win::host::WindowInfo info;
  ASSERT_TRUE(win::host::DescribeWindow(d, &info));
  EXPECT_TRUE(info.isDialog);
  EXPECT_FALSE(info.modal);
  EXPECT_EQ(info.parent, main);
  EXPECT_EQ(info.text, "Display Options");
  // One dialog unit is two pixels in both directions here: 105 gives 210 and 87 gives 174.
  EXPECT_EQ(info.clientWidth, 210) << "105 dialog units";
  EXPECT_EQ(info.clientHeight, 174);
  auto controls = win::host::DescribeControls(d);
  ASSERT_EQ(controls.size(), std::size(kOptionsItems));
  EXPECT_EQ(controls[1].className, "Button");
  EXPECT_EQ(controls[1].id, 101);
  EXPECT_TRUE(controls[1].checked);
  EXPECT_EQ(controls[3].className, "Edit");
  // The template holds position and size but the conversion takes corners, so the right edge is 60
  // + 32 = 92 and the bottom 30 + 12 = 42.
  RECT expected = win::host::DialogUnitsToPixels(RECT{60, 30, 60 + 32, 30 + 12});
  EXPECT_EQ(controls[3].rect.left, expected.left);
  EXPECT_EQ(controls[3].rect.bottom, expected.bottom);
  EXPECT_EQ(controls[5].text, "5");
  DestroyWindow(d);
  EXPECT_FALSE(win::host::DescribeWindow(d, &info));
}

TEST_F(DialogTest, ControlValuesThroughTheDialogCalls) {
  HWND d = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), main, &OptionsProc, 0);
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* text;
    BOOL isSigned;
    BOOL translated;
    UINT value;
  } cases[] = {
      {"42", FALSE, TRUE, 42}, {"-1", TRUE, TRUE, UINT(-1)}, {"-1", FALSE, FALSE, 0}, {"12abc", FALSE, FALSE, 0},
      {"", FALSE, FALSE, 0},   {" 7", FALSE, TRUE, 7},
  };
  // Text that is not a number as a whole fails and gives 0, as 12abc does, and -1 counts as one
  // only when read as signed; a leading blank is skipped.
  for (const auto& c : cases) {
    SetDlgItemTextA(d, 103, c.text);
    // 2 is neither TRUE nor FALSE, so the call has to write the flag even when it fails.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(d, 103, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.translated) << c.text;
  }
  SetDlgItemTextA(d, 103, "1234567");
  char text[16];
  GetDlgItemTextA(d, 103, text, sizeof text);
  EXPECT_STREQ(text, "1234567") << "the limit binds typing, not the program";
  GetDlgItemTextA(d, 103, text, 6);
  EXPECT_STREQ(text, "12345");
  EXPECT_TRUE(CheckDlgButton(d, 102, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(d, 102), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, 101), BST_CHECKED) << "the program's own checks do not touch the group";
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(d, 104)), 104);
  DestroyWindow(d);
}

}  // namespace
