// filedlgs: the commands that go through the platform's file dialogs (List >
// Save, List > Add, File > Open) and the folders they remember in lantern.ini.
#include "lantern/src/filedlgs.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "lantern/src/display.h"
#include "lantern/src/drawpict.h"
#include "lantern/src/filelist.h"
#include "lantern/src/lantern.h"
#include "resio/loadimg.h"
#include "resio/pictops.h"

using namespace win;

DWORD filterIndex = 1;

static const char SETTINGS_FILE[] = "lantern.ini";
static const char SETTINGS_SECTION[] = "Paths";

// The filters of both open dialogs, as (shown text, patterns) pairs ended by
// an empty text.
static const char OPEN_FILTERS[] =
    "Bitmap image files\0*.BMP;*.DIB;*.RLE\0"
    "Other image files\0*.PCX;*.GIF;*.TGA;*.IFF\0"
    "File lists\0*.LST\0"
    "All files\0*.*\0";
static const char SAVE_FILTERS[] =
    "File lists\0*.LST\0"
    "All files\0*.*\0";

// A remembered folder is at most this long.
constexpr size_t FOLDER_MAX = 255;
// The longest full path a chosen file may have (a 260-character buffer).
constexpr size_t FULL_PATH_MAX = 259;

static void ReadFolder(const char* key, char* folder) {
  GetPrivateProfileStringA(SETTINGS_SECTION, key, "", folder, FOLDER_MAX + 1, SETTINGS_FILE);
}

static void PrepareDialog(OPENFILENAMEA* ofn, HWND owner, const char* filters, DWORD index, char* buffer,
                          DWORD size, const char* folder, const char* title, DWORD flags) {
  std::memset(ofn, 0, sizeof(*ofn));
  ofn->lStructSize = sizeof(*ofn);
  ofn->hwndOwner = owner;
  ofn->lpstrFilter = filters;
  ofn->nFilterIndex = index;
  std::memset(buffer, 0, size);  // so a result's end shows whether a second text follows
  ofn->lpstrFile = buffer;
  ofn->nMaxFile = size;
  ofn->lpstrInitialDir = folder;  // empty: the dialog chooses
  ofn->lpstrTitle = title;
  ofn->Flags = flags;
}

// The result of an open dialog with multiple selection allowed holds a second
// text after its first NUL only when several files were chosen (the folder,
// then the names). Such a result always ends with two NULs, so the byte after
// the first text is there to look at.
static bool IsMultipleSelection(const char* result) { return result[std::strlen(result) + 1] != '\0'; }

// The last folder separator of a name ("\" or "/", both count as they do
// everywhere in the program's names), or null.
static const char* LastSeparator(const char* name) {
  const char* slash = std::strrchr(name, '\\');
  const char* other = std::strrchr(name, '/');
  return other != nullptr && (slash == nullptr || other > slash) ? other : slash;
}

void RememberDirectory(const char* key, const char* result, bool multipleSelection) {
  char folder[FOLDER_MAX + 1];
  size_t length = std::strlen(result);
  if (!multipleSelection) {
    // One file: the text before its last folder separator; a file in a
    // drive's root gives the drive letter and colon.
    const char* slash = LastSeparator(result);
    const char* colon = std::strrchr(result, ':');
    if (slash != nullptr) {
      length = size_t(slash - result);
    } else if (colon != nullptr) {
      length = size_t(colon - result);
    }
  }
  if (length > FOLDER_MAX) length = FOLDER_MAX;
  std::memcpy(folder, result, length);
  folder[length] = '\0';
  WritePrivateProfileStringA(SETTINGS_SECTION, key, folder, SETTINGS_FILE);
}

// --- List > Save -----------------------------------------------------------------------------------------

// The folder of a chosen name, for the new file that is written beside it:
// the text before its last folder separator, the separator itself for a
// file in a root folder ("\\x.lst", "C:\\x.lst"), the drive for a name such
// as "C:x.lst", and "." for a bare name.
static void FolderOf(const char* name, char* folder, size_t size) {
  const char* slash = LastSeparator(name);
  const char* colon = std::strrchr(name, ':');
  size_t length = 0;
  if (slash != nullptr) {
    length = size_t(slash - name);
    if (length == 0 || name[length - 1] == ':') length++;  // keep the root's separator
  } else if (colon != nullptr) {
    length = size_t(colon - name) + 1;
  }
  if (length == 0 || length >= size) {
    std::snprintf(folder, size, ".");
    return;
  }
  std::memcpy(folder, name, length);
  folder[length] = '\0';
}

// The list file takes the permissions the chosen file had, or those a newly
// created file gets; the new file beside it was made readable by its owner only.
static void CopyPermissions(const std::string& newFile, const std::string& target) {
  struct stat st;
  mode_t mode;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::chmod(newFile.c_str(), mode);
}

static void WriteError(HWND owner, const char* text) { MessageBoxA(owner, text, "Lantern", MB_OK | MB_ICONERROR); }

// Writes every entry's name and a line end (carriage return, line feed) to
// an open file; false on a write error.
static bool WriteEntries(FILE* file) {
  for (CvNode* node = fileList.head; node->successor != nullptr; node = node->successor) {
    const FileEntry* entry = reinterpret_cast<const FileEntry*>(node);
    std::fputs(entry->name, file);
    std::fputs("\r\n", file);
    if (std::ferror(file)) return false;
  }
  return true;
}

