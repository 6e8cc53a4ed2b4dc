// The run's platform operations on Qt: the modal input dialog, the line
// append into the memo, the decimal separator of the user's locale.
#pragma once

#include <QString>

#include <string>

class QPlainTextEdit;
class QWidget;

// The modal input dialog: returns the edited text when the user confirms
// with OK (or Return), Default when the user cancels, presses Escape or
// closes the dialog. The edit box holds at most 255 characters.
QString AskText(const QString& Caption, const QString& Prompt, const QString& Default);

// Appends Text as a new last line of Memo, leaving the caret after it; the
// newest line is scrolled into view when the event loop next runs (before
// anything is repainted). When the memo's last line has no line break
// (typed by the user), the break comes first and an empty Text only ends it.
void AddLine(QPlainTextEdit* Memo, const QString& Text);

// The first character of the user's decimal point (LC_ALL, LC_NUMERIC or
// LANG, as the system locale reads them), "." when it is not exactly one
// character. Read anew at each call.
char32_t LocaleDecimalSeparator();

// The application title from the executable's path: the part after the
// last "/", cut at its first ".", every character after the first in lower
// case. "/usr/bin/Jacobi.Bin" -> "Jacobi".
QString ApplicationTitle(const QString& ExecutablePath);

// Shows the error box: the stop icon, one OK button, Message with the final
// full stop, the application title as caption.
void ShowErrorBox(QWidget* Parent, const std::string& Message);

// The input dialog's layout, from the dialog font's average character width
// X and height Y (rounded quotients, as the platform computes them).
struct TInputDialogLayout {
  int ClientWidth;
  int LabelLeft, LabelTop, LabelMaxWidth;
  int EditWidth;
  int ButtonWidth, ButtonHeight, OkLeft, CancelLeft;
};
TInputDialogLayout InputDialogLayout(int X, int Y);
