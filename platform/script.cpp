// The script of user actions (LANTERN_SCRIPT): one action a line, each carried out when
// the program is idle; `#` starts a comment. A line that cannot be carried
// out is logged as a script error and the script goes on.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include <fstream>

#include "platform/host.h"
#include "platform/hostlog.h"
#include "platform/internal.h"
#include "platform/userimpl.h"

namespace win::host {
namespace {

// Runs a script against the program through the same host calls that real input uses. The loaded
// lines sit in one Script object, and each call of ScriptIdle takes one step: it checks a wait,
// hands the next line to Execute, or reports the end. Two paths go round that queue:
// ScriptAnswersBox takes the next line itself when a message box opens, and a during-draw command
// is held until ScriptPixels has counted enough rows and ScriptPoll runs it. UserLeaves winds the
// program down step by step, and SnapshotIfChanged writes numbered pictures of the main window.
struct Line {
  int number;
  std::string text;
};

// Holds one command at a time. It goes from armed to due when `seen` reaches `rows`; ScriptPixels
// only marks it, and ScriptPoll carries it out and clears the slot.
struct DuringDraw {
  bool armed = false;
  bool due = false;
  long rows = 0;
  long seen = 0;
  Line command;
};

struct Script {
  bool loaded = false;
  std::vector<Line> lines;
  size_t next = 0;
  // The host time at which a wait ends. While it is set, ScriptIdle runs no line and
  // ScriptAnswersBox answers no box.
  std::optional<DWORD> waitUntil;
  DuringDraw duringDraw;
  // LANTERN_SNAPSHOTS
  bool snapshotsRead = false;
  std::string snapshotDir;
  int snapshotCount = 0;
  // The pixel version last pictured. It starts at 0, so a window whose version is still 0 gets no
  // picture.
  uint64_t snapshotVersion = 0;
};

Script& S() {
  static Script s;
  return s;
}

DWORD Now() { return CurrentHost().Now(); }

void Error(int line, const std::string& reason) {
  hostlog::Line("script-error " + std::to_string(line) + " " + hostlog::Quote(reason));
}

// Splits a line into words; a word in double quotes may hold blanks and C
// escapes.
std::vector<std::string> Words(const std::string& text, bool* ok) {
  // A quote counts only at the start of a word: a"b is one word as written, while "a"b gives two
  // words, a and b. An empty pair of quotes gives an empty word.
  std::vector<std::string> out;
  *ok = true;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    std::string word;
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < text.size()) {
          char e = text[i++];
          switch (e) {
            case 'n': word += '\n'; break;
            case 't': word += '\t'; break;
            case 'r': word += '\r'; break;
            default: word += e; break;
          }
        } else {
          word += c;
        }
      }
      // The unfinished word is still added to the result, so callers have to test `ok` before
      // using the words.
      if (!closed) *ok = false;
    } else {
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) word += text[i++];
    }
    out.push_back(word);
  }
  return out;
}

// Plain digits only: a sign, a blank or more than ten characters fail. `*out` is left alone on
// failure, so a default in it survives.
bool Number(const std::string& s, long* out) {
  if (s.empty() || s.size() > 10) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// What follows the first `skip` words of the line, unquoted when the rest
// is one quoted word.
std::string Rest(const std::string& text, int skip) {
  // Taken from the raw line so that inner blanks survive: `control 5 text a  b` with skip 3 gives
  // "a  b" with both blanks.
  size_t i = 0;
  for (int k = 0; k < skip; ++k) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  }
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  std::string rest = text.substr(i);
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
  if (rest.size() >= 2 && rest.front() == '"') {
    bool ok;
    std::vector<std::string> w = Words(rest, &ok);
    // Unquoted only when the quotes hold all of the rest. `"a" "b"` makes two words and stays as
    // written, as does an unclosed quote.
    if (ok && w.size() == 1) return w[0];
  }
  return rest;
}

