// The run's platform operations on Win32: the modal input dialog, the line
// append into the memo, the decimal separator of the user's locale, and
// the error box; with the box that shows long sweeps. Every length is
// given at 96 pixels per inch and scaled to the window's monitor.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

// The pixels per inch of Window's monitor (96 where the system cannot
// tell).
unsigned WindowDpi(HWND Window);

// Length, given at 96 pixels per inch, at Dpi.
inline int Scaled(int Length, unsigned Dpi)
{
  return MulDiv(Length, int(Dpi), 96);
}

// The frame size around a client area of Width × Height with Style and
// ExtendedStyle at Dpi.
SIZE FrameSize(int Width, int Height, DWORD Style, DWORD ExtendedStyle, unsigned Dpi);

// The modal input dialog, owned by Owner (disabled meanwhile) and centred
// on Owner's monitor: returns the edited text when the user confirms with
// OK (Return, or a click), Default when the user declines (Cancel, Escape,
// the close box). The edit box holds at most 255 characters.
std::wstring AskText(HWND Owner, const std::wstring& Caption, const std::wstring& Prompt,
                     const std::wstring& Default);

// Appends Text as a new last line of Memo, leaving the caret after it and
// the newest line in view. When the memo's last line has no line break
// (typed by the user), the break comes first and an empty Text only ends it.
void AddLine(HWND Memo, const std::wstring& Text);

// The first character of the decimal-symbol setting of the thread's
// locale, "." when it cannot be read or is longer than one character.
char32_t ReadDecimalSeparator();

// The application title from the executable's path: the part after the
// last "\", cut at its first ".", every character after the first in lower
// case. "C:\Programas\Jacobi.EXE" -> "Jacobi".
std::wstring ApplicationTitle(const std::wstring& ExecutablePath);

// The title of this program, from its executable's name.
std::wstring ApplicationTitle();

// Shows the error box owned by Owner and waits until it is closed: Message
// (UTF-8) with the final full stop, the stop icon, one OK button, the
// application title as caption.
void ShowErrorBox(HWND Owner, const std::string& Message);

// The box that shows long sweeps, owned by Owner: "Iteração 1234 de 5000"
// with a progress bar and a "Parar" button. "Parar", Escape and the close
// box set StopRequested.
class TSweepProgress {
public:
  explicit TSweepProgress(HWND Owner);
  ~TSweepProgress();
  TSweepProgress(const TSweepProgress&) = delete;
  TSweepProgress& operator=(const TSweepProgress&) = delete;

  void Show(std::int32_t SweepCount, std::int32_t MaxIterations);
  // Whether Message is the box's: then it has been handled.
  bool TakeMessage(MSG& Message);

  HWND Window = nullptr;
  bool StopRequested = false;

private:
  static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L);

  HWND Owner;
  HWND Count = nullptr;
  HWND Bar = nullptr;
  HWND Stop = nullptr;
  HFONT Font = nullptr;
};

// The font that dialogs use at Dpi (the system's message font); the caller
// deletes it.
HFONT CreateDialogFont(unsigned Dpi);
