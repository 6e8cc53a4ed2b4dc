/*
 * Puts up two dialog boxes built by hand from Win32 controls, appends lines to a multi-line edit
 * control, and reads the decimal symbol, the program's title and the screen resolution. Both boxes
 * are created hidden and without size, get a pointer to their state in the window's user data,
 * measure text in the dialog font, and are then laid out and centred. Their window procedures
 * merely set flags in that state. AskText runs its own message loop until its flag is set, whereas
 * the sweep box depends on its caller to fetch messages, offer them to TakeMessage and look at
 * StopRequested.
 */
#include "Platform.h"

#include <algorithm>

#include <commctrl.h>

#include "Errors.h"
#include "Text.h"

namespace {

// Functions of Windows 10 (1607 and later), looked up so that the program
// still starts on older systems, which scale it themselves.
template <class TFunction>
TFunction* User32Function(const char* Name)
{
  // Null when user32.dll does not export Name, so callers must test the pointer before use.
  // TFunction has to match the real signature and calling convention, because the casts remove any
  // check by the compiler.
  return reinterpret_cast<TFunction*>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), Name)));
}

HINSTANCE Instance()
{
  return GetModuleHandleW(nullptr);
}

// The monitor that shows most of Window (the primary one when none does).
RECT MonitorRect(HWND Window)
{
  MONITORINFO Info = {};
  // GetMonitorInfoW needs the size filled in beforehand; without it the call fails and the
  // rectangle stays all zero.
  Info.cbSize = sizeof Info;
  GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTOPRIMARY), &Info);
  return Info.rcMonitor;
}

// A frame of Size centred on Window's monitor: its top-left corner.
POINT CentredOn(HWND Window, SIZE Size)
{
  const RECT Monitor = MonitorRect(Window);
  // Monitor.left and Monitor.top are not zero on a secondary monitor, so they are added back. A
  // monitor from 1920 to 3840 and a frame 400 wide give 1920 + (1920 - 400) / 2 = 2680.
  return {Monitor.left + (Monitor.right - Monitor.left - Size.cx) / 2,
          Monitor.top + (Monitor.bottom - Monitor.top - Size.cy) / 2};
}

// The control keeps the handle but does not own the font, so the font must outlive the control.
// FALSE asks for no immediate redraw.
void SetFont(HWND Control, HFONT Font)
{
  SendMessageW(Control, WM_SETFONT, WPARAM(Font), FALSE);
}

// The input dialog's state while it is open.
struct TInputDialog {
  // Done ends the loop in AskText; Confirmed tells it whether to read the edit box or return the
  // default.
  bool Done = false;
  bool Confirmed = false;
};

const wchar_t InputDialogClass[] = L"TInputDialog";
const wchar_t SweepProgressClass[] = L"TSweepProgress";

// Without WS_VISIBLE the boxes stay hidden while their controls are placed. The same two style
// values go to CreateWindowExW and FrameSize; if they differed, the client area would come out the
// wrong size.
constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD DialogExtendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

LRESULT CALLBACK InputDialogProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
  auto* State = reinterpret_cast<TInputDialog*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  switch (Message) {
  case WM_COMMAND:
    // State is null for messages that arrive during CreateWindowExW, before AskText has stored the
    // pointer. The edit box's own notifications carry its id, 100, and fall through to the default
    // handling.
    if (State != nullptr && (LOWORD(W) == IDOK || LOWORD(W) == IDCANCEL)) {
      State->Confirmed = LOWORD(W) == IDOK;
      State->Done = true;
      return 0;
    }
    break;
  // Answered here because DefWindowProcW would destroy the window while AskText still uses it.
  // Confirmed stays false, so closing counts as declining.
  case WM_CLOSE:
    if (State != nullptr)
      State->Done = true;
    return 0;
  default:
    break;
  }
  return DefWindowProcW(Window, Message, W, L);
}

