// The console's operating system on Windows: the command line in UTF-16,
// the console's code pages, its Ctrl+C handler and UTF-16 file names.
#include "ConsoleSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

namespace {

std::atomic<bool> InterruptSeen = false;

// Called on a thread of its own when Ctrl+C (or Ctrl+Break) is pressed.
BOOL WINAPI OnControl(DWORD Event)
{
  if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT)
    return FALSE;
  InterruptSeen = true;
  return TRUE;
}

std::string Utf8(const wchar_t* Text)
{
  const int Size = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
  if (Size <= 1)
    return std::string();
  std::string Result(std::size_t(Size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text, -1, Result.data(), Size, nullptr, nullptr);
  return Result;
}

std::wstring Utf16(const char* Text)
{
  const int Size = MultiByteToWideChar(CP_UTF8, 0, Text, -1, nullptr, 0);
  if (Size <= 1)
    return std::wstring();
  std::wstring Result(std::size_t(Size - 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text, -1, Result.data(), Size);
  return Result;
}

// The console's code pages as the program found them, given back at exit.
UINT InputPage = 0;
UINT OutputPage = 0;

void RestorePages()
{
  if (InputPage != 0)
    SetConsoleCP(InputPage);
  if (OutputPage != 0)
    SetConsoleOutputCP(OutputPage);
}

}  // namespace

void PrepareConsole(int& Count, char**& Arguments)
{
  // The transcript is UTF-8 with LF endings, as on every other system; a
  // CR LF typed or read is taken as the answer files' rules say.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // A console shows and reads the same UTF-8 bytes.
  InputPage = GetConsoleCP();
  OutputPage = GetConsoleOutputCP();
  if (InputPage != 0 || OutputPage != 0) {
    SetConsoleCP(CP_UTF8);
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(RestorePages);
  }

  // The arguments as typed, not through the ANSI code page.
  int WideCount = 0;
  wchar_t** Wide = CommandLineToArgvW(GetCommandLineW(), &WideCount);
  if (Wide == nullptr)
    return;
  static std::vector<std::string> Texts;
  static std::vector<char*> Pointers;
  for (int K = 0; K < WideCount; ++K)
    Texts.push_back(Utf8(Wide[K]));
  LocalFree(Wide);
  for (std::string& Text : Texts)
    Pointers.push_back(Text.data());
  Pointers.push_back(nullptr);
  Count = WideCount;
  Arguments = Pointers.data();
}

void CatchInterrupt()
{
  InterruptSeen = false;
  SetConsoleCtrlHandler(OnControl, TRUE);
}

void ReleaseInterrupt()
{
  SetConsoleCtrlHandler(OnControl, FALSE);
}

bool Interrupted()
{
  return InterruptSeen;
}

std::FILE* OpenFile(const char* Path, const char* Mode)
{
  return _wfopen(Utf16(Path).c_str(), Utf16(Mode).c_str());
}

void RemoveFile(const char* Path)
{
  _wremove(Utf16(Path).c_str());
}

std::string ErrorText(int Code)
{
  // The C library's words differ between its versions: these are the
  // GNU C library's, so that a message reads the same on Linux.
  switch (Code) {
  case ENOENT:
    return "No such file or directory";
  case EACCES:
    return "Permission denied";
  case EISDIR:
    return "Is a directory";
  case ENOTDIR:
    return "Not a directory";
  case ENOSPC:
    return "No space left on device";
  case EPIPE:
    return "Broken pipe";
  case EINVAL:
    return "Invalid argument";
  case EEXIST:
    return "File exists";
  case EMFILE:
    return "Too many open files";
  case ENAMETOOLONG:
    return "File name too long";
  case EROFS:
    return "Read-only file system";
  case EIO:
    return "Input/output error";
  case EBADF:
    return "Bad file descriptor";
  default:
    return "Error " + std::to_string(Code);
  }
}
