// dialogs: the option dialogs, the file list, About and Image Information.
#include "lantern/src/dialogs.h"

#include <cstdio>
#include <cstdlib>

#include "lantern/src/cmdline.h"
#include "lantern/src/display.h"
#include "lantern/src/drawpict.h"
#include "lantern/src/filelist.h"
#include "lantern/src/picinfo.h"
#include "lantern/src/resource.h"
#include "lantern/src/slideshow.h"

using namespace win;

namespace {

// Both edit fields of Display Options hold at most this many characters.
constexpr int kFieldChars = 5;

// Sixteen bytes hold the longest 32-bit value, "-2147483648", which needs eleven characters and
// the terminator.
void SetFieldNumber(HWND dialog, int id, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(value));
  SetDlgItemTextA(dialog, id, text);
}

// The decimal value of the first characters of a field: leading white space,
// an optional sign, digits up to the first non-digit, 0 without digits. Five
// characters cannot leave the range of an int.
int32_t FieldNumber(HWND dialog, int id) {
  // The buffer starts empty, so a field that is blank or can't be read gives 0. GetDlgItemTextA
  // counts the terminator in the size it is given, so six bytes take at most kFieldChars
  // characters.
  char text[kFieldChars + 1] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return int32_t(std::atoi(text));
}

// WM_COMMAND carries the control's id in the low word of wParam and the control's notification
// code in the high word.
WORD CommandId(WPARAM wParam) { return LOWORD(wParam); }
WORD Notification(WPARAM wParam) { return HIWORD(wParam); }

}  // namespace

// --- Display Options ----------------------------------------------------------------------------

INT_PTR DisplayOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      SendDlgItemMessageA(dialog, IDC_REPEATS, EM_LIMITTEXT, kFieldChars, 0);
      SendDlgItemMessageA(dialog, IDC_DELAY, EM_LIMITTEXT, kFieldChars, 0);
      // -1 is the stored form of "without end". It is never shown as a number: the repeats field
      // then stays empty and disabled, and the Unlimited button carries the state.
      bool unlimited = repeatCount == -1;
      if (!unlimited) SetFieldNumber(dialog, IDC_REPEATS, repeatCount);
      EnableWindow(GetDlgItem(dialog, IDC_REPEATS), unlimited ? FALSE : TRUE);
      CheckDlgButton(dialog, IDC_UNLIMITED, unlimited ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_SPECIFY, unlimited ? BST_UNCHECKED : BST_CHECKED);
      SetFieldNumber(dialog, IDC_DELAY, delaySeconds);
      return TRUE;
    }
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDC_UNLIMITED:
        case IDC_SPECIFY: {
          // Both buttons also send other notifications, such as focus changes where their style
          // asks for them; only a click may switch the choice.
          if (Notification(wParam) != BN_CLICKED) return TRUE;
          // The pair is kept exclusive here by hand: the clicked button is marked, its partner is
          // cleared, and the repeats field is usable only while Specify is marked.
          int other = CommandId(wParam) == IDC_UNLIMITED ? IDC_SPECIFY : IDC_UNLIMITED;
          CheckDlgButton(dialog, CommandId(wParam), BST_CHECKED);
          CheckDlgButton(dialog, other, BST_UNCHECKED);
          bool unlimited = IsDlgButtonChecked(dialog, IDC_UNLIMITED) == BST_CHECKED;
          EnableWindow(GetDlgItem(dialog, IDC_REPEATS), unlimited ? FALSE : TRUE);
          return TRUE;
        }
        case IDOK:
          // The repeats field is read only when Unlimited is off, so text left in the disabled
          // field has no effect. An empty field gives 0, and a typed -1 is stored as the same
          // value that Unlimited uses.
          repeatCount = IsDlgButtonChecked(dialog, IDC_UNLIMITED) == BST_CHECKED ? -1 : FieldNumber(dialog, IDC_REPEATS);
          delaySeconds = FieldNumber(dialog, IDC_DELAY);
          EndDialog(dialog, 1);
          return TRUE;
        // The settings are written only under IDOK, so leaving this way keeps the old values. The
        // result 0 tells the caller that nothing was accepted.
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      return TRUE;
  }
  // FALSE hands the message to the dialog manager for its default handling; TRUE in the branches
  // above means it has been dealt with.
  return FALSE;
}