void RegisterDialogClass(const wchar_t* Name, WNDPROC Procedure)
{
  WNDCLASSEXW Class = {};
  Class.cbSize = sizeof Class;
  // A class can be registered once per name in a process, so later calls stop here and each box
  // can be opened repeatedly.
  if (GetClassInfoExW(Instance(), Name, &Class))
    return;
  Class.lpfnWndProc = Procedure;
  Class.hInstance = Instance();
  Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Windows expects a system colour used as a class brush to be passed as its index plus one.
  Class.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  Class.lpszClassName = Name;
  RegisterClassExW(&Class);
}

HWND Child(const wchar_t* Class, const wchar_t* Text, DWORD Style, HWND Parent, int Id,
           DWORD ExtendedStyle = 0)
{
  // Created without position or size, since both depend on text measured later; MoveWindow sets
  // them. For a child window the menu parameter carries the control's id, which comes back in the
  // low word of WM_COMMAND's W.
  return CreateWindowExW(ExtendedStyle, Class, Text, WS_CHILD | WS_VISIBLE | Style, 0, 0, 0, 0,
                         Parent, reinterpret_cast<HMENU>(INT_PTR(Id)), Instance(), nullptr);
}

}  // namespace

unsigned WindowDpi(HWND Window)
{
  using TGetDpiForWindow = UINT WINAPI(HWND);
  // Static, so the lookup runs once, on the first call, and its result is kept even when it is
  // null.
  static auto* GetDpi = User32Function<TGetDpiForWindow>("GetDpiForWindow");
  if (GetDpi != nullptr && Window != nullptr) {
    const UINT Dpi = GetDpi(Window);
    if (Dpi != 0)
      return Dpi;
  }
  // Reached when the function is absent, Window is null or the query gives 0: the resolution of
  // the screen as a whole stands in for the window's.
  const HDC Screen = GetDC(nullptr);
  const int Dpi = GetDeviceCaps(Screen, LOGPIXELSX);
  ReleaseDC(nullptr, Screen);
  return Dpi > 0 ? unsigned(Dpi) : 96;
}

SIZE FrameSize(int Width, int Height, DWORD Style, DWORD ExtendedStyle, unsigned Dpi)
{
  using TAdjust = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
  static auto* AdjustForDpi = User32Function<TAdjust>("AdjustWindowRectExForDpi");
  RECT Frame = {0, 0, Width, Height};
  if (AdjustForDpi != nullptr)
    AdjustForDpi(&Frame, Style, FALSE, ExtendedStyle, Dpi);
  else
    AdjustWindowRectEx(&Frame, Style, FALSE, ExtendedStyle);
  // The adjustment moves the edges outwards from the client area, so left and top turn negative
  // and have to be subtracted. If {0, 0, 300, 100} becomes {-3, -26, 303, 103}, the frame is 306
  // by 129.
  return {Frame.right - Frame.left, Frame.bottom - Frame.top};
}

HFONT CreateDialogFont(unsigned Dpi)
{
  using TParameters = BOOL WINAPI(UINT, UINT, void*, UINT, UINT);
  static auto* ParametersForDpi = User32Function<TParameters>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW Metrics = {};
  Metrics.cbSize = sizeof Metrics;
  if (ParametersForDpi != nullptr &&
      ParametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0, Dpi))
    return CreateFontIndirectW(&Metrics.lfMessageFont);
  // Here the font height has to be converted by hand. With a height of -12 on a 96 screen, a Dpi
  // of 144 gives MulDiv(-12, 144, 96) = -18; the sign is kept, as a negative height means
  // character height rather than cell height.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0)) {
    // The system's metrics are those of its own resolution.
    Metrics.lfMessageFont.lfHeight =
        MulDiv(Metrics.lfMessageFont.lfHeight, int(Dpi), int(WindowDpi(nullptr)));
    return CreateFontIndirectW(&Metrics.lfMessageFont);
  }
  // Last resort when the system's metrics cannot be read. At 144 the height is 16.5, which MulDiv
  // rounds to 17, so -17 is passed.
  return CreateFontW(-Scaled(11, Dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                     L"Tahoma");
}

