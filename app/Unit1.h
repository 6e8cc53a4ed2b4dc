// The main window: the transcript memo and the two buttons.
#pragma once

#include <QWidget>

#include "Run.h"

class QPlainTextEdit;
class QPushButton;

class TForm1 : public QWidget {
  Q_OBJECT

public:
  explicit TForm1(QWidget* Parent = nullptr);

  QPlainTextEdit* Memo1;
  QPushButton* Button1;
  QPushButton* Button2;

  // "Limpar": empties the memo.
  void Button1Click(QObject* Sender);
  // "Executar": one run; an error that ends it is shown in the error box.
  void Button2Click(QObject* Sender);

  // The separator read at start and again on a locale change.
  char32_t DecimalSeparator() const { return Separator; }

protected:
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  friend class TWindowPlatform;

  char32_t Separator;
  // While a run sweeps: set when the user asks to stop ("Parar", or by
  // closing the window, which also ends the program).
  bool Sweeping = false;
  bool StopSweeps = false;
  bool Closing = false;
};

// The one window of the program.
extern TForm1* Form1;
