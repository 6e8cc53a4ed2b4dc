// The cost of appending transcript lines to the memo, and of showing a long
// run's history in "Convergência…" beside the run's own sweeps.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>


#include "Convergence.h"
#include "LongRun.h"
#include "Platform.h"
#include "Unit1.h"
#include "sweeps/Iterate.h"

namespace {

// The 10,709 lines of an order-100 transcript.
QStringList Transcript()
{
  const int N = 100;
  QStringList Lines{"A ordem da matriz é 100"};
  // Each row adds 103 lines (a rule, 100 coefficients, b and a rule), 10,300 in all; with the
  // first line, 104 for the guess, 4 for the heading and 300 for the solution that makes 10,709.
  for (int I = 1; I <= N; ++I) {
    Lines << QString(43, u'-');
    for (int J = 1; J <= N; ++J)
      Lines << QStringLiteral("a[%1,%2]= 0,%3").arg(I).arg(J).arg(I * J % 97);
    // One arg call replaces both %1 marks, so row 7 reads "b[7]= 7".
    Lines << QStringLiteral("b[%1]= %1").arg(I) << QString(43, u'-');
  }
  Lines << "" << "Número de iteraçoes = 1" << "" << "Solução inicial";
  for (int I = 1; I <= N; ++I)
    Lines << QStringLiteral("x[%1]= 0").arg(I);
  Lines << "Tolerância = 0,0001" << QString(23, u'-') << "Solução" << QString(23, u'-');
  for (int I = 1; I <= N; ++I)
    Lines << QStringLiteral("x%1=0,00497512437810945").arg(I) << QString(23, u'-')
          << "Foram necessárias 1 iteraçoes com a tolerância dada";
  return Lines;
}

void BM_AddLineTranscript(benchmark::State& State)
{
  const QStringList Lines = Transcript();
  TForm1 Form;
  Form.show();
  for (auto _ : State) {
    // Emptying the memo stays out of the time, so that each pass measures the same appends from an
    // empty memo.
    State.PauseTiming();
    Form.Memo1->clear();
    State.ResumeTiming();
    for (const QString& Line : Lines)
      AddLine(Form.Memo1, Line);
    // Events still pending are handled within the timed part, so that work Qt deferred counts too.
    QCoreApplication::processEvents();
  }
  State.SetItemsProcessed(State.iterations() * Lines.size());
}
BENCHMARK(BM_AddLineTranscript)->Unit(benchmark::kMillisecond);

// 100 appends to a memo that already holds Arg lines.
void BM_AddLineAt(benchmark::State& State)
{
  const QStringList Lines = Transcript();
  TForm1 Form;
  Form.show();
  // The remainder starts the transcript again if Arg exceeds its length.
  for (int K = 0; K < State.range(0); ++K)
    AddLine(Form.Memo1, Lines[K % Lines.size()]);
  QCoreApplication::processEvents();
  constexpr int Batch = 100;
  for (auto _ : State) {
    for (int K = 0; K < Batch; ++K)
      AddLine(Form.Memo1, Lines[K]);
    QCoreApplication::processEvents();
    State.PauseTiming();
    QTextCursor Cursor(Form.Memo1->document());
    Cursor.movePosition(QTextCursor::End);
    // Going back 100 blocks from the last one selects 101, and their removal leaves one empty
    // block: 110 blocks become 10, so the memo doesn't grow from pass to pass.
    Cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor, Batch);
    Cursor.removeSelectedText();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Batch);
}
BENCHMARK(BM_AddLineAt)->Arg(10)->Arg(10000);

// The run's own sweeps, for the ratio.
void BM_LongRunSweeps(benchmark::State& State)
{
  const TRunStart Start = LongRunStart(int(State.range(0)), int(State.range(1)));
  for (auto _ : State) {
    // Iterate overwrites X, so each pass needs a new record; making it is timed too.
    const auto S = RecordFromStart(Start);
    Iterate(*S);
    benchmark::DoNotOptimize(S->X);
  }
}
BENCHMARK(BM_LongRunSweeps)->Apply(LongRuns);

// From the end of the run until "Convergência…" shows its history, open
// as a user leaves it.
void BM_HistoryShown(benchmark::State& State)
{
  const TRunStart Start = LongRunStart(int(State.range(0)), int(State.range(1)));
  TConvergenceWindow Window;
  Window.show();
  for (auto _ : State) {
    QEventLoop Loop;
    // Connected before Load, so that the signal finds its receiver. Loaded must come once exec is
    // running: a quit before that is lost and exec would wait on.
    QObject::connect(&Window, &TConvergenceWindow::Loaded, &Loop, &QEventLoop::quit);
    Window.Load(Start, int(State.range(1)), U',');
    Loop.exec();
    // repaint draws at once, where update would only schedule it, so the drawing falls within the
    // time.
    Window.repaint();
  }
}
BENCHMARK(BM_HistoryShown)->Apply(LongRuns);

}  // namespace

int main(int argc, char** argv)
{
  // QApplication reads the variable when constructed, so it is set first; a platform the user
  // chose is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
