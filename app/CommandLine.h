#pragma once

#include <optional>

// Answers --help and --version, which need no window: prints the text on
// standard output and returns the exit status 0. Returns nothing when
// neither is among the arguments; every other argument is left to Qt and
// the window, as before. Called before the application object exists, so
// that both work where there is no display.
std::optional<int> AnswerWithoutWindow(int Count, char** Arguments);
