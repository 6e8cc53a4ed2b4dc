#include "Unit1.h"

#include <memory>

#include <commdlg.h>
#include <shellapi.h>

#include "Answers.h"
#include "Errors.h"
#include "LinearSystem.h"
#include "Platform.h"
#include "Run.h"
#include "Text.h"

TForm1* Form1 = nullptr;

namespace {

const wchar_t FormClass[] = L"TForm1";

constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr int ClientWidth = 814;
constexpr int ClientHeight = 616;

// The controls' identifiers and the menu's commands.
enum : int {
  Memo1Id = 1,
  Button1Id,
  Button2Id,
  // The edit commands are the memo's own messages (WM_CUT to WM_UNDO).
  OpenCommand = 100,
  SaveCommand,
  SelectAllCommand,
};

// Posted after a drop, so that the run starts once the drop is over.
constexpr UINT RunDroppedFile = WM_APP + 1;

// How long sweeps run before the progress box shows, and how often the
// window then looks at its messages and updates the box (milliseconds).
constexpr ULONGLONG ProgressDelay = 500;
constexpr ULONGLONG EventInterval = 25;
constexpr ULONGLONG ProgressInterval = 200;

// The file dialogs' choice of files.
const wchar_t AnswerFileFilter[] = L"Respostas (*.txt)\0*.txt\0Todos os arquivos (*.*)\0*.*\0";

bool IsInput(UINT Message)
{
  return (Message >= WM_KEYFIRST && Message <= WM_KEYLAST) ||
         (Message >= WM_MOUSEFIRST && Message <= WM_MOUSELAST) ||
         (Message >= WM_NCMOUSEMOVE && Message <= WM_NCXBUTTONDBLCLK) || Message == WM_DROPFILES;
}

// What Windows says of the error Code, without its final line break.
std::string SystemErrorText(DWORD Code)
{
  wchar_t* Buffer = nullptr;
  const DWORD Length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
  std::wstring Text = Length > 0 ? std::wstring(Buffer, Length) : L"error " + std::to_wstring(Code);
  LocalFree(Buffer);
  while (!Text.empty() && (Text.back() == L'\n' || Text.back() == L'\r' || Text.back() == L' '))
    Text.pop_back();
  return Utf8(Text);
}

}  // namespace

// The run's platform operations on this window.
class TWindowPlatform : public TPlatform {
public:
  explicit TWindowPlatform(TForm1& Form) : Form(Form) {}

  std::string AskText(std::string_view Caption, std::string_view Prompt,
                      std::string_view Default) override
  {
    return Utf8(::AskText(Form.Handle, Utf16(Caption), Utf16(Prompt), Utf16(Default)));
  }

  void AddLine(std::string_view Text) override { ::AddLine(Form.Memo1, Utf16(Text)); }

  char32_t LocaleDecimalSeparator() override { return Form.DecimalSeparator(); }

  // While the run sweeps the window takes no input: it is disabled, and
  // input meant for it is dropped. Once the progress box shows, the window
  // repaints.
  void BeginSweeps() override
  {
    Form.Sweeping = true;
    Form.StopSweeps = false;
    EnableWindow(Form.Handle, FALSE);
    Start = GetTickCount64();
  }

  // Called about once a millisecond: a clock read, and now and then the
  // messages once the progress box shows.
  bool ContinueSweeps(std::int32_t SweepCount, std::int32_t MaxIterations) override
  {
    const ULONGLONG Now = GetTickCount64() - Start;
    if (Now < ProgressDelay || Now - LastEvents < EventInterval)
      return !Form.StopSweeps;
    LastEvents = Now;
    if (!Progress)
      Progress = std::make_unique<TSweepProgress>(Form.Handle);
    if (!IsWindowVisible(Progress->Window) || Now - LastProgress >= ProgressInterval) {
      LastProgress = Now;
      Progress->Show(SweepCount, MaxIterations);
    }
    PumpMessages();
    if (Progress->StopRequested)
      Form.StopSweeps = true;
    return !Form.StopSweeps;
  }

