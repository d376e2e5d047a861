// Inside the layer only: the event log of what a user could see (LANTERN_LOG,
// else stderr when the headless host runs). Each line starts with the host's
// clock in milliseconds; texts are in double quotes with C escapes.
//
//   window "TITLE" client=WxH         a top-level window (not a dialog) was created
//   title "TEXT"                      its title changed
//   client WxH                        its client size changed (0x0 when minimised)
//   messagebox caption="C" icon=I buttons=B text="T" answer=A
//                                     I: error question warning information none;
//                                     B: ok okcancel abortretryignore yesnocancel yesno retrycancel
//   dialog-open ID "TITLE"            a dialog from template ID (a number, or "Name")
//   dialog-close ID result=N          a modal dialog ended with N
//   dialog-close ID                   a modeless dialog was destroyed
//   menu ID grey                      a grey item was chosen (nothing happens)
//   help "FILE" index|context N|quit  the help viewer opened or closed
//   cursor wait|arrow                 the cursor changed between the two
//   file-dialog open|save title="T" filter=N answer="RESULT"   (NULs of the
//                                     explorer form as \000; " too-long" when it did not fit)
//   file-dialog open|save title="T" answer=cancel
//   file-dialog refused "PATH" missing|no-folder   a must-exist check sent the user back
//   drop "NAME" ...                   files dropped on a window
//   snapshot "PATH"                   LANTERN_SNAPSHOTS wrote a snapshot
//   script-error LINE "REASON"        a script line could not be carried out
//   idle-quit                         the host ended a program that could wait for nothing
//   exit CODE                         the program ended
#pragma once

#include <string>

namespace win::hostlog {

// Writes "<time> <line>\n".
void Line(const std::string& line);
// `text` in double quotes with C escapes.
std::string Quote(const std::string& text);

// Tests read the log from a string instead (null: back to the file).
void RedirectTo(std::string* sink);
// Closes the log file so that the next line opens it again (after the
// environment changed).
void Reopen();

}  // namespace win::hostlog