std::string Absolute(const std::string& path) {
  // The file need not exist, since the path is worked out from the text and the current directory.
  // If that fails, the path is used as given.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

struct KeyName {
  const char* name;
  WPARAM vk;
  char ch;
};
constexpr KeyName kKeys[] = {
    {"space", VK_SPACE, ' '}, {"enter", VK_RETURN, 0}, {"escape", VK_ESCAPE, 0},
    {"tab", VK_TAB, 0},       {"backspace", VK_BACK, 0},
};

bool ParseKey(const std::string& word, WPARAM* vk, char* ch) {
  for (const auto& k : kKeys) {
    if (word == k.name) {
      *vk = k.vk;
      *ch = k.ch;
      return true;
    }
  }
  if (word.size() != 1) return false;
  // Any printable character but the blank, which is written `space`. `a` gives virtual key 'A'
  // with character 'a'; `+` gives virtual key 0 and only its character.
  unsigned char c = static_cast<unsigned char>(word[0]);
  if (c < 0x21 || c > 0x7E) return false;
  *ch = char(c);
  *vk = std::isalnum(c) ? WPARAM(std::toupper(c)) : WPARAM(0);
  return true;
}

// 0 means no such button; no button id has that value.
int ButtonByName(const std::string& name) {
  for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
    if (name == user::ButtonName(id)) return id;
  return 0;
}

// Carries out one line now.
void Execute(const Line& line) {
  // An error ends only this line: it is logged with the line's number and the script goes on with
  // the next one.
  bool ok;
  std::vector<std::string> w = Words(line.text, &ok);
  if (!ok) return Error(line.number, "unclosed quote");
  if (w.empty()) return;
  const std::string& cmd = w[0];
  HWND main = user::MainWindow();
  auto needMain = [&]() {
    if (main == nullptr) Error(line.number, "there is no main window");
    return main != nullptr;
  };
  long n = 0;

  if (cmd == "wait") {
    if (w.size() != 2 || !Number(w[1], &n)) return Error(line.number, "wait needs a number of milliseconds");
    // The sum may wrap round past the largest DWORD; ScriptIdle compares in a way that allows for
    // it.
    S().waitUntil = Now() + DWORD(n);
  } else if (cmd == "menu") {
    if (w.size() != 2 || !Number(w[1], &n)) return Error(line.number, "menu needs a command id");
    if (!needMain()) return;
    if (!IsWindowEnabled(main)) return Error(line.number, "the main window is disabled");
    // Only a missing item is logged. An item that was found but not posted passes without a word.
    if (host::ChooseMenuCommand(main, UINT(n)) == host::MenuChoice::NoSuchItem)
      Error(line.number, "no menu item " + w[1]);
  } else if (cmd == "key") {
    WPARAM vk;
    char ch;
    if (w.size() != 2 || !ParseKey(w[1], &vk, &ch)) return Error(line.number, "unknown key");
    if (!host::KeyStroke(vk, ch)) Error(line.number, "no window takes the key");
  } else if (cmd == "click") {
    if (!needMain()) return;
    if ((w.size() != 2 && w.size() != 4) || (w[1] != "left" && w[1] != "right"))
      return Error(line.number, "click needs left or right and an optional X Y");
    RECT r;
    GetClientRect(main, &r);
    // A client rectangle starts at 0, 0, so half of right and bottom is the middle: 640 by 480
    // gives 320, 240. Given numbers replace it below.
    long x = r.right / 2, y = r.bottom / 2;
    if (w.size() == 4 && (!Number(w[2], &x) || !Number(w[3], &y)))
      return Error(line.number, "click needs numbers for X and Y");
    if (!host::MouseClick(main, w[1] == "right", int(x), int(y))) Error(line.number, "the main window takes no clicks");
  } else if (cmd == "drop") {
    if (w.size() < 2) return Error(line.number, "drop needs files");
    if (!needMain()) return;
    std::vector<std::string> paths;
    for (size_t i = 1; i < w.size(); ++i) paths.push_back(Absolute(w[i]));
    if (!host::DropFiles(main, paths, POINT{0, 0})) Error(line.number, "the main window does not take files");
  } else if (cmd == "answer") {
    int id = w.size() == 2 ? ButtonByName(w[1]) : 0;
    if (id == 0) return Error(line.number, "unknown button");
    user::QueueAnswer(id);
  } else if (cmd == "files") {
    // `i` is the first word that is a path. `files a.txt` queues that one file; `files -filter 2
    // dir a b` starts at 3 and queues a and b inside dir. Without -filter the filter stays 0.
    size_t i = 1;
    long filter = 0;
    if (w.size() > 2 && w[1] == "-filter") {
      if (!Number(w[2], &filter) || filter < 1) return Error(line.number, "-filter needs a number from 1");
      i = 3;
    }
    if (i >= w.size()) return Error(line.number, "files needs a path");
    std::vector<std::string> paths;
    if (w.size() - i == 1) {
      paths.push_back(Absolute(w[i]));
    } else {
      std::string folder = Absolute(w[i]);
      for (size_t k = i + 1; k < w.size(); ++k) paths.push_back(folder + "/" + w[k]);
    }
    user::QueueFileResult(false, paths, int(filter));
  } else if (cmd == "cancel-files") {
    user::QueueFileResult(true, {}, 0);
  } else if (cmd == "control") {
    // Control lines go to the topmost dialog at the moment they run, so the line that opens it has
    // to come earlier in the script.
    HWND dialog = user::TopmostDialog();
    if (dialog == nullptr) return Error(line.number, "no dialog is open");
    if (w.size() < 3 || !Number(w[1], &n)) return Error(line.number, "control needs an id and an action");
    HWND c = GetDlgItem(dialog, int(n));
    if (c == nullptr) return Error(line.number, "no control " + w[1]);
    const std::string& action = w[2];
    if (action == "text") {
      // Uses Rest and not w[3], so that text with several blanks is typed in full.
      if (!host::TypeControlText(c, Rest(line.text, 3))) Error(line.number, "control " + w[1] + " takes no text");
    } else if (action == "click") {
      if (!host::ClickControl(c)) Error(line.number, "control " + w[1] + " cannot be clicked");
    } else if (action == "select") {
      long index;
      if (w.size() != 4 || !Number(w[3], &index)) return Error(line.number, "select needs a line number");
      if (!host::SelectListLine(c, int(index), false)) Error(line.number, "control " + w[1] + " has no line " + w[3]);
    } else if (action == "double-click") {
      long index;
      if (w.size() != 4 || !Number(w[3], &index)) return Error(line.number, "double-click needs a line number");
      if (!host::SelectListLine(c, int(index), true)) Error(line.number, "control " + w[1] + " has no line " + w[3]);
    } else {
      Error(line.number, "unknown control action");
    }
  } else if (cmd == "minimize" || cmd == "restore") {
    if (!needMain()) return;
    if (!host::SystemCommand(main, cmd == "minimize" ? SC_MINIMIZE : SC_RESTORE))
      Error(line.number, "the main window is disabled");
  } else if (cmd == "during-draw") {
    if (w.size() < 3 || !Number(w[1], &n)) return Error(line.number, "during-draw needs rows and a command");
    DuringDraw& d = S().duringDraw;
    // There is one slot, so a newer during-draw pushes out one still waiting. The error carries
    // the older line's number, since that is the command that never ran.
    if (d.armed) Error(d.command.number, "no drawing reached its rows before the next during-draw");
    d = DuringDraw{};
    d.armed = true;
    d.rows = n;
    // Keeps the number of the script line, so an error in the inner command points to where it was
    // written.
    d.command = Line{line.number, Rest(line.text, 2)};
  } else if (cmd == "snapshot") {
    if (w.size() != 2) return Error(line.number, "snapshot needs a file");
    if (!needMain()) return;
    if (!internal::WriteWindowSnapshot(main, w[1])) Error(line.number, "cannot write " + w[1]);
  } else if (cmd == "close") {
    if (!needMain()) return;
    if (!host::SystemCommand(main, SC_CLOSE)) Error(line.number, "the main window is disabled");
  } else {
    Error(line.number, "unknown command " + cmd);
  }
}

}  // namespace

