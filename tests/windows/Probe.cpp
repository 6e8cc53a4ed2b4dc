// probe.exe: reads the running window's state through Win32, for the tests
// that drive it with keys under wine. Each command prints key=value lines
// (UTF-8) and waits up to 30 seconds for what it looks at to show.
//   probe window            the main window: its client area and controls
//   probe memo              the text of Memo1, exactly
//   probe focus             which control has the keyboard focus
//   probe memofont COUNT    where Memo1 puts its first line's characters
//   probe start SHOW PATH   starts PATH with the show command SHOW, and
//                           waits until it ends
//   probe dialog [AFTER]    the input dialog (a new one, not AFTER), with
//                           the units X and Y of its font
//   probe errorbox          the error box owned by the main window
//   probe progress          the box of long sweeps
//   probe gone KIND         waits until no window of KIND shows
//   probe settingchange     broadcasts a change of the regional settings
//   probe close             asks the main window to close
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

std::string Utf8(const std::wstring& Text)
{
  if (Text.empty())
    return {};
  const int Size = WideCharToMultiByte(CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string Result(std::size_t(Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), int(Text.size()), Result.data(), Size, nullptr,
                      nullptr);
  return Result;
}

std::wstring TextOf(HWND Window)
{
  // WM_GETTEXT reaches the controls of another process too.
  const LRESULT Length = SendMessageW(Window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring Text(std::size_t(Length) + 1, L'\0');
  const LRESULT Got = SendMessageW(Window, WM_GETTEXT, WPARAM(Text.size()), LPARAM(Text.data()));
  Text.resize(std::size_t(Got));
  return Text;
}

std::wstring ClassOf(HWND Window)
{
  wchar_t Name[256] = {};
  GetClassNameW(Window, Name, 256);
  return Name;
}

void Print(const char* Key, const std::string& Value)
{
  std::printf("%s=%s\n", Key, Value.c_str());
}

void Print(const char* Key, long long Value)
{
  std::printf("%s=%lld\n", Key, Value);
}

// Left, top, width, height of Window in its parent's client coordinates.
void PrintBounds(const std::string& Name, HWND Window)
{
  RECT Bounds;
  GetWindowRect(Window, &Bounds);
  MapWindowPoints(nullptr, GetParent(Window), reinterpret_cast<POINT*>(&Bounds), 2);
  std::printf("%s.bounds=%ld,%ld,%ld,%ld\n", Name.c_str(), Bounds.left, Bounds.top,
              Bounds.right - Bounds.left, Bounds.bottom - Bounds.top);
}

HWND MainWindow()
{
  return FindWindowW(L"TForm1", nullptr);
}

// The visible top-level window of Class owned by the main window, other
// than After.
HWND Owned(const wchar_t* Class, HWND After)
{
  struct TSearch {
    const wchar_t* Class;
    HWND After;
    HWND Found;
  } Search = {Class, After, nullptr};
  EnumWindows(
      [](HWND Window, LPARAM Data) -> BOOL {
        auto& S = *reinterpret_cast<TSearch*>(Data);
        if (Window != S.After && IsWindowVisible(Window) && ClassOf(Window) == S.Class &&
            GetWindow(Window, GW_OWNER) == MainWindow()) {
          S.Found = Window;
          return FALSE;
        }
        return TRUE;
      },
      LPARAM(&Search));
  return Search.Found;
}

template <class TFind>
HWND WaitFor(TFind Find)
{
  for (int Turn = 0; Turn < 600; ++Turn) {
    if (const HWND Window = Find())
      return Window;
    Sleep(50);
  }
  return nullptr;
}

std::vector<HWND> Children(HWND Parent)
{
  std::vector<HWND> Found;
  for (HWND Child = GetWindow(Parent, GW_CHILD); Child != nullptr;
       Child = GetWindow(Child, GW_HWNDNEXT))
    Found.push_back(Child);
  return Found;
}

int ShowWindowState()
{
  const HWND Form = WaitFor(MainWindow);
  if (Form == nullptr)
    return 1;
  RECT Client;
  GetClientRect(Form, &Client);
  Print("caption", Utf8(TextOf(Form)));
  std::printf("client=%ld,%ld\n", Client.right, Client.bottom);
  Print("maximized", IsZoomed(Form) ? 1 : 0);
  Print("minimized", IsIconic(Form) ? 1 : 0);
  Print("enabled", IsWindowEnabled(Form) ? 1 : 0);
  Print("taskbar", GetWindow(Form, GW_OWNER) == nullptr ? 1 : 0);
  const LONG Style = GetWindowLongW(Form, GWL_STYLE);
  Print("sizeable", (Style & WS_THICKFRAME) ? 1 : 0);
  Print("boxes", (Style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) ==
                         (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
                     ? 1
                     : 0);
  const char* Names[] = {"Memo1", "Button1", "Button2"};
  int K = 0;
  for (HWND Child : Children(Form)) {
    if (K == 3)
      break;
    const std::string Name = Names[K++];
    Print((Name + ".class").c_str(), Utf8(ClassOf(Child)));
    Print((Name + ".text").c_str(), Utf8(TextOf(Child)));
    PrintBounds(Name, Child);
    const LONG ChildStyle = GetWindowLongW(Child, GWL_STYLE);
    Print((Name + ".scrollbars").c_str(), (ChildStyle & (WS_HSCROLL | WS_VSCROLL)) ? 1 : 0);
    Print((Name + ".tabstop").c_str(), (ChildStyle & WS_TABSTOP) ? 1 : 0);
    if (K == 1) {
      Print("Memo1.wordwrap", (ChildStyle & (ES_MULTILINE | ES_AUTOHSCROLL)) == ES_MULTILINE);
      Print("Memo1.limit", static_cast<long long>(SendMessageW(Child, EM_GETLIMITTEXT, 0, 0)));
    }
  }
  return 0;
}

// Memo1's font, from where it puts the characters of its first line: the
// advance of the line's first Count characters and the height of a line,
// beside those of "Times New Roman" at 16 pixels (the font handle of
// another process cannot be read).
int ShowMemoFont(int Count)
{
  const HWND Form = WaitFor(MainWindow);
  if (Form == nullptr)
    return 1;
  const HWND Memo = GetWindow(Form, GW_CHILD);
  const std::wstring Text = TextOf(Memo);
  const std::size_t Break = Text.find(L"\r\n");
  if (Break == std::wstring::npos || std::size_t(Count) > Break)
    return 1;
  const auto Place = [Memo](std::size_t Index) {
    const LRESULT Point = SendMessageW(Memo, EM_POSFROMCHAR, WPARAM(Index), 0);
    return POINT{short(LOWORD(Point)), short(HIWORD(Point))};
  };
  const POINT First = Place(0), After = Place(std::size_t(Count)), Next = Place(Break + 2);
  const HFONT Font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, L"Times New Roman");
  const HDC Context = GetDC(nullptr);
  const HGDIOBJ Previous = SelectObject(Context, Font);
  SIZE Extent;
  GetTextExtentPoint32W(Context, Text.data(), Count, &Extent);
  TEXTMETRICW Metrics;
  GetTextMetricsW(Context, &Metrics);
  SelectObject(Context, Previous);
  ReleaseDC(nullptr, Context);
  DeleteObject(Font);
  Print("advance", After.x - First.x);
  Print("expected.advance", Extent.cx);
  Print("lineheight", Next.y - First.y);
  Print("expected.lineheight", Metrics.tmHeight);
  return 0;
}

// Which of the window's controls has the keyboard focus.
int ShowFocus()
{
  const HWND Form = WaitFor(MainWindow);
  if (Form == nullptr)
    return 1;
  GUITHREADINFO Thread = {};
  Thread.cbSize = sizeof Thread;
  GetGUIThreadInfo(GetWindowThreadProcessId(Form, nullptr), &Thread);
  const char* Names[] = {"Memo1", "Button1", "Button2"};
  int K = 0;
  for (HWND Child : Children(Form))
    if (K < 3 && Child == Thread.hwndFocus) {
      Print("focus", Names[K]);
      return 0;
    } else {
      ++K;
    }
  Print("focus", "none");
  return 0;
}

// Starts Path as Windows' shell would with the show command Show.
int Start(const std::wstring& Show, const std::wstring& Path)
{
  STARTUPINFOW Startup = {};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESHOWWINDOW;
  Startup.wShowWindow = WORD(std::wcstol(Show.c_str(), nullptr, 10));
  PROCESS_INFORMATION Process = {};
  std::wstring Command = L"\"" + Path + L"\"";
  if (!CreateProcessW(Path.c_str(), Command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &Startup, &Process))
    return 1;
  WaitForSingleObject(Process.hProcess, INFINITE);
  return 0;
}

int ShowMemo()
{
  const HWND Form = WaitFor(MainWindow);
  if (Form == nullptr)
    return 1;
  const std::string Text = Utf8(TextOf(GetWindow(Form, GW_CHILD)));
  std::fwrite(Text.data(), 1, Text.size(), stdout);
  return 0;
}

int ShowDialog(HWND After)
{
  const HWND Dialog = WaitFor([After] { return Owned(L"TInputDialog", After); });
  if (Dialog == nullptr) {
    Print("dialog", "none");
    return 1;
  }
  Print("dialog", static_cast<long long>(reinterpret_cast<INT_PTR>(Dialog)));
  Print("caption", Utf8(TextOf(Dialog)));
  Print("owner.enabled", IsWindowEnabled(MainWindow()) ? 1 : 0);
  // The units, measured here from the dialog font: the system's message
  // font (a font handle of another process cannot be read).
  const std::vector<HWND> Controls = Children(Dialog);
  if (Controls.size() != 4)
    return 1;
  NONCLIENTMETRICSW Nonclient = {};
  Nonclient.cbSize = sizeof Nonclient;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof Nonclient, &Nonclient, 0);
  const HFONT Font = CreateFontIndirectW(&Nonclient.lfMessageFont);
  Print("font", Utf8(Nonclient.lfMessageFont.lfFaceName) + "," +
                    std::to_string(Nonclient.lfMessageFont.lfHeight));
  const HDC Context = GetDC(nullptr);
  const HGDIOBJ Previous = SelectObject(Context, Font);
  SIZE Extent;
  GetTextExtentPoint32W(Context, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                        &Extent);
  TEXTMETRICW Metrics;
  GetTextMetricsW(Context, &Metrics);
  SelectObject(Context, Previous);
  ReleaseDC(nullptr, Context);
  DeleteObject(Font);
  Print("X", Extent.cx / 52);
  Print("Y", Metrics.tmHeight);
  RECT Client, Frame;
  GetClientRect(Dialog, &Client);
  GetWindowRect(Dialog, &Frame);
  std::printf("client=%ld,%ld\n", Client.right, Client.bottom);
  std::printf("frame=%ld,%ld,%ld,%ld\n", Frame.left, Frame.top, Frame.right - Frame.left,
              Frame.bottom - Frame.top);
  std::printf("screen=%d,%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const LONG Style = GetWindowLongW(Dialog, GWL_STYLE);
  Print("sizeable", (Style & WS_THICKFRAME) ? 1 : 0);
  const char* Names[] = {"label", "edit", "ok", "cancel"};
  for (int K = 0; K < 4; ++K) {
    Print((std::string(Names[K]) + ".text").c_str(), Utf8(TextOf(Controls[std::size_t(K)])));
    PrintBounds(Names[K], Controls[std::size_t(K)]);
  }
  Print("edit.limit", static_cast<long long>(SendMessageW(Controls[1], EM_GETLIMITTEXT, 0, 0)));
  Print("ok.default", (GetWindowLongW(Controls[2], GWL_STYLE) & 0x0f) == BS_DEFPUSHBUTTON);
  GUITHREADINFO Thread = {};
  Thread.cbSize = sizeof Thread;
  GetGUIThreadInfo(GetWindowThreadProcessId(Dialog, nullptr), &Thread);
  Print("edit.focused", Thread.hwndFocus == Controls[1] ? 1 : 0);
  return 0;
}

int ShowErrorBox()
{
  const HWND Box = WaitFor([] { return Owned(L"#32770", nullptr); });
  if (Box == nullptr) {
    Print("errorbox", "none");
    return 1;
  }
  Print("caption", Utf8(TextOf(Box)));
  int Buttons = 0, Icons = 0;
  for (HWND Child : Children(Box)) {
    const std::wstring Class = ClassOf(Child);
    const LONG Style = GetWindowLongW(Child, GWL_STYLE);
    if (Class == L"Button" || Class == L"BUTTON") {
      ++Buttons;
      Print("button", Utf8(TextOf(Child)));
    } else if ((Style & SS_TYPEMASK) == SS_ICON) {
      ++Icons;
    } else if (!TextOf(Child).empty()) {
      Print("text", Utf8(TextOf(Child)));
    }
  }
  Print("buttons", Buttons);
  Print("icons", Icons);
  return 0;
}

int ShowProgress()
{
  const HWND Box = WaitFor([] { return Owned(L"TSweepProgress", nullptr); });
  if (Box == nullptr) {
    Print("progress", "none");
    return 1;
  }
  Print("caption", Utf8(TextOf(Box)));
  for (HWND Child : Children(Box))
    if (!TextOf(Child).empty())
      Print("text", Utf8(TextOf(Child)));
  Print("owner.enabled", IsWindowEnabled(MainWindow()) ? 1 : 0);
  return 0;
}

int WaitGone(const std::wstring& Kind)
{
  const wchar_t* Class = Kind == L"dialog"     ? L"TInputDialog"
                         : Kind == L"errorbox" ? L"#32770"
                         : Kind == L"progress" ? L"TSweepProgress"
                         : Kind == L"filedialog" ? L"#32770"
                                               : nullptr;
  for (int Turn = 0; Turn < 600; ++Turn) {
    const bool Shown = Class != nullptr ? Owned(Class, nullptr) != nullptr : MainWindow() != nullptr;
    if (!Shown)
      return 0;
    Sleep(50);
  }
  return 1;
}

}  // namespace

int wmain(int Count, wchar_t** Arguments)
{
  // The memo's text exactly: no CR added before its LFs.
  _setmode(_fileno(stdout), _O_BINARY);
  const std::wstring Command = Count > 1 ? Arguments[1] : L"";
  if (Command == L"window")
    return ShowWindowState();
  if (Command == L"memo")
    return ShowMemo();
  if (Command == L"focus")
    return ShowFocus();
  if (Command == L"memofont" && Count > 2)
    return ShowMemoFont(int(std::wcstol(Arguments[2], nullptr, 10)));
  if (Command == L"start" && Count > 3)
    return Start(Arguments[2], Arguments[3]);
  if (Command == L"dialog")
    return ShowDialog(Count > 2 ? reinterpret_cast<HWND>(INT_PTR(std::wcstoll(Arguments[2], nullptr, 10))) : nullptr);
  if (Command == L"errorbox")
    return ShowErrorBox();
  if (Command == L"progress")
    return ShowProgress();
  if (Command == L"gone" && Count > 2)
    return WaitGone(Arguments[2]);
  if (Command == L"settingchange") {
    DWORD_PTR Result;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, LPARAM(L"intl"), SMTO_ABORTIFHUNG,
                        5000, &Result);
    return 0;
  }
  if (Command == L"close") {
    PostMessageW(MainWindow(), WM_CLOSE, 0, 0);
    return 0;
  }
  std::fputs("usage: probe window|memo|dialog [AFTER]|errorbox|progress|gone KIND|"
             "settingchange|close\n",
             stderr);
  return 2;
}