// --- Window Options -----------------------------------------------------------------------------

INT_PTR WindowOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // The loop needs the four button ids to be consecutive and each to equal the template id
      // plus its divisor: a sizeMode of 3 marks the button DLG_WINDOWOPTIONS + 3. IDOK undoes the
      // same sum to get the divisor back.
      for (int id = IDC_ACTUALSIZE; id <= IDC_QUARTERSIZE; id++)
        CheckDlgButton(dialog, id, id == DLG_WINDOWOPTIONS + sizeMode ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND: {
      int id = CommandId(wParam);
      if (id >= IDC_ACTUALSIZE && id <= IDC_QUARTERSIZE) {
        // Clicks only change the marks; sizeMode itself waits for OK, so Cancel has nothing to
        // restore.
        if (Notification(wParam) == BN_CLICKED)
          for (int other = IDC_ACTUALSIZE; other <= IDC_QUARTERSIZE; other++)
            CheckDlgButton(dialog, other, other == id ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
      }
      if (id == IDOK) {
        // The first marked size wins; with none marked the divisor stays.
        for (int button = IDC_ACTUALSIZE; button <= IDC_QUARTERSIZE; button++) {
          if (IsDlgButtonChecked(dialog, button) == BST_CHECKED) {
            sizeMode = button - DLG_WINDOWOPTIONS;
            break;
          }
        }
        EndDialog(dialog, 1);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    }
  }
  return FALSE;
}

// --- File List ----------------------------------------------------------------------------------

namespace {

// A walk ends at the list's closing node, which has no successor and is not an entry. The null
// test covers a missing node, so callers may pass on whatever a link held.
bool ListEnd(const CvNode* node) { return node == nullptr || node->successor == nullptr; }

// Empties the list box, fills it from the file list and enables Delete
// exactly when there is an entry.
void FillFileList(HWND dialog) {
  SendDlgItemMessageA(dialog, IDC_FILES, LB_RESETCONTENT, 0, 0);
  for (CvNode* node = fileList.head; !ListEnd(node); node = node->successor) {
    // The cast from node to entry is valid only while the node is the first member of FileEntry.
    auto* entry = reinterpret_cast<FileEntry*>(node);
    // Entries are added in list order because a row's index in the box is later used as the
    // entry's position in fileList. A sorting list box would break that match, and Delete would
    // then remove the wrong file.
    SendDlgItemMessageA(dialog, IDC_FILES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->name));
  }
  EnableWindow(GetDlgItem(dialog, IDC_DELETE), CvIsListEmpty(&fileList) ? FALSE : TRUE);
}

// Counts from 0 and gives null for a position past the last entry. On an empty list the head is
// already the closing node, so position 0 gives null too.
FileEntry* EntryAt(int position) {
  CvNode* node = fileList.head;
  for (int i = 0; i < position && !ListEnd(node); i++) node = node->successor;
  return ListEnd(node) ? nullptr : reinterpret_cast<FileEntry*>(node);
}

void DeleteSelected(HWND dialog) {
  LRESULT selected = SendDlgItemMessageA(dialog, IDC_FILES, LB_GETCURSEL, 0, 0);
  // Without a selection the list box answers LB_ERR, and the click then changes nothing.
  if (selected == LB_ERR || selected < 0) return;
  FileEntry* entry = EntryAt(int(selected));
  if (entry == nullptr) return;
  // A stopped show that was to load this entry next goes on with the entry
  // after it, or ends its pass when there is none.
  if (entry == currentEntry) {
    // The successor has to be read before DeleteFileEntry takes the entry out of the list. With
    // entries A, B, C and currentEntry at B, deleting B moves it to C; deleting C when it is
    // current leaves null, because only the closing node follows.
    CvNode* next = entry->node.successor;
    currentEntry = ListEnd(next) ? nullptr : reinterpret_cast<FileEntry*>(next);
  }
  DeleteFileEntry(int(selected));
  // Refilling renumbers the rows to match the shortened list and drops the selection, so each
  // further deletion needs a new choice. It also disables Delete once the list is empty.
  FillFileList(dialog);
}

}  // namespace