// EnableWindow reports whether the owner was disabled before, so an owner that was already
// disabled is left that way on return. Messages for the thread's other windows are still
// dispatched while the dialog is open.
std::wstring AskText(HWND Owner, const std::wstring& Caption, const std::wstring& Prompt,
                     const std::wstring& Default)
{
  RegisterDialogClass(InputDialogClass, InputDialogProc);
  // Taken from the owner, because the dialog itself is still to be created and will be centred on
  // the owner's monitor.
  const unsigned Dpi = WindowDpi(Owner);
  TInputDialog State;
  const HWND Dialog = CreateWindowExW(DialogExtendedStyle, InputDialogClass, Caption.c_str(),
                                      DialogStyle, 0, 0, 0, 0, Owner, nullptr, Instance(), nullptr);
  if (Dialog == nullptr)
    return Default;
  // State lives on this function's stack, so the dialog must be destroyed before the function
  // returns.
  SetWindowLongPtrW(Dialog, GWLP_USERDATA, LONG_PTR(&State));
  const HFONT Font = CreateDialogFont(Dpi);
  SetFont(Dialog, Font);

  // Step 1: the units, from the dialog font: the average width of the 52
  // letters, rounded down, and the character height.
  const HDC Context = GetDC(Dialog);
  // The previous object is selected back before the context is released, so that the font is free
  // to be deleted later.
  const HGDIOBJ Previous = SelectObject(Context, Font);
  const wchar_t Letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE Extent = {};
  GetTextExtentPoint32W(Context, Letters, 52, &Extent);
  TEXTMETRICW Metrics = {};
  GetTextMetricsW(Context, &Metrics);
  // An extent of 338 gives 6, not 6.5. With X = 6 and Y = 13, Across(180) is 270, Across(50) is 75
  // and Down(14) is 22.75 rounded to 23.
  const int X = Extent.cx / 52;
  const int Y = Metrics.tmHeight;
  // Dialog units to pixels: a quarter of X across, an eighth of Y down,
  // each a rounded quotient.
  const auto Across = [X](int Units) { return MulDiv(Units, X, 4); };
  const auto Down = [Y](int Units) { return MulDiv(Units, Y, 8); };
  const int ClientWidth = Across(180), Left = Across(8), LabelTop = Down(8),
            LabelMaxWidth = Across(164);
  const int ButtonWidth = Across(50), ButtonHeight = Down(14);

  // Step 2: the prompt, word-wrapped, as tall as its text needs.
  RECT Needed = {0, 0, LabelMaxWidth, 0};
  // An empty prompt is measured as one space, so the label still takes up one line and the edit
  // box keeps its distance from the top.
  const std::wstring Measured = Prompt.empty() ? L" " : Prompt;
  DrawTextW(Context, Measured.c_str(), int(Measured.size()), &Needed,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  SelectObject(Context, Previous);
  ReleaseDC(Dialog, Context);
  // Keeps the width between 1 and LabelMaxWidth, even when a single unbreakable word measures
  // wider.
  const int LabelWidth = std::min<int>(LabelMaxWidth, std::max<int>(Needed.right, 1));
  const int LabelHeight = Needed.bottom;
  const HWND Label = Child(L"STATIC", Prompt.c_str(), SS_LEFT | SS_NOPREFIX, Dialog, -1);
  SetFont(Label, Font);
  MoveWindow(Label, Left, LabelTop, LabelWidth, LabelHeight, FALSE);

  // Step 3: the edit box, 5 pixels below the label, as tall as a line of
  // the font with its frame; the default text wholly selected.
  const HWND Edit = Child(L"EDIT", Default.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, Dialog, 100,
                          WS_EX_CLIENTEDGE);
  SetFont(Edit, Font);
  SendMessageW(Edit, EM_SETLIMITTEXT, 255, 0);
  const int EditTop = LabelTop + LabelHeight + Scaled(5, Dpi);
  const int EditHeight = Y + Scaled(8, Dpi);
  MoveWindow(Edit, Left, EditTop, Across(164), EditHeight, FALSE);

  // Step 4: the buttons, 15 pixels below the edit box; OK is the default
  // (Return), Cancel takes Escape.
  const int ButtonTop = EditTop + EditHeight + Scaled(15, Dpi);
  // The ids IDOK and IDCANCEL are the ones IsDialogMessageW sends for Return and Escape, so keys
  // and clicks reach InputDialogProc as the same commands.
  const HWND Ok = Child(L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, Dialog, IDOK);
  const HWND Cancel = Child(L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, Dialog, IDCANCEL);
  SetFont(Ok, Font);
  SetFont(Cancel, Font);
  // In dialog units the buttons span 38 to 88 and 92 to 142 of a width of 180, which leaves 38 on
  // either side and centres the pair.
  MoveWindow(Ok, Across(38), ButtonTop, ButtonWidth, ButtonHeight, FALSE);
  MoveWindow(Cancel, Across(92), ButtonTop, ButtonWidth, ButtonHeight, FALSE);

  // Step 5: a fixed size, centred on the owner's monitor.
  const SIZE Frame = FrameSize(ClientWidth, ButtonTop + ButtonHeight + Scaled(13, Dpi),
                               DialogStyle, DialogExtendedStyle, Dpi);
  const POINT Corner = CentredOn(Owner, Frame);
  SetWindowPos(Dialog, nullptr, Corner.x, Corner.y, Frame.cx, Frame.cy, SWP_NOZORDER);

  // Step 6: modal: the owner takes no input until the dialog is gone.
  const bool OwnerWasEnabled = Owner != nullptr && !EnableWindow(Owner, FALSE);
  ShowWindow(Dialog, SW_SHOW);
  SetFocus(Edit);
  SendMessageW(Edit, EM_SETSEL, 0, -1);
  MSG Message;
  bool Quit = false;
  while (!State.Done) {
    const BOOL Got = GetMessageW(&Message, nullptr, 0, 0);
    // A result of 0 means WM_QUIT, which has now been taken off the queue. Quit remembers it, so
    // that it can be posted again for the outer message loop once the dialog is cleaned up.
    if (Got <= 0) {
      Quit = true;
      break;
    }
    // Handles Tab, Return and Escape for the dialog. A message it has processed must not be
    // dispatched a second time.
    if (!IsDialogMessageW(Dialog, &Message)) {
      TranslateMessage(&Message);
      DispatchMessageW(&Message);
    }
  }
  std::wstring Text = Default;
  if (State.Confirmed) {
    // One extra character makes room for the terminator, and the resize then trims to what was
    // copied: "0.5" takes a buffer of 4 and ends with length 3. This has to happen before
    // DestroyWindow, which destroys the edit box too.
    Text.assign(std::size_t(GetWindowTextLengthW(Edit)) + 1, L'\0');
    Text.resize(std::size_t(GetWindowTextW(Edit, Text.data(), int(Text.size()))));
  }
  // The owner is enabled before the dialog goes, so that it is activated
  // again.
  if (OwnerWasEnabled)
    EnableWindow(Owner, TRUE);
  // The controls go with the dialog, so nothing uses the font any more when it is deleted.
  DestroyWindow(Dialog);
  DeleteObject(Font);
  if (Quit)
    PostQuitMessage(int(Message.wParam));
  return Text;
}

void AddLine(HWND Memo, const std::wstring& Text)
{
  // The text ends with a line break when its last line is empty.
  const int Length = GetWindowTextLengthW(Memo);
  // EM_LINELENGTH takes a character index, not a line number, hence the detour over EM_LINEINDEX.
  // For "a\r\nb" the last line is 1, starts at 3 and has length 1, so the break goes before Text;
  // for "a\r\n" that length is 0 and the break goes after it.
  const LRESULT LastLine = SendMessageW(Memo, EM_GETLINECOUNT, 0, 0) - 1;
  const LRESULT LastStart = SendMessageW(Memo, EM_LINEINDEX, WPARAM(LastLine), 0);
  const bool EndsWithBreak =
      Length == 0 || SendMessageW(Memo, EM_LINELENGTH, WPARAM(LastStart), 0) == 0;
  const std::wstring Inserted = EndsWithBreak ? Text + L"\r\n" : L"\r\n" + Text;
  // An empty selection at the end turns EM_REPLACESEL into an append, wherever the user's caret or
  // selection was.
  SendMessageW(Memo, EM_SETSEL, WPARAM(Length), LPARAM(Length));
  // Not undoable: the run's lines are not the user's edits.
  SendMessageW(Memo, EM_REPLACESEL, FALSE, LPARAM(Inserted.c_str()));
  // Also drops what the user could have undone from before this insertion.
  SendMessageW(Memo, EM_EMPTYUNDOBUFFER, 0, 0);
  SendMessageW(Memo, EM_SCROLLCARET, 0, 0);
}

char32_t ReadDecimalSeparator()
{
  // Room for one character and its terminator: a longer setting does not
  // fit and is not read.
  wchar_t Setting[2] = {};
  // The call returns 0 when the setting does not fit. A surrogate is half of a character beyond 16
  // bits and cannot stand alone as a char32_t, so it falls back to the full stop too.
  if (GetLocaleInfoW(GetThreadLocale(), LOCALE_SDECIMAL, Setting, 2) == 0 || Setting[0] == 0 ||
      (Setting[0] >= 0xd800 && Setting[0] <= 0xdfff))
    return U'.';
  return char32_t(Setting[0]);
}

std::wstring ApplicationTitle(const std::wstring& ExecutablePath)
{
  // The directory is removed before the search for a dot, so dots in folder names do no harm:
  // "C:\v1.2\JACOBI.x.EXE" becomes "JACOBI.x.EXE", then "JACOBI", then "Jacobi". Without a
  // backslash the whole string is used, and without a dot nothing is cut.
  const std::size_t Slash = ExecutablePath.rfind(L'\\');
  std::wstring Title = Slash == std::wstring::npos ? ExecutablePath : ExecutablePath.substr(Slash + 1);
  Title = Title.substr(0, Title.find(L'.'));
  if (Title.size() > 1)
    CharLowerBuffW(Title.data() + 1, DWORD(Title.size() - 1));
  return Title;
}

std::wstring ApplicationTitle()
{
  std::wstring Path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD Length = GetModuleFileNameW(nullptr, Path.data(), DWORD(Path.size()));
    // A path that does not fit is cut and the returned length equals the buffer size, so only a
    // smaller length proves that the path is whole; otherwise the buffer doubles. A failed call
    // returns 0 and leads to an empty title.
    if (Length < Path.size()) {
      Path.resize(Length);
      break;
    }
    Path.resize(Path.size() * 2);
  }
  return ApplicationTitle(Path);
}