ScriptTurn ScriptIdle() {
  Script& s = S();
  if (!s.loaded) return ScriptTurn{ScriptTurn::None, 0};
  if (s.waitUntil) {
    // The signed difference stays right when the clock wraps: with now 0xFFFFFFF0 and the end at
    // 0x10 it is -32, still waiting. This holds for waits below 2^31 milliseconds.
    if (int32_t(Now() - *s.waitUntil) < 0) return ScriptTurn{ScriptTurn::Waiting, *s.waitUntil};
    // The turn that ends a wait runs no line; the next call does.
    s.waitUntil.reset();
    return ScriptTurn{ScriptTurn::Ran, 0};
  }
  if (s.next >= s.lines.size()) {
    if (s.duringDraw.armed) {
      // Clearing the slot makes this error appear once, though later calls come here again and
      // return Ended each time.
      Error(s.duringDraw.command.number, "no drawing reached its rows");
      s.duringDraw = DuringDraw{};
    }
    return ScriptTurn{ScriptTurn::Ended, 0};
  }
  // `next` moves on before Execute starts, so a message box opened while this line runs finds the
  // following line as its answer.
  Execute(s.lines[s.next++]);
  return ScriptTurn{ScriptTurn::Ran, 0};
}

void ScriptPixels(HWND hwnd, const RECT& rect) {
  DuringDraw& d = S().duringDraw;
  // Counts rows of the main window that are drawn outside its paint handling, so repainting an
  // uncovered window does not trigger the command.
  if (!d.armed || d.due || hwnd != user::MainWindow() || user::InsidePaint()) return;
  // Rows add up over all reports, so a row drawn twice counts twice. An empty or reversed
  // rectangle adds nothing.
  d.seen += std::max<LONG>(0, rect.bottom - rect.top);
  if (d.seen >= d.rows) d.due = true;
}