  // Input given during the sweeps is taken now, and so never acts.
  void EndSweeps() override
  {
    Progress.reset();
    PumpMessages();
    EnableWindow(Form.Handle, TRUE);
    Form.Sweeping = false;
  }

private:
  void PumpMessages()
  {
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
      if (Message.message == WM_QUIT) {
        Form.StopSweeps = true;
        PostQuitMessage(int(Message.wParam));
        return;
      }
      if (Progress && Progress->TakeMessage(Message))
        continue;
      const bool Window = Message.hwnd == Form.Handle || IsChild(Form.Handle, Message.hwnd);
      if (Window && IsInput(Message.message))
        continue;
      TranslateMessage(&Message);
      DispatchMessageW(&Message);
    }
  }

  TForm1& Form;
  ULONGLONG Start = 0;
  ULONGLONG LastEvents = 0;
  ULONGLONG LastProgress = 0;
  std::unique_ptr<TSweepProgress> Progress;
};

bool TForm1::Create(HINSTANCE Instance)
{
  WNDCLASSEXW Class = {};
  Class.cbSize = sizeof Class;
  Class.lpfnWndProc = WindowProc;
  Class.hInstance = Instance;
  Class.hIcon = LoadIconW(Instance, MAKEINTRESOURCEW(1));
  Class.hIconSm = static_cast<HICON>(LoadImageW(Instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), 0));
  Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  Class.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  Class.lpszClassName = FormClass;
  if (!RegisterClassExW(&Class))
    return false;
  Separator = ReadDecimalSeparator();
  // At the scale of the primary monitor; once the window's own monitor is
  // known, at its scale.
  const unsigned SystemDpi = WindowDpi(nullptr);
  const SIZE Initial = FrameSize(Scaled(ClientWidth, SystemDpi), Scaled(ClientHeight, SystemDpi),
                                 FormStyle, WS_EX_ACCEPTFILES, SystemDpi);
  Handle = CreateWindowExW(WS_EX_ACCEPTFILES, FormClass, L"Método Jacobi", FormStyle,
                           CW_USEDEFAULT, CW_USEDEFAULT, Initial.cx, Initial.cy, nullptr, nullptr,
                           Instance, this);
  if (Handle == nullptr)
    return false;
  // Memo1: no scroll bars, word wrap, Return makes a new line, no length
  // limit.
  Memo1 = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES, L"EDIT", L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
                              ES_WANTRETURN | ES_NOHIDESEL,
                          0, 0, 0, 0, Handle, reinterpret_cast<HMENU>(INT_PTR(Memo1Id)), Instance,
                          nullptr);
  SendMessageW(Memo1, EM_SETLIMITTEXT, 0, 0);
  SetWindowLongPtrW(Memo1, GWLP_USERDATA, LONG_PTR(this));
  EditProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(Memo1, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MemoProc)));
  Button1 = CreateWindowExW(0, L"BUTTON", L"Limpar", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                            0, 0, 0, 0, Handle, reinterpret_cast<HMENU>(INT_PTR(Button1Id)),
                            Instance, nullptr);
  Button2 = CreateWindowExW(0, L"BUTTON", L"Executar", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                            0, 0, 0, 0, Handle, reinterpret_cast<HMENU>(INT_PTR(Button2Id)),
                            Instance, nullptr);
  const unsigned Dpi = WindowDpi(Handle);
  Layout(Dpi);
  if (Dpi != SystemDpi) {
    const SIZE Frame = FrameSize(Scaled(ClientWidth, Dpi), Scaled(ClientHeight, Dpi), FormStyle,
                                 WS_EX_ACCEPTFILES, Dpi);
    SetWindowPos(Handle, nullptr, 0, 0, Frame.cx, Frame.cy, SWP_NOMOVE | SWP_NOZORDER);
  }
  return true;
}

