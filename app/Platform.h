// The window's operations on the desktop: the line append into the memo,
// the decimal separator of the user's locale, the application's title and
// the roles its widgets give assistive technology.
#pragma once

#include <QString>

class QPlainTextEdit;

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

// Gives the window's own widgets their roles for assistive technology: the
// main window and "Convergência" frames, its chart a chart, the error box an
// alert, its message a label. Called by their constructors; installs once.
void InstallAccessibleRoles();
