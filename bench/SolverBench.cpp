// The cost of the sweeps, the number texts and a whole run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "LinearSystem.h"
#include "Run.h"
#include "arithmetic/Arithmetic.h"
#include "arithmetic/SoftExtended.h"
#include "numbers/NumberText.h"
#include "sweeps/Iterate.h"
#include "sweeps/SweepReference.h"

namespace {

// A diagonally dominant system of order N: it never diverges, and with
// tolerance 0 every one of MaxIterations sweeps runs.
void LoadDominant(TLinearSystem& S, int N, int MaxIterations)
{
  std::memset(&S, 0, sizeof S);
  S.Order = N;
  S.MaxIterations = MaxIterations;
  S.Tolerance = 0;
  for (int I = 1; I <= N; ++I) {
    for (int J = 1; J <= N; ++J)
      S.A[I][J] = I == J ? 2.0 * N : 1.0 / (I + J);
    S.B[I] = I;
    S.X[I] = 0;
  }
}

constexpr int SweepsPerIteration = 100;

void ResetGuess(TLinearSystem& S, int N)
{
  for (int I = 1; I <= N; ++I)
    S.X[I] = 0;
}

// SweepsPerIteration sweeps of the order-N dominant system by Sweeps(S).
// An item is one coefficient of A, N² a sweep (N - 1 terms and a quotient
// a row).
template <class TSweeps>
void MeasureSweeps(benchmark::State& State, TSweeps&& Sweeps)
{
  const int N = int(State.range(0));
  static TLinearSystem S;
  LoadDominant(S, N, SweepsPerIteration);
  for (auto _ : State) {
    ResetGuess(S, N);
    Sweeps(S);
    benchmark::DoNotOptimize(S.X);
  }
  State.SetItemsProcessed(State.iterations() * SweepsPerIteration * N * N);
}

// Every order up to 12, then steps to 100: the orders of the speed chart
// (scripts/bench), 10 and 100 among them.
void DenseOrders(benchmark::internal::Benchmark* Benchmark)
{
  for (int N = 1; N <= 12; ++N)
    Benchmark->Arg(N);
  for (int N : {14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 72, 80, 88, 96, 100})
    Benchmark->Arg(N);
}

// The sweeps as a run makes them: the kernel that Iterate picks.
void BM_Iterate(benchmark::State& State)
{
  MeasureSweeps(State, [](TLinearSystem& S) { Iterate(S); });
}
BENCHMARK(BM_Iterate)->Apply(DenseOrders);

// The kernel that Iterate picks, alone at the smallest orders (a run of
// order 1 is the reference's).
void BM_IterateKernel(benchmark::State& State)
{
  MeasureSweeps(State, [](TLinearSystem& S) { IterateWith(ChooseSweepKernel(), S); });
}
BENCHMARK(BM_IterateKernel)->DenseRange(1, 12);

// The extended type for every term: the reference implementation.
void BM_IterateReference(benchmark::State& State)
{
  MeasureSweeps(State, [](TLinearSystem& S) { IterateReference(S); });
}
BENCHMARK(BM_IterateReference)->Apply(DenseOrders);

// Iterate's kernel with every proof failing: its worst case.
void BM_IterateProofsFail(benchmark::State& State)
{
  MeasureSweeps(State,
                [](TLinearSystem& S) { IterateWith(ChooseSweepKernel(), S, nullptr, true); });
}
BENCHMARK(BM_IterateProofsFail)->Arg(10)->Arg(100);

// The four-wide kernel, for machines without AVX-512.
void BM_IterateAvx2(benchmark::State& State)
{
  if (!SweepKernelAvailable(TSweepKernel::Avx2Fused)) {
    State.SkipWithError("no AVX2 on this CPU");
    return;
  }
  MeasureSweeps(State, [](TLinearSystem& S) { IterateWith(TSweepKernel::Avx2Fused, S); });
}
BENCHMARK(BM_IterateAvx2)->Arg(10)->Arg(100);

// A run of Order with about 2^24 terms, long enough for Iterate to race
// its kernel against the reference: Iterate (variant 0) beside its kernel
// alone (1) and the reference alone (2). An item is one term, as in the
// chart, Order² a sweep.
void BM_LongRun(benchmark::State& State)
{
  const int N = int(State.range(0));
  const int Sweeps = int(((std::int64_t(1) << 24) + N * N - 1) / (N * N));
  static TLinearSystem S;
  LoadDominant(S, N, Sweeps);
  for (auto _ : State) {
    ResetGuess(S, N);
    switch (State.range(1)) {
    case 0:
      Iterate(S);
      break;
    case 1:
      IterateWith(ChooseSweepKernel(), S);
      break;
    default:
      IterateReference(S);
      break;
    }
    benchmark::DoNotOptimize(S.X);
  }
  State.SetItemsProcessed(State.iterations() * Sweeps * std::int64_t(N) * N);
}
BENCHMARK(BM_LongRun)
    ->ArgsProduct({{1, 4, 10, 100}, {0, 1, 2}})
    ->ArgNames({"n", "kernel"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Rounding to double for each intermediate type.
double ToDouble(double Value)
{
  return Value;
}

double ToDouble(long double Value)
{
  return double(Value);
}

double ToDouble(SoftExtended Value)
{
  return Value.ToDouble();
}

// The sweeps as the plainest loop over local arrays, with intermediates of
// type T and each sum and each new component rounded to double: T double
// is plain double arithmetic (not the rules' results: the yardstick of
// what the hardware does without any exactness); the hardware's long
// double or the software extended type give the reference's arithmetic,
// so that the two types' costs are compared in one run.
template <class T>
void LoopSweeps(int N, int Sweeps, const double (*A)[MaxOrder + 1], const double* B, double* X,
                double Tolerance)
{
  for (int K = 1; K <= Sweeps; ++K) {
    int Converged = 0;
    for (int I = 1; I <= N; ++I) {
      double Sum = 0;
      for (int J = 1; J <= N; ++J)
        if (J != I)
          Sum = ToDouble(T(Sum) + T(A[I][J]) * T(X[J]));
      const double Previous = X[I];
      X[I] = ToDouble((T(B[I]) - T(Sum)) / T(A[I][I]));
      const T Change = T(Previous) - T(X[I]);
      if ((Change < T(0.0) ? -Change : Change) < T(Tolerance))
        ++Converged;
    }
    if (Converged == N)
      return;
  }
}

template <class T>
void BM_ExtendedLoop(benchmark::State& State)
{
  MeasureSweeps(State, [](TLinearSystem& S) {
    LoopSweeps<T>(S.Order, SweepsPerIteration, S.A, S.B, S.X, S.Tolerance);
  });
}
// x87 extended on x86-64 (elsewhere long double is another format).
#if defined(__x86_64__)
BENCHMARK(BM_ExtendedLoop<long double>)->Name("BM_ExtendedLoopX87")->Arg(10)->Arg(100);
#endif
BENCHMARK(BM_ExtendedLoop<SoftExtended>)->Name("BM_ExtendedLoopSoft")->Arg(10)->Arg(100);

void BM_PlainDouble(benchmark::State& State)
{
  MeasureSweeps(State, [](TLinearSystem& S) {
    LoopSweeps<double>(S.Order, SweepsPerIteration, S.A, S.B, S.X, S.Tolerance);
  });
}
BENCHMARK(BM_PlainDouble)->Apply(DenseOrders);

double Median(std::vector<double>& Values)
{
  std::nth_element(Values.begin(), Values.begin() + Values.size() / 2, Values.end());
  return Values[Values.size() / 2];
}

// The three above side by side: each iteration times the sweeps of plain
// double, of the reference and of Iterate one right after the other (in
// turns), so that a slower phase of a shared machine falls on all three
// alike. The counters are the medians of the iterations' ratios.
void BM_Paired(benchmark::State& State)
{
  const int N = int(State.range(0));
  static TLinearSystem Plain, Reference, Exact;
  LoadDominant(Plain, N, SweepsPerIteration);
  LoadDominant(Reference, N, SweepsPerIteration);
  LoadDominant(Exact, N, SweepsPerIteration);
  using TClock = std::chrono::steady_clock;
  const auto Time = [](auto&& Sweeps) {
    const TClock::time_point Start = TClock::now();
    Sweeps();
    return std::chrono::duration<double>(TClock::now() - Start).count();
  };
  std::vector<double> ReferenceOverExact, ExactOverPlain;
  int Turn = 0;
  for (auto _ : State) {
    double Took[3] = {};
    for (int Step = 0; Step < 3; ++Step) {
      const int Which = (Turn + Step) % 3;
      if (Which == 0) {
        ResetGuess(Plain, N);
        Took[0] = Time([&] {
          LoopSweeps<double>(N, SweepsPerIteration, Plain.A, Plain.B, Plain.X, Plain.Tolerance);
        });
      } else if (Which == 1) {
        ResetGuess(Reference, N);
        Took[1] = Time([&] { IterateReference(Reference); });
      } else {
        ResetGuess(Exact, N);
        Took[2] = Time([&] { Iterate(Exact); });
      }
    }
    Turn = (Turn + 1) % 3;
    benchmark::DoNotOptimize(Plain.X);
    benchmark::DoNotOptimize(Reference.X);
    benchmark::DoNotOptimize(Exact.X);
    ReferenceOverExact.push_back(Took[1] / Took[2]);
    ExactOverPlain.push_back(Took[2] / Took[0]);
  }
  State.counters["reference/exact"] = Median(ReferenceOverExact);
  State.counters["exact/plain"] = Median(ExactOverPlain);
}
BENCHMARK(BM_Paired)->Apply(DenseOrders);

constexpr int ChainLength = 1024;

// A chain of dependent double additions, as in a row sum of plain double:
// its time per operation is the adder's latency.
void BM_AddChain(benchmark::State& State)
{
  double Step = 0x1p-60;
  double Sum = 1;
  for (auto _ : State) {
    benchmark::DoNotOptimize(Step);
    for (int K = 0; K < ChainLength; ++K)
      Sum = Sum + Step;
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * ChainLength);
}
BENCHMARK(BM_AddChain);

// ChainLength fused multiply-adds, each through the last one's sum: the
// instruction where the CPU has it (as the kernels are built).
#if defined(__x86_64__)
[[gnu::target("fma")]]
#endif
[[gnu::noinline]] double FmaChain(double Factor, double Sum)
{
  for (int K = 0; K < ChainLength; ++K)
    Sum = __builtin_fma(Factor, Factor, Sum);
  return Sum;
}

// A chain of fused multiply-adds through their addend, as in the exact
// sweeps' row sums.
void BM_FmaChain(benchmark::State& State)
{
#if defined(__x86_64__)
  if (!__builtin_cpu_supports("fma")) {
    State.SkipWithError("no FMA on this CPU");
    return;
  }
#endif
  double Factor = 0x1p-30;
  double Sum = 1;
  for (auto _ : State) {
    benchmark::DoNotOptimize(Factor);
    Sum = FmaChain(Factor, Sum);
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * ChainLength);
}
BENCHMARK(BM_FmaChain);

// The answers of an order-100 run, as bench/order100-input.sh prints them:
// diagonally dominant, tolerance 0, "," as the separator.
std::vector<std::string> Order100Answers(int Sweeps)
{
  const int N = 100;
  std::vector<std::string> Answers = {std::to_string(N)};
  for (int I = 1; I <= N; ++I) {
    for (int J = 1; J <= N; ++J)
      Answers.push_back(I == J ? std::to_string(2 * N) : "0," + std::to_string(I * J % 97));
    Answers.push_back(std::to_string(I));
  }
  Answers.push_back(std::to_string(Sweeps));
  for (int I = 1; I <= N; ++I)
    Answers.push_back("0");
  Answers.push_back("0");
  return Answers;
}

// The 20,000 sweeps of the console's order-100 run, alone: the yardstick
// for the console's time on the same answers (scripts/bench).
void BM_Iterate20000Sweeps(benchmark::State& State)
{
  const std::vector<std::string> Answers = Order100Answers(20000);
  TLinearSystem& S = LinearSystem;
  std::memset(&S, 0, sizeof S);
  S.Order = 100;
  S.MaxIterations = 20000;
  std::size_t Next = 1;
  for (int I = 1; I <= 100; ++I) {
    for (int J = 1; J <= 100; ++J)
      S.A[I][J] = StoreDouble(ParseRealText(Answers[Next++], U','));
    S.B[I] = StoreDouble(ParseRealText(Answers[Next++], U','));
  }
  for (auto _ : State) {
    ResetGuess(S, 100);
    Iterate(S);
    benchmark::DoNotOptimize(S.X);
  }
  State.SetItemsProcessed(State.iterations() * 20000LL * 100 * 100);
}
BENCHMARK(BM_Iterate20000Sweeps)->Unit(benchmark::kMillisecond)->Iterations(3);

const std::vector<std::string> RealTexts = {"0",
                                            "1",
                                            "-2,5",
                                            "0,0001",
                                            "3,14159265358979",
                                            "1e-5",
                                            "-2,5E-7",
                                            "1,5E20",
                                            "123456789012345",
                                            "0,100019290123457",
                                            "  42  ",
                                            ",5",
                                            "7,",
                                            "1e300",
                                            "0,30000000000000004",
                                            "12345678901234567890123",
                                            "1,2345678901234567890123e-300",
                                            "4,94065645841247E-324"};

void BM_ParseRealText(benchmark::State& State)
{
  std::size_t K = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(ParseRealText(RealTexts[K], U','));
    K = K + 1 == RealTexts.size() ? 0 : K + 1;
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ParseRealText);

void BM_RealText(benchmark::State& State)
{
  std::vector<double> Values;
  for (const std::string& Text : RealTexts)
    Values.push_back(double(ParseRealText(Text, U',')));
  Values.push_back(1.0 / 3);
  Values.push_back(-1.7976931348623157e308);
  std::size_t K = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(RealText(Values[K], U','));
    K = K + 1 == Values.size() ? 0 : K + 1;
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_RealText);

// Answers from memory, lines counted and dropped.
class TMemoryPlatform : public TPlatform {
public:
  explicit TMemoryPlatform(const std::vector<std::string>& Answers) : Answers(Answers) {}

  std::string AskText(std::string_view, std::string_view, std::string_view) override
  {
    return Answers[Next++];
  }
  void AddLine(std::string_view Text) override { Characters += Text.size(); }
  char32_t LocaleDecimalSeparator() override { return U','; }

  const std::vector<std::string>& Answers;
  std::size_t Next = 0;
  std::size_t Characters = 0;
};

// A whole order-100 run of one sweep: 10,203 answers, 10,709 lines.
void BM_ExecuteRun(benchmark::State& State)
{
  const std::vector<std::string> Answers = Order100Answers(1);
  for (auto _ : State) {
    TMemoryPlatform Platform(Answers);
    ExecuteRun(Platform);
    benchmark::DoNotOptimize(Platform.Characters);
  }
  State.SetItemsProcessed(State.iterations() * std::int64_t(Answers.size()));
}
BENCHMARK(BM_ExecuteRun)->Name("BM_ExecuteRun/100");

}  // namespace