void TForm1::Layout(unsigned Dpi)
{
  const HFONT OldForm = FormFont, OldMemo = MemoFont;
  FormFont = CreateFontW(-Scaled(11, Dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  MemoFont = CreateFontW(-Scaled(16, Dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, L"Times New Roman");
  SendMessageW(Memo1, WM_SETFONT, WPARAM(MemoFont), TRUE);
  SendMessageW(Button1, WM_SETFONT, WPARAM(FormFont), TRUE);
  SendMessageW(Button2, WM_SETFONT, WPARAM(FormFont), TRUE);
  MoveWindow(Memo1, 0, 0, Scaled(686, Dpi), Scaled(608, Dpi), TRUE);
  MoveWindow(Button1, Scaled(690, Dpi), Scaled(8, Dpi), Scaled(116, Dpi), Scaled(89, Dpi), TRUE);
  MoveWindow(Button2, Scaled(690, Dpi), Scaled(112, Dpi), Scaled(116, Dpi), Scaled(89, Dpi), TRUE);
  if (OldForm != nullptr)
    DeleteObject(OldForm);
  if (OldMemo != nullptr)
    DeleteObject(OldMemo);
}

void TForm1::Show(int ShowCommand)
{
  // Started from another program, the show command is in the start-up
  // information; the first ShowWindow would take it from there anyway.
  STARTUPINFOW Startup = {};
  Startup.cb = sizeof Startup;
  GetStartupInfoW(&Startup);
  if (Startup.dwFlags & STARTF_USESHOWWINDOW)
    ShowCommand = Startup.wShowWindow;
  ShowWindow(Handle, ShowCommand == SW_SHOWMAXIMIZED     ? SW_SHOWMAXIMIZED
                     : ShowCommand == SW_SHOWMINNOACTIVE ? SW_SHOWMINNOACTIVE
                                                         : SW_SHOWNORMAL);
  UpdateWindow(Handle);
  SetFocus(Memo1);
}

bool TForm1::TakeKey(const MSG& Message)
{
  if (Message.message != WM_KEYDOWN ||
      (Message.hwnd != Memo1 && Message.hwnd != Button1 && Message.hwnd != Button2))
    return false;
  if (Message.wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000) == 0) {
    const bool Back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (const HWND Next = GetNextDlgTabItem(Handle, Message.hwnd, Back))
      SetFocus(Next);
    return true;
  }
  if (Message.wParam == VK_RETURN && Message.hwnd != Memo1) {
    SendMessageW(Message.hwnd, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

void TForm1::Button1Click(HWND)
{
  SetWindowTextW(Memo1, L"");
}

void TForm1::Button2Click(HWND)
{
  Execute(nullptr);
}

void TForm1::Execute(TAnswerFile* File)
{
  Running = true;
  TWindowPlatform Platform(*this);
  // Nothing may unwind through the message loop: the error box reports it
  // here and the window goes on waiting for clicks. A run stopped by
  // closing the window ends with the program: no box.
  try {
    ExecuteRun(Platform, File, Answers);
  } catch (const Exception& Error) {
    if (!Closing)
      ShowErrorBox(Handle, Error.Message());
  } catch (const std::exception& Error) {
    if (!Closing)
      ShowErrorBox(Handle, Error.what());
  }
  Running = false;
  if (Closing)
    DestroyWindow(Handle);
}

void TForm1::RunAnswerFile(const std::wstring& Path)
{
  if (Running)
    return;
  // Step 1: the file's bytes, up to one past the most an answer file holds.
  std::string Bytes;
  const HANDLE Source = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD Failure = Source == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (Source != INVALID_HANDLE_VALUE) {
    char Block[65536];
    DWORD Read = 0;
    while (Bytes.size() <= MaxAnswerFileSize) {
      if (!ReadFile(Source, Block, sizeof Block, &Read, nullptr)) {
        Failure = GetLastError();
        break;
      }
      if (Read == 0)
        break;
      Bytes.append(Block, Read);
    }
    CloseHandle(Source);
    if (Bytes.size() > MaxAnswerFileSize + 1)
      Bytes.resize(MaxAnswerFileSize + 1);
  }
  Running = true;
  if (Failure != ERROR_SUCCESS) {
    ShowErrorBox(Handle, EAnswerFileError::Unreadable(SystemErrorText(Failure)).Message());
    Running = false;
    return;
  }
  // Step 2: its answers, or why it cannot give them.
  std::unique_ptr<TAnswerFile> Answered;
  try {
    Answered = std::make_unique<TAnswerFile>(std::move(Bytes));
  } catch (const EAnswerFileError& Error) {
    ShowErrorBox(Handle, Error.Message());
    Running = false;
    return;
  }
  // Step 3: the run.
  Execute(Answered.get());
}

bool TForm1::SaveAnswers(const std::wstring& Path)
{
  std::string Text;
  try {
    Text = AnswerFileText(Answers);
  } catch (const EAnswerFileError& Error) {
    ShowErrorBox(Handle, Error.Message());
    return false;
  }
  // Written beside the file and then put in its place: a file that cannot
  // be written whole is left as it was.
  const std::wstring Temporary = Path + L".part";
  const HANDLE File = CreateFileW(Temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD Failure = File == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (File != INVALID_HANDLE_VALUE) {
    DWORD Written = 0;
    if (!WriteFile(File, Text.data(), DWORD(Text.size()), &Written, nullptr) ||
        Written != Text.size() || !FlushFileBuffers(File))
      Failure = GetLastError();
    CloseHandle(File);
    if (Failure == ERROR_SUCCESS &&
        !MoveFileExW(Temporary.c_str(), Path.c_str(), MOVEFILE_REPLACE_EXISTING))
      Failure = GetLastError();
    if (Failure != ERROR_SUCCESS)
      DeleteFileW(Temporary.c_str());
  }
  if (Failure != ERROR_SUCCESS) {
    ShowErrorBox(Handle, "The file cannot be written: " + SystemErrorText(Failure));
    return false;
  }
  return true;
}

namespace {

// The file dialogs of the answer files: the path chosen, empty when none
// was. Save asks before it replaces a file.
std::wstring AnswerFileDialog(HWND Owner, bool Save)
{
  std::wstring Path(32768, L'\0');
  if (Save)
    Path.replace(0, 13, L"respostas.txt");
  OPENFILENAMEW Dialog = {};
  Dialog.lStructSize = sizeof Dialog;
  Dialog.hwndOwner = Owner;
  Dialog.lpstrFilter = AnswerFileFilter;
  Dialog.lpstrFile = Path.data();
  Dialog.nMaxFile = DWORD(Path.size());
  Dialog.lpstrTitle = Save ? L"Salvar respostas" : L"Abrir respostas";
  Dialog.lpstrDefExt = L"txt";
  Dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER |
                 (Save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  if (!(Save ? GetSaveFileNameW(&Dialog) : GetOpenFileNameW(&Dialog)))
    return {};
  Path.resize(Path.find(L'\0'));
  return Path;
}

}  // namespace

void TForm1::OpenAnswersClick()
{
  if (Running)
    return;
  const std::wstring Path = AnswerFileDialog(Handle, false);
  if (!Path.empty())
    RunAnswerFile(Path);
}

void TForm1::SaveAnswersClick()
{
  if (Answers.empty() || Running)
    return;
  const std::wstring Path = AnswerFileDialog(Handle, true);
  if (!Path.empty())
    SaveAnswers(Path);
}

void TForm1::ShowMemoMenu(POINT Position)
{
  if (Position.x == -1 && Position.y == -1) {
    // From the keyboard: at the caret.
    POINT Caret = {};
    GetCaretPos(&Caret);
    ClientToScreen(Memo1, &Caret);
    Position = Caret;
  }
  DWORD Start = 0, End = 0;
  SendMessageW(Memo1, EM_GETSEL, WPARAM(&Start), LPARAM(&End));
  const bool Selected = Start != End;
  const UINT Enabled = MF_STRING, Disabled = MF_STRING | MF_GRAYED;
  const HMENU Menu = CreatePopupMenu();
  AppendMenuW(Menu, SendMessageW(Memo1, EM_CANUNDO, 0, 0) ? Enabled : Disabled, WM_UNDO,
              L"&Undo\tCtrl+Z");
  AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(Menu, Selected ? Enabled : Disabled, WM_CUT, L"Cu&t\tCtrl+X");
  AppendMenuW(Menu, Selected ? Enabled : Disabled, WM_COPY, L"&Copy\tCtrl+C");
  AppendMenuW(Menu, IsClipboardFormatAvailable(CF_UNICODETEXT) ? Enabled : Disabled, WM_PASTE,
              L"&Paste\tCtrl+V");
  AppendMenuW(Menu, Selected ? Enabled : Disabled, WM_CLEAR, L"&Delete");
  AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(Menu, Enabled, SelectAllCommand, L"Select A&ll\tCtrl+A");
  AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(Menu, Enabled, OpenCommand, L"&Abrir respostas…");
  AppendMenuW(Menu, Answers.empty() ? Disabled : Enabled, SaveCommand, L"&Salvar respostas…");
  // The command chosen acts once the menu is gone.
  const int Chosen = int(TrackPopupMenu(Menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, Position.x,
                                        Position.y, 0, Handle, nullptr));
  DestroyMenu(Menu);
  if (Chosen >= WM_CUT && Chosen <= WM_UNDO) {
    SendMessageW(Memo1, UINT(Chosen), 0, 0);
    return;
  }
  switch (Chosen) {
  case SelectAllCommand:
    SendMessageW(Memo1, EM_SETSEL, 0, -1);
    break;
  case OpenCommand:
    OpenAnswersClick();
    break;
  case SaveCommand:
    SaveAnswersClick();
    break;
  default:
    break;
  }
}

LRESULT CALLBACK TForm1::MemoProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
  auto* Form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  switch (Message) {
  case WM_CONTEXTMENU:
    Form->ShowMemoMenu({short(LOWORD(L)), short(HIWORD(L))});
    return 0;
  case WM_DROPFILES:
    // A file dropped on the memo is the window's, not text for the memo.
    return SendMessageW(Form->Handle, Message, W, L);
  case WM_CHAR:
    // Ctrl+A selects the whole text, as in any text box.
    if (W == 1) {
      SendMessageW(Window, EM_SETSEL, 0, -1);
      return 0;
    }
    break;
  default:
    break;
  }
  return CallWindowProcW(Form->EditProc, Window, Message, W, L);
}

LRESULT CALLBACK TForm1::WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
  if (Message == WM_NCCREATE) {
    auto* Form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(L)->lpCreateParams);
    SetWindowLongPtrW(Window, GWLP_USERDATA, LONG_PTR(Form));
    Form->Handle = Window;
  }
  auto* Form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (Form == nullptr)
    return DefWindowProcW(Window, Message, W, L);
  return Form->OnMessage(Message, W, L);
}

LRESULT TForm1::OnMessage(UINT Message, WPARAM W, LPARAM L)
{
  switch (Message) {
  case WM_COMMAND:
    if (HIWORD(W) == BN_CLICKED && HWND(L) == Button1) {
      Button1Click(Button1);
      return 0;
    }
    if (HIWORD(W) == BN_CLICKED && HWND(L) == Button2) {
      Button2Click(Button2);
      return 0;
    }
    break;
  case WM_SETTINGCHANGE:
    // The regional settings changed: the thread's locale is the user's
    // again, and later conversions use its separator.
    if (L == 0 || lstrcmpiW(reinterpret_cast<const wchar_t*>(L), L"intl") == 0) {
      SetThreadLocale(LOCALE_USER_DEFAULT);
      Separator = ReadDecimalSeparator();
    }
    break;
  case WM_DPICHANGED: {
    // Moved to a monitor of another scale: the layout at its scale, in the
    // frame the system suggests.
    Layout(HIWORD(W));
    const RECT* Suggested = reinterpret_cast<const RECT*>(L);
    SetWindowPos(Handle, nullptr, Suggested->left, Suggested->top,
                 Suggested->right - Suggested->left, Suggested->bottom - Suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  case WM_DROPFILES: {
    const HDROP Drop = reinterpret_cast<HDROP>(W);
    // One file, taken while no run (and so no dialog of the window) is
    // under way.
    if (!Running && IsWindowEnabled(Handle) && DragQueryFileW(Drop, 0xffffffff, nullptr, 0) == 1) {
      std::wstring Path(std::size_t(DragQueryFileW(Drop, 0, nullptr, 0)) + 1, L'\0');
      Path.resize(DragQueryFileW(Drop, 0, Path.data(), UINT(Path.size())));
      DroppedPath = Path;
      PostMessageW(Handle, RunDroppedFile, 0, 0);
    }
    DragFinish(Drop);
    return 0;
  }
  case RunDroppedFile:
    if (!DroppedPath.empty()) {
      const std::wstring Path = std::move(DroppedPath);
      DroppedPath.clear();
      RunAnswerFile(Path);
    }
    return 0;
  case WM_ACTIVATE:
    // The focus comes back to the control that had it (at first, Memo1).
    if (LOWORD(W) == WA_INACTIVE) {
      const HWND Focus = GetFocus();
      if (Focus == Memo1 || Focus == Button1 || Focus == Button2)
        FocusedControl = Focus;
      return 0;
    }
    SetFocus(FocusedControl != nullptr ? FocusedControl : Memo1);
    return 0;
  case WM_SETFOCUS:
    SetFocus(FocusedControl != nullptr ? FocusedControl : Memo1);
    return 0;
  case WM_CLOSE:
    // Closing during a run stops it; the program ends once the run has
    // unwound.
    if (Running) {
      StopSweeps = true;
      Closing = true;
      return 0;
    }
    break;
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  default:
    break;
  }
  return DefWindowProcW(Handle, Message, W, L);
}