int SaveFileList(HWND owner) {
  char folder[FOLDER_MAX + 1];
  ReadFolder("FileLists", folder);
  char name[260];
  OPENFILENAMEA ofn;
  PrepareDialog(&ofn, owner, SAVE_FILTERS, 1, name, sizeof(name), folder, "Save File List",
                OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  if (!GetSaveFileNameA(&ofn)) return 0;
  RememberDirectory("FileLists", name, false);

  // The list goes to a new file beside the chosen one, which replaces it only
  // once every line is written: a write error leaves the earlier file as it was.
  // A file that could not be opened for writing is not replaced either.
  // A chosen name that is a link: the file it leads to is replaced, as
  // writing through the link would, and the link stays.
  std::string target = HostPath(name);
  bool linked = false;
  struct stat link;
  char resolved[PATH_MAX];
  if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::realpath(target.c_str(), resolved) != nullptr) {
    target = resolved;
    linked = true;
  }
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    WriteError(owner, "Cannot open file for writing");
    return 0;
  }
  char besideFolder[PATH_MAX];
  char besideName[MAX_PATH];
  FolderOf(linked ? target.c_str() : name, besideFolder, sizeof(besideFolder));
  if (GetTempFileNameA(besideFolder, "lst", 0, besideName) == 0) {
    WriteError(owner, "Cannot open file for writing");
    return 0;
  }
  std::string newFile = HostPath(besideName);
  FILE* file = win::fopen(besideName, "wb");
  if (file == nullptr) {
    win::remove(besideName);
    WriteError(owner, "Cannot open file for writing");
    return 0;
  }
  bool written = WriteEntries(file);
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    win::remove(besideName);
    WriteError(owner, "File write error");
    return 0;
  }
  CopyPermissions(newFile, target);
  if (std::rename(newFile.c_str(), target.c_str()) != 0) {
    win::remove(besideName);
    WriteError(owner, "Cannot open file for writing");
    return 0;
  }
  return 1;
}

// --- List > Add ------------------------------------------------------------------------------------------

int AddFilesDialog(HWND owner) {
  char folder[FOLDER_MAX + 1];
  ReadFolder("Images", folder);
  char result[16384];
  OPENFILENAMEA ofn;
  PrepareDialog(&ofn, owner, OPEN_FILTERS, filterIndex, result, sizeof(result), folder, "Add File",
                OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  if (!GetOpenFileNameA(&ofn)) return 0;
  bool multiple = IsMultipleSelection(result);
  RememberDirectory("Images", result, multiple);
  filterIndex = ofn.nFilterIndex;

  // A full path longer than FULL_PATH_MAX characters is passed over (cut, it
  // would name another file); the result is then 0, since not every chosen
  // file was added. The entries added before and after it stay, and the menus
  // are already up to date (every addition updates them).
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  int added = 1;
  bool passedOver = false;
  if (!multiple) {
    if (std::strlen(result) > FULL_PATH_MAX) {
      passedOver = true;
    } else {
      added = AddPath(owner, result);
    }
  } else {
    // A multiple selection: the folder, then each name, each ended by a NUL,
    // and one more NUL at the end. Each full path is the folder, "\" and the
    // name; a root folder ("C:\") already ends in its separator.
    const char* selectionFolder = result;
    size_t folderLength = std::strlen(selectionFolder);
    char last = folderLength > 0 ? selectionFolder[folderLength - 1] : '\0';
    const char* separator = last == '\\' || last == '/' ? "" : "\\";
    for (const char* name = result + folderLength + 1; *name != '\0'; name += std::strlen(name) + 1) {
      char path[FULL_PATH_MAX + 1];
      int length = std::snprintf(path, sizeof(path), "%s%s%s", selectionFolder, separator, name);
      if (length < 0 || size_t(length) > FULL_PATH_MAX) {
        passedOver = true;
        continue;
      }
      added = AddPath(owner, path);
      if (added == 0) break;
    }
  }
  SetCursor(previous);
  return passedOver ? 0 : added;
}

// --- File > Open -----------------------------------------------------------------------------------------

int OpenPictureDialog(HWND owner) {
  char folder[FOLDER_MAX + 1];
  ReadFolder("Images", folder);
  char path[4096];
  OPENFILENAMEA ofn;
  PrepareDialog(&ofn, owner, OPEN_FILTERS, filterIndex, path, sizeof(path), folder, "Open File",
                OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  int loaded = 0;
  if (GetOpenFileNameA(&ofn)) {
    RememberDirectory("Images", path, false);
    filterIndex = ofn.nFilterIndex;
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    FreePicture(currentPicture);
    currentPicture = LoadPicture(path);
    if (currentPicture == nullptr) {
      SetCursor(previous);
      MessageBoxA(owner, "Cannot load file", "Lantern", MB_OK | MB_ICONERROR);
      return 0;
    }
    SetWindowTextA(owner, path);
    SetCursor(previous);
    loaded = 1;
  }
  // After a load and after a cancel alike the current picture, if any, is
  // drawn again.
  CheckWindowFit(owner);
  PostMessageA(owner, WM_DRAWPICTURE, 0, 0);
  return loaded;
}
