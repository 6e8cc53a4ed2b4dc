// The main window: the transcript memo and the two buttons.
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Run.h"
#include "history/RunHistory.h"
#include "history/RunOutcome.h"

class QPlainTextEdit;
class QPushButton;
class TConvergenceWindow;
class QDropEvent;
class TAnswerFile;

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
  // Gives "Convergência" the last run's history (or says that none reached
  // its sweeps) without showing, raising or focusing it: after a run, an
  // open one is updated in place.
  void UpdateConvergence();

  // "Abrir respostas…" of the memo's context menu: the file dialog, then
  // RunAnswerFile on the file chosen.
  void OpenAnswersClick();
  // "Salvar respostas…": the file dialog, then SaveAnswers to the file
  // chosen.
  void SaveAnswersClick();
  // A run answered by the file at Path (Answers.h), as "Abrir respostas…"
  // and a file dropped on the window start it: no dialog is shown for the
  // answers it gives, everything else is as in "Executar". A file that
  // cannot be read, or is not an answer file, is refused with the error
  // box before any line is appended. Does nothing while a run is under way.
  void RunAnswerFile(const QString& Path);
  // A run answered by Contents, an answer file's bytes, as RunAnswerFile
  // runs a file's ("Executar com as linhas reordenadas" of "Convergência").
  void RunAnswerText(const QByteArray& Contents);
  // Writes the answers of the last run to Path as an answer file; false,
  // after the error box, when they cannot be written.
  bool SaveAnswers(const QString& Path);
  // The answers of the last run, as typed or read: what SaveAnswers writes.
  const std::vector<std::string>& LastAnswers() const { return Answers; }

  // The separator read at start and again on a locale change.
  char32_t DecimalSeparator() const { return Separator; }

protected:
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  // A file dragged over the memo is the window's, not text for the memo.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  friend class TWindowPlatform;

  // One run, answered by File, or by the input dialog where File is null.
  void Execute(TAnswerFile* File);
  // A run answered by Bytes, an answer file's, under way already (Running).
  void RunAnswers(const QByteArray& Bytes);
  // The memo's context menu: its own commands, then the answer files'.
  void ShowMemoMenu(const QPoint& Position);
  // Whether Event drags one local file that a drop would run: accepts it
  // then, and takes the drop.
  bool TakeFileDrag(QDropEvent* Event);

  // The answers of the last run.
  std::vector<std::string> Answers;
  // From the start of a run to its end, its error box included.
  bool Running = false;
  char32_t Separator;
  // What the last run's sweeps started from, and how many they completed;
  // nothing when the last run ended before its sweeps.
  std::optional<TRunStart> LastStart;
  std::int32_t LastSweepCount = 0;
  // How the last run ended, as RunOutcomeOf tells it (none where an error
  // outside the program's own ended it).
  std::optional<TRunOutcome> LastOutcome;
  // While a run sweeps: set when the user asks to stop ("Parar", or by
  // closing the window, which also ends the program).
  bool Sweeping = false;
  bool StopSweeps = false;
  bool Closing = false;
};

// The one window of the program.
extern TForm1* Form1;