void ShowErrorBox(HWND Owner, const std::string& Message)
{
  MessageBoxW(Owner, Utf16(ErrorBoxText(Message)).c_str(), ApplicationTitle().c_str(),
              MB_OK | MB_ICONSTOP);
}

TSweepProgress::TSweepProgress(HWND Owner) : Owner(Owner)
{
  RegisterDialogClass(SweepProgressClass, WindowProc);
  Window = CreateWindowExW(DialogExtendedStyle, SweepProgressClass, L"Iterações", DialogStyle, 0, 0,
                           0, 0, Owner, nullptr, Instance(), nullptr);
  // The window holds the address of this object, which therefore must stay in place; the deleted
  // copy operations see to that.
  SetWindowLongPtrW(Window, GWLP_USERDATA, LONG_PTR(this));
  const unsigned Dpi = WindowDpi(Owner);
  Font = CreateDialogFont(Dpi);
  SetFont(Window, Font);
  Count = Child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, Window, -1);
  Bar = Child(PROGRESS_CLASSW, L"", 0, Window, -1);
  // Carries IDCANCEL so that a click and Escape arrive as the same command in WindowProc.
  Stop = Child(L"BUTTON", L"Parar", WS_TABSTOP | BS_DEFPUSHBUTTON, Window, IDCANCEL);
  SetFont(Count, Font);
  SetFont(Stop, Font);

  // As wide as the longest count, with the margins of a dialog.
  const HDC Context = GetDC(Window);
  const HGDIOBJ Previous = SelectObject(Context, Font);
  // Uses the largest 32-bit count twice, so the label need not grow while the sweeps run.
  const wchar_t Longest[] = L"Iteração 2147483647 de 2147483647";
  SIZE Extent = {};
  GetTextExtentPoint32W(Context, Longest, int(std::size(Longest) - 1), &Extent);
  TEXTMETRICW Metrics = {};
  GetTextMetricsW(Context, &Metrics);
  SelectObject(Context, Previous);
  ReleaseDC(Window, Context);
  const int Margin = Scaled(11, Dpi);
  const int Width = Extent.cx + 2 * Margin;
  const int LineHeight = Metrics.tmHeight;
  // The rows are stacked downwards. At 96 with a line height of 13, the bar starts at 11 + 13 + 7
  // = 31, the button at 31 + 16 + 11 = 58, and the client area is 58 + 23 + 11 = 92 high.
  const int BarTop = Margin + LineHeight + Scaled(7, Dpi);
  const int BarHeight = Scaled(16, Dpi);
  const int ButtonTop = BarTop + BarHeight + Scaled(11, Dpi);
  const int ButtonWidth = Scaled(75, Dpi);
  const int ButtonHeight = Scaled(23, Dpi);
  MoveWindow(Count, Margin, Margin, Extent.cx, LineHeight, FALSE);
  MoveWindow(Bar, Margin, BarTop, Extent.cx, BarHeight, FALSE);
  MoveWindow(Stop, (Width - ButtonWidth) / 2, ButtonTop, ButtonWidth, ButtonHeight, FALSE);
  const SIZE Frame =
      FrameSize(Width, ButtonTop + ButtonHeight + Margin, DialogStyle, DialogExtendedStyle, Dpi);
  const POINT Corner = CentredOn(Owner, Frame);
  SetWindowPos(Window, nullptr, Corner.x, Corner.y, Frame.cx, Frame.cy, SWP_NOZORDER);
}

