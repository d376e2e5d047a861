// The Qt host's dialogs and modal exchanges: a dialog from its template at
// the dialog-unit places, driven by the user through the Qt controls, with
// the program's changes shown back; message boxes; file dialogs; the help
// viewer.
#ifdef LANTERN_HAVE_QT
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <cstring>
#include <string>
#include <vector>

#include "platform/userimpl.h"
#include "tests/common/testenv.h"
#include "tests/qt/qt_fixture.h"

using namespace win;
using qt_test::WhenReady;

namespace {

// Drives dialogs, message boxes, file dialogs and the help viewer through their Qt widgets and
// checks what the Win32 calls hand back. A modal call blocks until it is answered, so a test first
// queues the user's steps with WhenReady, whose timer fires from Qt's loop, and makes the call
// afterwards. OptionsProc copies what the dialog reports into g_seen, which SetUp clears and the
// checks read when the controls are gone. The modeless dialog has no loop of its own, so its test
// pumps with PumpUntil.
const DialogItemTemplate kItems[] = {
    {"BUTTON", "Repetitions", IDC_STATIC, BS_GROUPBOX, 5, 5, 95, 41},
    {"BUTTON", "&Unlimited", 101, BS_AUTORADIOBUTTON, 10, 15, 45, 10},
    {"BUTTON", "&Specify", 102, BS_AUTORADIOBUTTON, 10, 30, 45, 10},
    {"EDIT", "", 103, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 60, 30, 32, 12},
    {"STATIC", "&Delay", IDC_STATIC, SS_LEFT, 5, 50, 20, 8},
    {"LISTBOX", "", 105, LBS_NOTIFY | WS_BORDER, 110, 5, 60, 60},
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 70, 40, 12},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 60, 70, 40, 12},
};
// 180 by 87 is in dialog units, not pixels. The style has no WS_VISIBLE, so a modeless dialog made
// from it stays hidden until ShowWindow.
const DialogTemplate kDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 6, 18, 180, 87, "Options", kItems,
                                int(std::size(kItems))};

struct Seen {
  std::vector<std::string> notes;  // "id/code"
  std::string text;
  // 9 is neither BST_UNCHECKED (0) nor BST_CHECKED (1), so a dialog that ended without reaching
  // the Ok or Cancel branch fails the checks.
  UINT unlimited = 9, specify = 9;
  // LB_GETCURSEL gives LB_ERR (-1) without a selection; -2 keeps "not asked" apart from that.
  LRESULT line = -2;
};
Seen g_seen;

