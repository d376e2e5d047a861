// Common dialogs: the open and save dialogs. The host (or a queued result)
// chooses files; this side checks them as the dialog would (must exist,
// overwrite prompt) and writes the result in the form the program asked for.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>

#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "platform/userimpl.h"

namespace win {
namespace user {
namespace {

// Runs the open and save file dialogs through one routine, told apart by a flag. RunFileDialog
// turns the program's OPENFILENAMEA into a host request, then takes a choice and checks it, over
// and over, until one passes or the user cancels; only a passed choice is written back. Choices
// come from a shared queue first and from the host once that queue is empty. They stay host paths
// until the result is written, when ProgramPath gives them drive letters and backslashes.
struct QueuedFiles {
  bool cancel;
  std::vector<std::string> paths;
  int filterIndex;
};

std::deque<QueuedFiles> g_queue;
std::vector<testing::ShownFileDialog> g_shown;

// At most this many filter pairs are read from a program's filter text.
constexpr int kMaxFilters = 64;

bool Exists(const std::string& hostPath) {
  std::error_code ec;
  return std::filesystem::is_regular_file(hostPath, ec);
}

// Keeps the root as "/" and gives "." for a bare name, so the result can always be handed to a
// directory check.
std::string Folder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies what the host needs out of the program's structure, so that the host never reads the
// program's pointers itself.
host::FileDialogRequest MakeRequest(const OPENFILENAMEA& ofn, bool save) {
  host::FileDialogRequest r{};
  r.owner = IsWindow(ofn.hwndOwner) ? ofn.hwndOwner : nullptr;
  r.save = save;
  r.title = ofn.lpstrTitle ? ofn.lpstrTitle : "";
  if (ofn.lpstrInitialDir != nullptr && *ofn.lpstrInitialDir != '\0') r.initialDir = HostPath(ofn.lpstrInitialDir);
  // lpstrFile is both input and output; strnlen keeps the read inside nMaxFile even when the
  // buffer has no terminator.
  if (ofn.lpstrFile != nullptr && ofn.nMaxFile > 0) r.initialName.assign(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile));
  // The filter text is a run of null-ended strings, name then patterns, closed by an empty string:
  // "Bitmaps\0*.bmp\0\0" gives one pair.
  if (const char* f = ofn.lpstrFilter) {
    for (int i = 0; i < kMaxFilters && *f != '\0'; ++i) {
      std::string shown = f;
      f += shown.size() + 1;
      std::string patterns = f;
      f += patterns.size() + 1;
      r.filters.emplace_back(shown, patterns);
      // An empty pattern string may be the closing one, so f may now point past the text and must
      // not be read again.
      if (patterns.empty()) break;
    }
  }
  r.filterIndex = int(ofn.nFilterIndex);
  r.multiSelect = (ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
  r.fileMustExist = (ofn.Flags & OFN_FILEMUSTEXIST) != 0;
  // A file that must exist needs an existing folder, so either flag turns the folder check on.
  r.pathMustExist = (ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0;
  r.overwritePrompt = save && (ofn.Flags & OFN_OVERWRITEPROMPT) != 0;
  return r;
}

// One choice of the user: from the queue, else from the host.
bool Choose(const host::FileDialogRequest& request, host::FileDialogResult* result) {
  *result = host::FileDialogResult{};
  if (!g_queue.empty()) {
    QueuedFiles q = g_queue.front();
    // The entry is used up even if it is a cancel or is refused later, so a refused choice is
    // followed by the next queued one.
    g_queue.pop_front();
    if (q.cancel) return false;
    result->paths = q.paths;
    result->filterIndex = q.filterIndex;
    // A queued result without paths counts as a cancel. Acceptable and WriteResult rely on this,
    // as both read paths[0] unchecked.
    return !result->paths.empty();
  }
  return host::CurrentHost().ShowFileDialog(request, result) && !result->paths.empty();
}

// What the dialog itself would refuse before closing; a refused choice
// leaves the user in the dialog, who chooses again.
bool Acceptable(const host::FileDialogRequest& request, const host::FileDialogResult& result) {
  if (!request.multiSelect && result.paths.size() != 1) return false;
  std::string folder = Folder(result.paths[0]);
  for (const auto& p : result.paths) {
    if (Folder(p) != folder) return false;  // a selection lies in one folder
    std::error_code ec;
    if (request.pathMustExist && !std::filesystem::is_directory(Folder(p), ec)) {
      hostlog::Line("file-dialog refused " + hostlog::Quote(p) + " no-folder");
      return false;
    }
    if (request.fileMustExist && !Exists(p)) {
      hostlog::Line("file-dialog refused " + hostlog::Quote(p) + " missing");
      return false;
    }
  }
  // Only the first path is looked at. Any answer but Yes refuses the choice, which sends the user
  // back to choose again.
  if (request.overwritePrompt && Exists(result.paths[0])) {
    std::string text = ProgramPath(result.paths[0]) + " already exists.\nDo you want to replace it?";
    std::string caption = request.title.empty() ? "Save As" : request.title;
    if (MessageBoxA(request.owner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) !=
        IDYES)
      return false;
  }
  return true;
}

// Writes the result into the program's buffer; false when it does not fit.
bool WriteResult(OPENFILENAMEA* ofn, const host::FileDialogResult& result, std::string* logged) {
  std::string text;
  WORD offset = 0, extension = 0;
  bool many = result.paths.size() > 1;
  if (!many) {
    text = ProgramPath(result.paths[0]);
    // Both offsets count from the start of the program's path: "C:\pics\a.bmp" gives file offset 8
    // and extension offset 10. The colon covers a path with no backslash after its drive.
    size_t slash = text.find_last_of("\\:");
    offset = WORD(slash == std::string::npos ? 0 : slash + 1);
    size_t dot = text.find_last_of('.');
    // A dot before the file name belongs to a folder, so "C:\v1.2\readme" gets extension offset 0.
    extension = WORD(dot != std::string::npos && dot >= offset ? dot + 1 : 0);
    text.push_back('\0');
    // A caller that allows several files reads names until an empty string, so even a single path
    // needs the second null.
    if (ofn->Flags & OFN_EXPLORER && ofn->Flags & OFN_ALLOWMULTISELECT) text.push_back('\0');
  } else {
    // Several files are written as the folder once, then the bare names. Acceptable has made sure
    // that they share that folder.
    std::string folder = ProgramPath(Folder(result.paths[0]));
    char separator = (ofn->Flags & OFN_EXPLORER) ? '\0' : ' ';
    text = folder;
    // The first name starts one separator after the folder: "C:\pics" has 7 characters, so the
    // offset is 8.
    offset = WORD(folder.size() + 1);
    for (const auto& p : result.paths) {
      text.push_back(separator);
      text += Name(p);
    }
    text.push_back('\0');
    if (separator == '\0') text.push_back('\0');
  }
  // The closing nulls count towards the buffer size but are left out of the logged text.
  size_t shown = text.size();
  while (shown > 0 && text[shown - 1] == '\0') --shown;
  *logged = text.substr(0, shown);
  // The size includes the closing nulls. The 0xFFFF bound also keeps the offsets above within a
  // WORD. On failure the buffer becomes an empty string and the other fields stay as they were.
  if (text.size() > ofn->nMaxFile || text.size() > 0xFFFF) {
    if (ofn->nMaxFile > 0) ofn->lpstrFile[0] = '\0';
    return false;
  }
  std::memcpy(ofn->lpstrFile, text.data(), text.size());
  ofn->nFileOffset = offset;
  ofn->nFileExtension = extension;
  if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
    // With several files there is no single title, so the title buffer gets an empty string.
    std::string name = many ? std::string() : Name(result.paths[0]);
    // One byte is held back for the terminator, so a longer title is cut rather than refused.
    size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, name.data(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  // A filter index of 0 means that none was reported, and the program's own value stays.
  if (result.filterIndex > 0) ofn->nFilterIndex = DWORD(result.filterIndex);
  ofn->Flags &= ~OFN_READONLY;  // the read-only box is never ticked
  return true;
}

BOOL RunFileDialog(OPENFILENAMEA* ofn, bool save) {
  if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return FALSE;
  host::FileDialogRequest request = MakeRequest(*ofn, save);
  // Recorded before any choice is made, so cancelled dialogs are listed too.
  g_shown.push_back(testing::ShownFileDialog{request});
  // The owner waits while the dialog is up.
  HWND owner = request.owner;
  // Remembers whether this call disabled the owner, so that an owner the program had already
  // disabled stays disabled afterwards.
  bool disabled = owner != nullptr && IsWindowEnabled(owner);
  if (disabled) EnableWindow(owner, FALSE);
  host::FileDialogResult result;
  bool chosen = false;
  while (Choose(request, &result)) {
    if (Acceptable(request, result)) {
      chosen = true;
      break;
    }
  }
  // The owner may have been destroyed while the dialog was up, hence the second window check.
  if (disabled && IsWindow(owner)) {
    EnableWindow(owner, TRUE);
    SetFocus(owner);
  }
  std::string line = std::string("file-dialog ") + (save ? "save" : "open") + " title=" +
                     hostlog::Quote(request.title);
  if (!chosen) {
    hostlog::Line(line + " answer=cancel");
    return FALSE;
  }
  std::string text;
  bool fits = WriteResult(ofn, result, &text);
  hostlog::Line(line + " filter=" + std::to_string(ofn->nFilterIndex) + " answer=" + hostlog::Quote(text) +
                (fits ? "" : " too-long"));
  return fits ? TRUE : FALSE;
}

}  // namespace

void QueueFileResult(bool cancel, const std::vector<std::string>& hostPaths, int filterIndex) {
  g_queue.push_back(QueuedFiles{cancel, hostPaths, filterIndex});
}

// Maps a host path to the program's view through the LANTERN_DRIVE_A to LANTERN_DRIVE_Z variables.
// With LANTERN_DRIVE_C=/data, "/data/pics/a.bmp" becomes "C:\pics\a.bmp". The first matching
// letter wins, and a path under no drive folder only has its slashes turned.
std::string ProgramPath(const std::string& hostPath) {
  std::error_code ec;
  std::string full = std::filesystem::absolute(hostPath, ec).lexically_normal().string();
  if (ec) full = hostPath;
  std::string drive, rest = full;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string variable = std::string("LANTERN_DRIVE_") + d;
    const char* folder = std::getenv(variable.c_str());
    if (folder == nullptr || *folder == '\0') continue;
    std::string base = std::filesystem::path(folder).lexically_normal().string();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // The character after the base must be a slash, or "/database/a.bmp" would match the drive
    // folder "/data". A base of "/" already ends in one.
    if (full == base || (full.size() > base.size() && full.compare(0, base.size(), base) == 0 &&
                         (full[base.size()] == '/' || base == "/"))) {
      drive = {d, ':'};
      // With the base "/", the leading slash must stay as the root of the drive, so nothing is cut
      // off.
      if (base != "/") rest.assign(full.c_str() + base.size());
      // The drive folder itself becomes the drive's root, "C:\", not a bare "C:".
      if (rest.empty()) rest.push_back('/');
      break;
    }
  }
  for (char& c : rest)
    if (c == '/') c = '\\';
  return drive + rest;
}

void ResetFileDialogs() {
  g_queue.clear();
  g_shown.clear();
}

}  // namespace user

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return user::RunFileDialog(ofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return user::RunFileDialog(ofn, true); }

namespace testing {

void QueueFileDialogResult(const std::vector<std::string>& hostPaths, int filterIndex) {
  user::QueueFileResult(false, hostPaths, filterIndex);
}
void QueueFileDialogCancel() { user::QueueFileResult(true, {}, 0); }
// Returns the live list: later dialogs add to it and ResetFileDialogs empties it, so copy what
// must outlast them.
const std::vector<ShownFileDialog>& FileDialogsShown() { return user::g_shown; }

}  // namespace testing

}  // namespace win