// The window goes first, and its controls with it, because they still refer to the font.
TSweepProgress::~TSweepProgress()
{
  if (Window != nullptr)
    DestroyWindow(Window);
  DeleteObject(Font);
}

// Processes no messages itself, so the button responds only if the caller keeps its message loop
// going between calls. The range is sent again each time and may therefore change from call to
// call.
void TSweepProgress::Show(std::int32_t SweepCount, std::int32_t MaxIterations)
{
  const std::wstring Text =
      L"Iteração " + std::to_wstring(SweepCount) + L" de " + std::to_wstring(MaxIterations);
  SetWindowTextW(Count, Text.c_str());
  SendMessageW(Bar, PBM_SETRANGE32, 0, LPARAM(MaxIterations));
  SendMessageW(Bar, PBM_SETPOS, WPARAM(SweepCount), 0);
  // True on the first call, which reveals the box. Later calls leave the focus where the user has
  // put it.
  if (!IsWindowVisible(Window)) {
    ShowWindow(Window, SW_SHOW);
    SetFocus(Stop);
  }
}

// On true the caller must skip its own translating and dispatching of Message.
bool TSweepProgress::TakeMessage(MSG& Message)
{
  return Window != nullptr && IsDialogMessageW(Window, &Message);
}

LRESULT CALLBACK TSweepProgress::WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
  auto* Self = reinterpret_cast<TSweepProgress*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  // Stopping is just a request: the flag is set, the box stays open until its object is destroyed,
  // and the caller decides when to end the run. IDOK counts as well, since IsDialogMessageW can
  // send it for Return.
  if (Self != nullptr &&
      ((Message == WM_COMMAND && (LOWORD(W) == IDCANCEL || LOWORD(W) == IDOK)) ||
       Message == WM_CLOSE)) {
    Self->StopRequested = true;
    return 0;
  }
  return DefWindowProcW(Window, Message, W, L);
}