// Answers TRUE for what it handled. The control values are read out before EndDialog, since the
// test looks at them after the modal call has returned and the controls are gone.
INT_PTR OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CheckRadioButton(dialog, 101, 102, 101);
      SetDlgItemTextA(dialog, 103, "5");
      for (const char* line : {"one", "two", "three"}) SendDlgItemMessageA(dialog, 105, LB_ADDSTRING, 0, LPARAM(line));
      return TRUE;
    case WM_COMMAND: {
      // The low word is the control's id and the high word its notification code: a new selection
      // in list box 105 sends LBN_SELCHANGE (1) and is kept as 105/1.
      g_seen.notes.push_back(std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        char text[32];
        GetDlgItemTextA(dialog, 103, text, sizeof text);
        g_seen.text = text;
        g_seen.unlimited = IsDlgButtonChecked(dialog, 101);
        g_seen.specify = IsDlgButtonChecked(dialog, 102);
        g_seen.line = SendDlgItemMessageA(dialog, 105, LB_GETCURSEL, 0, 0);
        EndDialog(dialog, LOWORD(wParam));
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Goes from the control's id to its handle and on to the Qt widget that shows it. The cast gives
// null when that widget is not a T, so the argument also states the expected Qt class.
template <typename T>
T* ControlOf(HWND dialog, int id) {
  return qobject_cast<T*>(qt::ControlWidgetFor(GetDlgItem(dialog, id)));
}

bool Has(const std::string& note) {
  for (const std::string& n : g_seen.notes)
    if (n == note) return true;
  return false;
}

class QtDialogTest : public qt_test::QtHostTest {
 protected:
  // The dialog is registered after the base SetUp, because that resets the layer. The table is
  // static, so it outlives this call and is there when a test asks for resource 100.
  void SetUp() override {
    QtHostTest::SetUp();
    g_seen = Seen{};
    static const ResourceEntry res[] = {{ResourceKind::Dialog, MAKEINTRESOURCEA(100), &kDialog}};
    RegisterResources(GetModuleHandleA(nullptr), res, 1);
  }
};

// The program fills the dialog; the user picks the other radio button,
// types a number, chooses a line and presses Enter (the default button).
TEST_F(QtDialogTest, ModalDialogRoundTrip) {
  OnQt([&] {
    HWND dialog = nullptr;
    WhenReady(
        [&] {
          dialog = user::TopmostDialog();
          return dialog != nullptr && qt::DialogWidgetFor(dialog) != nullptr && qt::DialogWidgetFor(dialog)->isVisible();
        },
        [&] {
          QWidget* window = qt::DialogWidgetFor(dialog);
          EXPECT_EQ(window->windowTitle(), "Options");

          // What the program set at WM_INITDIALOG is shown.
          EXPECT_TRUE(ControlOf<QRadioButton>(dialog, 101)->isChecked());
          EXPECT_EQ(ControlOf<QLineEdit>(dialog, 103)->text(), "5");
          EXPECT_EQ(ControlOf<QListWidget>(dialog, 105)->count(), 3);

          // Places in dialog units through the dialog font's base units.
          int bx, by;
          qt::DialogBaseUnits(&bx, &by);
          QWidget* edit = ControlOf<QLineEdit>(dialog, 103);
          // Four horizontal units make one base width and eight vertical ones a base height: with
          // a base of 8 by 16 the edit at 60, 30 lies at pixel 120, 60. Multiplying before
          // dividing keeps the fraction; a base width of 7 gives 105, not 60.
          EXPECT_EQ(edit->geometry().topLeft(), QPoint(60 * bx / 4, 30 * by / 8));
          EXPECT_EQ(window->size(), QSize(180 * bx / 4, 87 * by / 8));
          EXPECT_TRUE(ControlOf<QPushButton>(dialog, IDOK)->isDefault());

          QTest::mouseClick(ControlOf<QRadioButton>(dialog, 102), Qt::LeftButton);
          QLineEdit* e = ControlOf<QLineEdit>(dialog, 103);
          e->selectAll();
          QTest::keyClicks(e, "12");
          ControlOf<QListWidget>(dialog, 105)->setCurrentRow(2);
          // The program hears of the edits through its own messages, so Enter waits until the
          // change was noted. This step runs after the enclosing one has returned: it may use
          // `dialog`, which lives in the test body, but not locals such as `window` or `e`.
          WhenReady([] { return Has("103/" + std::to_string(EN_CHANGE)); },
                    [&] {
                      // The layer unchecked the first button of the group.
                      EXPECT_FALSE(ControlOf<QRadioButton>(dialog, 101)->isChecked());
                      EXPECT_TRUE(ControlOf<QRadioButton>(dialog, 102)->isChecked());
                      QTest::keyClick(qt::DialogWidgetFor(dialog), Qt::Key_Return);
                    });
        });
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), nullptr, OptionsProc, 0);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(g_seen.text, "12");
    EXPECT_EQ(g_seen.unlimited, UINT(BST_UNCHECKED));
    EXPECT_EQ(g_seen.specify, UINT(BST_CHECKED));
    EXPECT_EQ(g_seen.line, 2);
    EXPECT_TRUE(Has("102/" + std::to_string(BN_CLICKED)));
    EXPECT_TRUE(Has("105/" + std::to_string(LBN_SELCHANGE)));
    EXPECT_EQ(qt::DialogWidgetFor(dialog), nullptr);  // gone with the dialog
  });
}