INT_PTR FileListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillFileList(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDC_DELETE:
          if (Notification(wParam) == BN_CLICKED) DeleteSelected(dialog);
          return TRUE;
        // Both ways out give the same result, because deletions take effect at once and there is
        // nothing left to accept or undo.
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, 1);
          return TRUE;
      }
      return TRUE;  // list box notifications are taken and ignored
  }
  return FALSE;
}

// --- About --------------------------------------------------------------------------------------

INT_PTR AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (CommandId(wParam) == IDOK) EndDialog(dialog, 1);
      if (CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

// --- Image Information --------------------------------------------------------------------------

namespace {

void SetInformation(HWND dialog, const char* type, const char* size, const char* depth, const char* planes,
                    const char* palette) {
  SetDlgItemTextA(dialog, IDC_INFOTYPE, type);
  SetDlgItemTextA(dialog, IDC_INFOSIZE, size);
  SetDlgItemTextA(dialog, IDC_INFODEPTH, depth);
  SetDlgItemTextA(dialog, IDC_INFOPLANES, planes);
  SetDlgItemTextA(dialog, IDC_INFOPALETTE, palette);
}

}  // namespace

INT_PTR InformationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Any text from the template is cleared, so the fields stay blank until the first refresh
      // with a picture.
      SetInformation(dialog, "", "", "", "", "");
      return TRUE;
    case WM_USER:
      // The refresh request; without a picture the old values stay.
      if (wParam == 0 && lParam == 0 && currentPicture != nullptr) {
        // The record can live on the stack because the controls keep their own copy of the text
        // they are given.
        PictureInfo info;
        DescribePicture(currentPicture, &info);
        SetInformation(dialog, info.type, info.size, info.depth, info.planes, info.palette);
      }
      return TRUE;
    case WM_COMMAND:
      // Escape in the window closes it as the menu command does, which also
      // takes the check mark off the menu item.
      if (LOWORD(wParam) == IDCANCEL && GetParent(dialog) != nullptr)
        PostMessageA(GetParent(dialog), WM_COMMAND, IDM_INFORMATION, 0);
      return TRUE;
    case WM_CLOSE:
      // A modeless dialog is ended with DestroyWindow; EndDialog is for modal ones. infoWindow is
      // cleared with it, since the drawing sends its refresh to any handle that is not null.
      DestroyWindow(dialog);
      if (infoWindow == dialog) infoWindow = nullptr;
      return TRUE;
  }
  return FALSE;
}

// --- Opening them -------------------------------------------------------------------------------

INT_PTR RunModalDialog(HINSTANCE instance, WORD templateId, HWND owner) {
  DLGPROC proc = nullptr;
  switch (templateId) {
    case DLG_DISPLAYOPTIONS: proc = DisplayOptionsProc; break;
    case DLG_WINDOWOPTIONS: proc = WindowOptionsProc; break;
    case DLG_FILELIST: proc = FileListProc; break;
    case DLG_ABOUT: proc = AboutProc; break;
    // Any other template, DLG_INFORMATION included, is refused with -1, the value DialogBoxParamA
    // itself gives when it fails.
    default: return -1;
  }
  // This returns only after the procedure has called EndDialog, and passes on the value given
  // there. The owner is disabled in the meantime.
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, proc, 0);
}

int OpenInformationWindow(HINSTANCE instance, HWND owner) {
  // At most one window is open at a time; asking again counts as success and leaves the existing
  // window as it is.
  if (infoWindow != nullptr) return 1;
  infoWindow = CreateDialogParamA(instance, MAKEINTRESOURCEA(DLG_INFORMATION), owner, InformationProc, 0);
  // After a failure infoWindow is null again, so a later call can make a new attempt.
  if (infoWindow == nullptr) return 0;
  ShowWindow(infoWindow, SW_SHOW);
  // WM_INITDIALOG has left the fields blank, so the values are requested here instead of waiting
  // for the next drawing to send them.
  if (currentPicture != nullptr) SendMessageA(infoWindow, WM_USER, 0, 0);
  return 1;
}

void CloseInformationWindow() {
  // SendMessageA returns after WM_CLOSE has been handled, so the window is gone before the handle
  // is cleared. The assignment below also drops a handle whose window no longer exists and so
  // could not answer.
  if (infoWindow != nullptr) SendMessageA(infoWindow, WM_CLOSE, 0, 0);
  infoWindow = nullptr;
}
