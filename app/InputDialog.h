// The modal input dialog that asks for each of the run's answers, and its
// layout in dialog units.
#pragma once

#include <QString>

class QWidget;

// The modal input dialog, owned by Owner and centred on the screen that
// shows it: returns the edited text when the user confirms with OK (Return
// in the edit box, or on the focused OK), Default when the user cancels
// (Cancel, Return on the focused Cancel, Escape, the close box). The edit
// box holds at most 255 characters.
QString AskText(QWidget* Owner, const QString& Caption, const QString& Prompt,
                const QString& Default);

// The input dialog's layout, from the dialog font's average character width
// X and height Y (rounded quotients, as the platform computes them).
struct TInputDialogLayout {
  int ClientWidth;
  int LabelLeft, LabelTop, LabelMaxWidth;
  int EditWidth;
  int ButtonWidth, ButtonHeight, OkLeft, CancelLeft;
};
TInputDialogLayout InputDialogLayout(int X, int Y);
