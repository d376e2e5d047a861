// Inside the layer only: the event log of what a user could see (LANTERN_LOG,
// else stderr when the headless host runs). Each line starts with the host's
// clock in milliseconds.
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
