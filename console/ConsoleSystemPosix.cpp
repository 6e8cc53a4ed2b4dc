// The console's operating system on Linux and under node: POSIX signals.
#include "ConsoleSystem.h"

#include <csignal>
#include <cstring>

#include <signal.h>

namespace {

// The handler can interrupt the program anywhere, so the flag has the type that a signal handler
// may write.
volatile std::sig_atomic_t InterruptSeen = 0;

extern "C" void OnInterrupt(int)
{
  InterruptSeen = 1;
}

// CatchInterrupt fills this and ReleaseInterrupt puts it back, so calls must pair: a second catch
// would save OnInterrupt itself.
struct sigaction Previous = {};

}  // namespace

void PrepareConsole(int&, char**&)
{
  std::signal(SIGPIPE, SIG_IGN);
}

void CatchInterrupt()
{
  // Cleared before the handler is installed; afterwards, it could erase a fresh Ctrl+C.
  InterruptSeen = 0;
  struct sigaction Action = {};
  Action.sa_handler = OnInterrupt;
  sigemptyset(&Action.sa_mask);
  ::sigaction(SIGINT, &Action, &Previous);
}

void ReleaseInterrupt()
{
  ::sigaction(SIGINT, &Previous, nullptr);
}

bool Interrupted()
{
  return InterruptSeen != 0;
}

std::FILE* OpenFile(const char* Path, const char* Mode)
{
  return std::fopen(Path, Mode);
}

void RemoveFile(const char* Path)
{
  std::remove(Path);
}

std::string ErrorText(int Code)
{
  return std::strerror(Code);
}
