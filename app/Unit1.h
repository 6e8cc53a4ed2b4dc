// The main window: the transcript memo and the two buttons.
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

#include "Run.h"
#include "history/RunHistory.h"

class QPlainTextEdit;
class QPushButton;
class TConvergenceWindow;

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

  // "Convergência…" in the memo's context menu: the window of the last
  // run's history, made for the last run that reached its sweeps.
  void ShowConvergence();
  TConvergenceWindow* Convergence = nullptr;

  // The separator read at start and again on a locale change.
  char32_t DecimalSeparator() const { return Separator; }

protected:
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  friend class TWindowPlatform;

  char32_t Separator;
  // What the last run's sweeps started from, and how many they completed;
  // nothing when the last run ended before its sweeps.
  std::optional<TRunStart> LastStart;
  std::int32_t LastSweepCount = 0;
  // While a run sweeps: set when the user asks to stop ("Parar", or by
  // closing the window, which also ends the program).
  bool Sweeping = false;
  bool StopSweeps = false;
  bool Closing = false;
};

// The one window of the program.
extern TForm1* Form1;
