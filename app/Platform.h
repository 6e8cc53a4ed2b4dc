// The run's platform operations on Qt: the modal input dialog, the line
// append into the memo, the decimal separator of the user's locale.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <string>

class QFileDevice;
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

// Gives the window's own widgets their roles for assistive technology: the
// main window and "Convergência" frames, its chart a chart, the error box an
// alert, its message a label. Called by their constructors; installs once.
void InstallAccessibleRoles();

// A label's text, selectable with the mouse, that wraps at spaces and,
// where a word is too long for a line (a pasted answer), inside the word.
// What it shows, copies and gives a screen reader is exactly Text. It is
// as wide as Text on one line, up to the width at which a message box
// wraps its text; a double click selects a word, a triple click all.
class TMessageText : public QWidget {
  Q_OBJECT

public:
  TMessageText(const QString& Text, QWidget* Parent);

  QString Text() const { return Message; }
  // The part of Text selected, empty when nothing is.
  QString SelectedText() const;
  // Puts the selected part of the text, or all of it when nothing is
  // selected, on the clipboard.
  void Copy() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int Width) const override;

protected:
  void changeEvent(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

private:
  // The text laid out Width pixels wide (unwrapped when Width < 0).
  QTextDocument& LaidOut(int Width) const;
  int PositionAt(QPointF Point) const;
  void SelectAll();

  QString Message;
  mutable QTextDocument Document;
  QTextCursor Selection;
  // Started by a double click: a click before it expires is a triple click.
  QElapsedTimer TripleClick;
  // A drag with the button held moves the selection's end: after a single
  // click, not after a double or triple one.
  bool DraggingChars = false;
};

// The error box, owned by Owner: the stop icon, Text, one OK button,
// Caption in the title bar. Ctrl+C copies the selected part of the text,
// or all of it.
class TErrorBox : public QDialog {
  Q_OBJECT

public:
  TErrorBox(QWidget* Owner, const QString& Caption, const QString& Text);

  QString Text() const { return Message->Text(); }

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  TMessageText* Message;
};

// Shows the error box, owned by Parent, and waits until it is closed:
// Message with the final full stop, the application title as caption.
void ShowErrorBox(QWidget* Parent, const std::string& Message);

// The error box for a file that File could not write: "The file cannot be
// written: " and the system's reason, as for every file the window saves.
void ShowWriteError(QWidget* Parent, const QFileDevice& File);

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