TEST_F(QtDialogTest, EscapeCancelsAModelessDialog) {
  OnQt([&] {
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), nullptr, OptionsProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    QWidget* window = qt::DialogWidgetFor(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window, Qt::Key_Escape);
    // Escape arrives as a WM_COMMAND with IDCANCEL (2) and code 0, the same note a click on Cancel
    // leaves.
    EXPECT_TRUE(qt_test::PumpUntil([] { return Has("2/0"); }));
    DestroyWindow(dialog);
  });
}

struct BoxCase {
  UINT type;
  std::vector<QMessageBox::StandardButton> buttons;
  QMessageBox::StandardButton byDefault;
  QMessageBox::Icon icon;
  QMessageBox::StandardButton press;  // NoButton: Escape
  int answer;
};

TEST_F(QtDialogTest, MessageBoxesShowIconButtonsAndDefault) {
  // MB_DEFBUTTON2 moves the default to the second button, here No. Escape on a box with Ok alone
  // answers IDOK, and with a Cancel button IDCANCEL.
  const BoxCase cases[] = {
      {MB_OK | MB_ICONERROR, {QMessageBox::Ok}, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::NoButton, IDOK},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::No,
       QMessageBox::Question, QMessageBox::Yes, IDYES},
      {MB_RETRYCANCEL | MB_ICONEXCLAMATION, {QMessageBox::Retry, QMessageBox::Cancel}, QMessageBox::Retry,
       QMessageBox::Warning, QMessageBox::NoButton, IDCANCEL},
      {MB_OKCANCEL | MB_ICONINFORMATION, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Ok,
       QMessageBox::Information, QMessageBox::Ok, IDOK},
  };
  for (const BoxCase& c : cases) {
    OnQt([&] {
      WhenReady([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
                [&] {
                  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                  EXPECT_EQ(box->text(), "Something happened");
                  EXPECT_EQ(box->windowTitle(), "Lantern");
                  EXPECT_EQ(box->icon(), c.icon);
                  // The equal count together with a hit for each expected button rules out extra
                  // ones, whatever order the platform lays them out in.
                  EXPECT_EQ(box->buttons().size(), qsizetype(c.buttons.size()));
                  for (QMessageBox::StandardButton b : c.buttons) EXPECT_NE(box->button(b), nullptr);
                  EXPECT_EQ(box->defaultButton(), box->button(c.byDefault));
                  if (c.press == QMessageBox::NoButton) QTest::keyClick(box, Qt::Key_Escape);
                  else box->button(c.press)->click();
                });
      EXPECT_EQ(MessageBoxA(nullptr, "Something happened", "Lantern", c.type), c.answer) << c.type;
    });
  }
}

class QtFileDialogTest : public qt_test::QtHostTest {
 protected:
  void SetUp() override {
    QtHostTest::SetUp();
    folder = lantern_test::MakeScratchDir("qtfiles");
    // a.BMP must pass the pattern *.bmp in spite of its capitals, and c.txt must show up under
    // "All files" alone.
    for (const char* name : {"a.BMP", "b.bmp", "c.txt"}) lantern_test::WriteFile(folder + "/" + name, "x");
  }
  // The structure keeps pointers, not copies: the filter text, the buffer and `folder` have to
  // outlive the file dialog call.
  OPENFILENAMEA Request(const char* filters, char* buffer, DWORD size) const {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filters;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = size;
    ofn.lpstrInitialDir = folder.c_str();
    return ofn;
  }
  std::string folder;
};

// The names the dialog lists under its current filter.
QStringList Listed(QFileDialog* dialog) {
  QStringList out;
  auto* view = dialog->findChild<QAbstractItemView*>("listView");
  if (view == nullptr) return out;
  QModelIndex root = view->rootIndex();
  for (int i = 0; i < view->model()->rowCount(root); ++i) out << view->model()->index(i, 0, root).data().toString();
  out.sort();
  return out;
}

