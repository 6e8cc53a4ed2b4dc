// The run's platform operations on Qt: the modal input dialog, the line
// append into the memo, the decimal separator of the user's locale.
#pragma once

#include <QDialog>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

// The modal input dialog, owned by Owner and centred on the screen that
// shows it: returns the edited text when the user confirms with OK (Return
// in the edit box, or on the focused OK), Default when the user cancels
// (Cancel, Return on the focused Cancel, Escape, the close box). The edit
// box holds at most 255 characters.
QString AskText(QWidget* Owner, const QString& Caption, const QString& Prompt,
                const QString& Default);

// Where a window's frame goes so that it is centred on Screen: the top-left
// corner of a frame around ClientSize with the decorations Frame.
QPoint CentredFrameTopLeft(QSize ClientSize, QMargins Frame, const QRect& Screen);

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

// Text that a label may break anywhere inside a word too long for a line
// (a zero-width space between its characters); other text is unchanged.
QString BreakableText(const QString& Text);

// Shows the error box, owned by Parent: the stop icon, one OK button,
// Message with the final full stop (wrapped to fit the screen, even inside
// a pasted answer without spaces), the application title as caption.
void ShowErrorBox(QWidget* Parent, const std::string& Message);

// The box that shows long sweeps: "Iteração 1234 de 5000" with a progress
// bar and a "Parar" button. "Parar", Escape and the close box emit
// StopRequested.
class TSweepProgress : public QDialog {
  Q_OBJECT

public:
  explicit TSweepProgress(QWidget* Owner);

  void Show(qint32 SweepCount, qint32 MaxIterations);

signals:
  void StopRequested();

private:
  QLabel* Count;
  QProgressBar* Bar;
};

// The input dialog's layout, from the dialog font's average character width
// X and height Y (rounded quotients, as the platform computes them).
struct TInputDialogLayout {
  int ClientWidth;
  int LabelLeft, LabelTop, LabelMaxWidth;
  int EditWidth;
  int ButtonWidth, ButtonHeight, OkLeft, CancelLeft;
};
TInputDialogLayout InputDialogLayout(int X, int Y);
