// jacobi.exe: the window "Método Jacobi" on Windows.
#include <string>
#include <string_view>

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include "Text.h"
#include "Unit1.h"

namespace {

constexpr std::string_view Usage =
    "usage: jacobi [--help | --version]\n"
    "Opens the window \"M\u00e9todo Jacobi\", which solves A\u00b7x = b by repeated sweeps,\n"
    "asking for every input in a dialog and writing the transcript into its text area.\n"
    "  --help     show this text\n"
    "  --version  show the program's version\n"
    "jacobi-console runs the same dialogue in a terminal.\n";

constexpr std::string_view Version = "jacobi " JACOBI_VERSION "\n";

// Writes Text to standard output: the file or pipe it was started with, or
// else the console of the program that started it (a window program has
// none of its own).
int Print(std::string_view Text)
{
  HANDLE Output = GetStdHandle(STD_OUTPUT_HANDLE);
  bool Console = false;
  if (Output == nullptr || Output == INVALID_HANDLE_VALUE) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
      return 1;
    Output = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
    Console = true;
  }
  if (Console) {
    const std::wstring Wide = Utf16(Text);
    DWORD Written = 0;
    return WriteConsoleW(Output, Wide.data(), DWORD(Wide.size()), &Written, nullptr) ? 0 : 1;
  }
  DWORD Written = 0;
  return WriteFile(Output, Text.data(), DWORD(Text.size()), &Written, nullptr) &&
                 Written == Text.size()
             ? 0
             : 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int ShowCommand)
{
  int Count = 0;
  if (wchar_t** Arguments = CommandLineToArgvW(GetCommandLineW(), &Count)) {
    for (int K = 1; K < Count; ++K) {
      const std::wstring_view Argument = Arguments[K];
      if (Argument == L"--help" || Argument == L"/?")
        return Print(Usage);
      if (Argument == L"--version")
        return Print(Version);
    }
    LocalFree(Arguments);
  }

  // Step 1: the application: the common controls of the manifest's version.
  INITCOMMONCONTROLSEX Controls = {sizeof Controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&Controls);
  // Steps 2-3: the main window, which owns the taskbar button.
  static TForm1 Window;
  Form1 = &Window;
  if (!Window.Create(Instance))
    return 1;
  // Step 4: shown as the program was started, then the message loop.
  Window.Show(ShowCommand);
  MSG Message;
  while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
    if (Window.TakeKey(Message))
      continue;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
  // Step 5: the window closed.
  return int(Message.wParam);
}
