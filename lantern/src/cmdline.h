// cmdline: the command line and the program settings.
#pragma once

#include <cstdint>

// Program settings, for the run of the process only.
extern int32_t repeatCount;   // passes per show; -1 without end
extern int32_t delaySeconds;  // seconds each picture stays
extern int32_t sizeMode;      // window size divisor 1 to 4

// Slots of the vector that SplitCommandLine fills: the program name and up to
// 39 arguments.
constexpr int ARGUMENT_SLOTS = 40;

// Cuts a one-string command line (without the program's own name) into
// blank-separated arguments in place. Slot 0 is "corvo.exe". Returns the count,
// slot 0 included.
int SplitCommandLine(char* text, const char* vector[ARGUMENT_SLOTS]);

// What ProgramMain goes on with once the arguments are accepted: StartProgram,
// unless a test replaces it to stop after the argument phase.
extern int (*programStart)();

// Sets the settings to their defaults, empties the file list, applies
// arguments 1 to count-1 and goes on with the start-up. Returns the exit code.
int ProgramMain(int count, const char* const* vector);

// One argument: an option or a file argument. 1 to go on, 0 to end start-up.
int ParseArgument(const char* argument);