void ScriptPoll() {
  DuringDraw& d = S().duringDraw;
  if (!d.due) return;
  // The command is copied and the slot cleared before it runs. It may itself be a during-draw,
  // which arms the slot again; clearing afterwards would wipe that out.
  Line command = d.command;
  d = DuringDraw{};
  Execute(command);
}

void LoadScriptText(const std::string& text) {
  Script& s = S();
  s.lines.clear();
  s.next = 0;
  s.loaded = true;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so numbers in the log match the script's own lines.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    s.lines.push_back(Line{number, line.substr(start)});
  }
}

bool LoadScriptFile() {
  // Having no script is no failure: unset or empty gives true with nothing loaded. False means
  // only that a named file could not be opened.
  const char* name = std::getenv("LANTERN_SCRIPT");
  if (name == nullptr || *name == '\0') return true;
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lantern: cannot read the script %s (LANTERN_SCRIPT)\n", name);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  LoadScriptText(text.str());
  return true;
}

// The user's leaving: which steps were taken.
struct Leaving {
  bool closed = false;      // the main window was asked to close
  HWND cancelled = nullptr; // the modal dialog last cancelled
};
static Leaving g_leaving;

// Takes one step a call, so the program can act on each message before the next: first cancel an
// open modal dialog, then close the main window, then quit. With no dialog and no main window it
// quits on the first call.
void UserLeaves() {
  if (HWND dialog = user::ModalDialog()) {
    // A modal dialog still open is cancelled, as the Escape key does; one
    // that stays open after that is left to the quit message below.
    if (dialog != g_leaving.cancelled) {
      // Remembered so that a dialog which refuses Cancel is asked once; the next call with the
      // same dialog on top goes straight to the quit message.
      g_leaving.cancelled = dialog;
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return;
    }
  } else if (!g_leaving.closed) {
    g_leaving.closed = true;
    if (HWND main = user::MainWindow()) {
      PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    }
  }
  // The program waits for nothing that could ever come: end its loop.
  hostlog::Line("idle-quit");
  PostQuitMessage(0);
}

void ResetScript() {
  // This resets the snapshot state as well: the folder is read from the environment again and
  // numbering restarts at 1.
  S() = Script{};
  g_leaving = Leaving{};
}

bool ScriptAnswersBox(UINT type, int* answer) {
  Script& s = S();
  // A pending wait leaves the box unanswered even if the line after it is an answer.
  if (!s.loaded || s.waitUntil || s.next >= s.lines.size()) return false;
  bool ok;
  std::vector<std::string> w = Words(s.lines[s.next].text, &ok);
  if (!ok || w.size() != 2) return false;
  int id = 0;
  if (w[0] == "answer") {
    id = ButtonByName(w[1]);
  } else if (w[0] == "key" && w[1] == "enter") {
    id = user::DefaultButton(type);
  } else if (w[0] == "key" && w[1] == "escape") {
    // Escape is Cancel, or OK in a box with OK alone.
    id = user::BoxOffers(type, IDCANCEL) ? IDCANCEL : (type & 0xF) == MB_OK ? IDOK : 0;
  }
  // The line is used up only when it gives an answer. Otherwise it stays for ScriptIdle, as with
  // `key escape` at a Yes/No box, which has no Cancel.
  if (id == 0) return false;
  ++s.next;
  *answer = id;
  return true;
}

void SnapshotIfChanged() {
  Script& s = S();
  if (!s.snapshotsRead) {
    s.snapshotsRead = true;
    if (const char* dir = std::getenv("LANTERN_SNAPSHOTS")) s.snapshotDir = dir;
  }
  HWND main = user::MainWindow();
  if (s.snapshotDir.empty() || main == nullptr) return;
  uint64_t version = internal::WindowPixelsVersion(main);
  if (version == s.snapshotVersion) return;
  // Noted before writing, so a picture that fails is not tried again until the pixels change.
  s.snapshotVersion = version;
  char name[32];
  // The count goes up first, so the first picture is /0001.png and the third /0003.png. A failed
  // write still uses up its number.
  std::snprintf(name, sizeof name, "/%04d.png", ++s.snapshotCount);
  std::string path = s.snapshotDir + name;
  if (internal::WriteWindowSnapshot(main, path)) hostlog::Line("snapshot " + hostlog::Quote(path));
}

}  // namespace win::host
