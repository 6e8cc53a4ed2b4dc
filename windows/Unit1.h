// The main window: the transcript memo and the two buttons, in plain Win32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

class TAnswerFile;

class TForm1 {
public:
  // Creates the window with its controls (not yet shown).
  bool Create(HINSTANCE Instance);
  // Shows it as the program was started: maximised for SW_SHOWMAXIMIZED,
  // minimised for SW_SHOWMINNOACTIVE, normally otherwise.
  void Show(int ShowCommand);
  // The window's own keys, before the message is translated: Tab and
  // Shift+Tab move the focus among the controls, Return clicks a focused
  // button. True when Message was taken.
  bool TakeKey(const MSG& Message);

  HWND Handle = nullptr;
  HWND Memo1 = nullptr;
  HWND Button1 = nullptr;
  HWND Button2 = nullptr;

  // "Limpar": empties the memo.
  void Button1Click(HWND Sender);
  // "Executar": one run; an error that ends it is shown in the error box.
  void Button2Click(HWND Sender);

  // "Abrir respostas…" of the memo's context menu: the file dialog, then
  // RunAnswerFile on the file chosen.
  void OpenAnswersClick();
  // "Salvar respostas…": the file dialog, then SaveAnswers to the file
  // chosen.
  void SaveAnswersClick();
  // A run answered by the file at Path, as "Abrir respostas…" and a file
  // dropped on the window start it: no dialog is shown for the answers it
  // gives, everything else is as in "Executar". A file that cannot be read,
  // or is not an answer file, is refused with the error box before any line
  // is appended. Does nothing while a run is under way.
  void RunAnswerFile(const std::wstring& Path);
  // Writes the answers of the last run to Path as an answer file; false,
  // after the error box, when they cannot be written.
  bool SaveAnswers(const std::wstring& Path);

  // The separator read at start and again on a change of the regional
  // settings.
  char32_t DecimalSeparator() const { return Separator; }

private:
  friend class TWindowPlatform;

  static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L);
  static LRESULT CALLBACK MemoProc(HWND Window, UINT Message, WPARAM W, LPARAM L);
  LRESULT OnMessage(UINT Message, WPARAM W, LPARAM L);
  // Places the controls and makes the fonts for Dpi.
  void Layout(unsigned Dpi);
  // One run, answered by File, or by the input dialog where File is null.
  void Execute(TAnswerFile* File);
  // The memo's context menu at Position (screen; -1, -1 from the keyboard).
  void ShowMemoMenu(POINT Position);

  WNDPROC EditProc = nullptr;
  // The control that had the focus when the window was last deactivated.
  HWND FocusedControl = nullptr;
  HFONT FormFont = nullptr;
  HFONT MemoFont = nullptr;
  char32_t Separator = U'.';
  // The answers of the last run.
  std::vector<std::string> Answers;
  // A file dropped, run once the drop is over.
  std::wstring DroppedPath;
  // From the start of a run to its end, its error box included.
  bool Running = false;
  // While a run sweeps: set when the user asks to stop ("Parar", or by
  // closing the window, which also ends the program).
  bool Sweeping = false;
  bool StopSweeps = false;
  bool Closing = false;
};

// The one window of the program.
extern TForm1* Form1;