TEST_F(QtFileDialogTest, OpenDialogFiltersWithoutCaseAndHandsBackASelection) {
  OnQt([&] {
    char buffer[512] = "";
    // The filter is a run of label and pattern pairs, each string ended by a null; the terminator
    // of the literal itself adds the second null that ends the list.
    OPENFILENAMEA ofn = Request("Bitmaps\0*.bmp;*.dib\0All files\0*.*\0", buffer, sizeof buffer);
    ofn.nFilterIndex = 1;
    ofn.lpstrTitle = "Add File";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT;
    WhenReady(
        [] {
          auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
          return d != nullptr && Listed(d).size() == 2;  // the folder is read in the background
        },
        [&] {
          auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
          EXPECT_EQ(d->windowTitle(), "Add File");
          // Each pair becomes one Qt filter, with spaces for the semicolons. "*.*" turns into "*",
          // since Qt's pattern would want a dot in the name.
          EXPECT_EQ(d->nameFilters(), QStringList({"Bitmaps (*.bmp *.dib)", "All files (*)"}));
          EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
          EXPECT_EQ(Listed(d), QStringList({"a.BMP", "b.bmp"}));
          d->selectNameFilter("All files (*)");
          // `d` is captured by value because the variable is gone when this runs; the dialog
          // itself stays alive while GetOpenFileNameA waits.
          WhenReady([d] { return Listed(d).size() == 3; },
                    [d] {
                      // The user picks two files in the list.
                      auto* view = d->findChild<QAbstractItemView*>("listView");
                      QModelIndex root = view->rootIndex();
                      view->clearSelection();
                      for (int i = 0; i < view->model()->rowCount(root); ++i) {
                        QModelIndex index = view->model()->index(i, 0, root);
                        if (index.data().toString() != "b.bmp")
                          view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                      }
                      // accept() is protected in QFileDialog, so it is called by name through the
                      // meta-object.
                      QMetaObject::invokeMethod(d, "accept");
                    });
        });
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    // The classic multiple selection: the folder, then the names.
    std::string result = buffer;
    // Without OFN_EXPLORER the folder and the names are parted by spaces, which is why one string
    // read up to the first null holds them all.
    EXPECT_NE(result.find(" a.BMP"), std::string::npos) << result;
    EXPECT_NE(result.find(" c.txt"), std::string::npos) << result;
    // Filter numbers start at 1, so 2 is the "All files" filter chosen in the dialog.
    EXPECT_EQ(ofn.nFilterIndex, 2u);
  });
}

TEST_F(QtFileDialogTest, CancelledSaveDialogGivesNothing) {
  OnQt([&] {
    char buffer[260] = "";
    OPENFILENAMEA ofn = Request("File lists\0*.LST\0", buffer, sizeof buffer);
    ofn.Flags = OFN_OVERWRITEPROMPT;
    WhenReady([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
              [] {
                auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
                EXPECT_EQ(d->windowTitle(), "Save As");
                d->reject();
              });
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
  });
}

TEST_F(QtDialogTest, HelpViewerShowsTheHelpFileAndCloses) {
  OnQt([&] {
    std::string folder = lantern_test::MakeScratchDir("qthelp");
    std::string file = folder + "/guide.hlp";
    // The .hlp file holds HTML: its title element becomes the window title and toPlainText gives
    // the body without the tags.
    lantern_test::WriteFile(file, "<html><head><title>Guide</title></head><body><h1>Lantern help</h1></body></html>");
    ASSERT_TRUE(WinHelpA(nullptr, file.c_str(), HELP_INDEX, 0));
    auto* viewer = qobject_cast<QTextBrowser*>(qt::HelpViewer());
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->toPlainText().contains("Lantern help"));
    EXPECT_EQ(viewer->windowTitle(), "Guide");
    WinHelpA(nullptr, file.c_str(), HELP_QUIT, 0);
    // Closing may delete the viewer or just hide it, and either counts.
    EXPECT_TRUE(qt_test::PumpUntil([] { return qt::HelpViewer() == nullptr || !qt::HelpViewer()->isVisible(); }));
  });
}

}  // namespace
#endif
