// What the console asks of the operating system beyond the standard
// streams' bytes: its arguments, Ctrl+C, the files it writes and the words
// for what went wrong with them. ConsoleSystemPosix.cpp (Linux, node) and
// ConsoleSystemWindows.cpp give them.
#pragma once

#include <cstdio>
#include <string>

// Before anything is read or written: the standard streams carry bytes as
// they are (no CR LF made of a LF, none taken back), a closed output ends
// the run with an error rather than a signal, and Arguments are UTF-8.
void PrepareConsole(int& Count, char**& Arguments);

// Ctrl+C stops what is between CatchInterrupt and ReleaseInterrupt (the
// sweeps, a history's replay) instead of ending the program: Interrupted
// tells whether it was pressed since CatchInterrupt.
void CatchInterrupt();
void ReleaseInterrupt();
bool Interrupted();

// The file at Path (UTF-8), opened as std::fopen opens it; and removed.
std::FILE* OpenFile(const char* Path, const char* Mode);
void RemoveFile(const char* Path);

// What the error number Code (errno) means, in the same words everywhere.
std::string ErrorText(int Code);
