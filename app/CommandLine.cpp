/*
 * Goes through the arguments in order and lets the first --help or --version decide: its text is
 * printed and the outcome of the flush becomes the exit status.
 */
#include "CommandLine.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view Usage =
    "usage: jacobi [Qt options]\n"
    "Opens the window \"M\u00e9todo Jacobi\", which solves A\u00b7x = b by repeated sweeps,\n"
    "asking for every input in a dialog and writing the transcript into its text area.\n"
    "  --help     show this text\n"
    "  --version  show the program's version\n"
    "Qt's own options, such as -platform NAME and -style NAME, are accepted too.\n"
    "jacobi-console runs the same dialogue in a terminal.\n";

constexpr std::string_view Version = "jacobi " JACOBI_VERSION "\n";

int Print(std::string_view Text)
{
  std::fwrite(Text.data(), 1, Text.size(), stdout);
  // The buffered text is pushed out here, so a failure such as a full disk ends in status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

std::optional<int> AnswerWithoutWindow(int Count, char** Arguments)
{
  // Index 0 is the program's own name.
  for (int K = 1; K < Count; ++K) {
    const std::string_view Argument = Arguments[K];
    if (Argument == "--help")
      return Print(Usage);
    if (Argument == "--version")
      return Print(Version);
  }
  return std::nullopt;
}
