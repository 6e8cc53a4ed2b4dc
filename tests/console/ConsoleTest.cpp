// The console front end driven as a process, as scripts use it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Answers.h"
#include "Errors.h"
#include "JsonReader.h"
#include "RecordingPlatform.h"
#include "WorkedExample.h"

#ifndef JACOBI_EMULATOR
#define JACOBI_EMULATOR ""
#endif

namespace {

// The console as a shell command, through the emulator in a cross build.
const std::string Console = JACOBI_EMULATOR " " JACOBI_CONSOLE;

struct TResult {
  int Status;
  std::string Out;
  std::string Err;
};

std::string ReadFile(const std::string& Path)
{
  std::ifstream File(Path, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

// A folder of the test's own under the temporary folder (TMPDIR where
// set), removed with what it holds when the test is done.
class TWorkFolder {
public:
  TWorkFolder()
  {
    std::string Template =
        (std::filesystem::temp_directory_path() / "jacobi-console-test-XXXXXX").string();
    if (::mkdtemp(Template.data()) == nullptr)
      throw std::runtime_error("cannot make a folder from " + Template);
    Folder = Template;
  }
  TWorkFolder(const TWorkFolder&) = delete;
  TWorkFolder& operator=(const TWorkFolder&) = delete;
  ~TWorkFolder()
  {
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }

  // The path of Name in the folder.
  std::string Path(const std::string& Name) const { return Folder + "/" + Name; }
  // The same path quoted for the shell.
  std::string Shell(const std::string& Name) const
  {
    std::string Quoted = "'";
    for (const char C : Path(Name))
      Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Quoted + "'";
  }

private:
  std::string Folder;
};

// Runs the console with Input on standard input; Redirect replaces the
// standard output redirection (to close it, or point it at a full device).
TResult RunConsole(const std::string& Arguments, const std::string& Input,
                   const std::string& Environment = "LC_ALL=C",
                   const std::string& Redirect = "")
{
  const TWorkFolder Work;
  std::ofstream(Work.Path("in"), std::ios::binary) << Input;
  const std::string Command = "env " + Environment + " " + Console + " " + Arguments + " < " +
                              Work.Shell("in") + " " +
                              (Redirect.empty() ? "> " + Work.Shell("out") : Redirect) + " 2> " +
                              Work.Shell("err");
  const int Raw = std::system(Command.c_str());
  return {WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1, ReadFile(Work.Path("out")),
          ReadFile(Work.Path("err"))};
}

const std::string WorkedInput = WorkedExample::Text(WorkedExample::Answers);
const std::string WorkedOutput = WorkedExample::Text(WorkedExample::Transcript);

TEST(Console, WorkedTranscriptByteForByte)
{
  const TResult Result = RunConsole("--decimal-separator ,", WorkedInput);
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Out, WorkedOutput);
  EXPECT_EQ(Result.Err, "");
}

// What the window and the page make of an answer file, in this process:
// the core's reading of the file and its run, as the console reports them.
TResult RunInProcess(const std::string& Bytes)
{
  TRecordingPlatform Platform({}, U',');
  TResult Result{0, "", ""};
  std::vector<std::string> Answers;
  try {
    TAnswerFile File(Bytes);
    ExecuteRun(Platform, &File, Answers);
  } catch (const Exception& Error) {
    Result = {1, "", ErrorBoxText(Error.Message()) + "\n"};
  }
  EXPECT_TRUE(Platform.Dialogs.empty());
  for (const std::string& Line : Platform.Lines)
    Result.Out += Line + "\n";
  return Result;
}

void ExpectAsInProcess(const std::string& Bytes)
{
  SCOPED_TRACE(testing::PrintToString(Bytes.substr(0, 200)));
  const TResult Console = RunConsole("--decimal-separator ,", Bytes);
  const TResult Core = RunInProcess(Bytes);
  EXPECT_EQ(Console.Status, Core.Status);
  EXPECT_EQ(Console.Out, Core.Out);
  EXPECT_EQ(Console.Err, Core.Err);
}

TEST(Console, AnswerFilesAsTheWindowAndThePageReadThem)
{
  int Files = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(JACOBI_ANSWERS)) {
    SCOPED_TRACE(Entry.path().string());
    ExpectAsInProcess(ReadFile(Entry.path().string()));
    ++Files;
  }
  EXPECT_GE(Files, 10);
}

TEST(Console, ByteOrderMarkSkipped)
{
  const TResult Result = RunConsole("--decimal-separator ,", "\xEF\xBB\xBF" + WorkedInput);
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Out, WorkedOutput);
  // Only at the very start: the second answer keeps its mark.
  const TResult Second = RunConsole("--decimal-separator ,", "1\n\xEF\xBB\xBF" "2\n");
  EXPECT_EQ(Second.Err, "'\xEF\xBB\xBF" "2' is not a valid floating point value.\n");
}

TEST(Console, GeneratedFilesAsTheWindowAndThePageReadThem)
{
  // Answer files of every line ending, a byte-order mark or not, empty and
  // spaced lines, bad numbers, orders 0 to 3, files that end anywhere.
  std::uint64_t State = 20261216;
  const auto Below = [&State](std::uint64_t Limit) {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State % Limit;
  };
  const std::vector<std::string> Texts = {"0", "1", "2", "3", "-1", "4", "1,5", " 2", "2 ", "",
                                          "x", "1e3", ",", "10", "0,001", "\xC3\xA9", "\r"};
  for (int Case = 0; Case < 80; ++Case) {
    std::string Bytes = Below(4) == 0 ? "\xEF\xBB\xBF" : "";
    const std::string Order = std::to_string(Below(5) == 0 ? -1 : Below(4));
    const std::size_t Lines = Below(30);
    for (std::size_t K = 0; K < Lines; ++K) {
      Bytes += K == 0 ? Order : Texts[Below(Texts.size())];
      Bytes += std::vector<std::string>{"\n", "\r\n", "\n", "\r\n"}[Below(4)];
    }
    if (Below(3) == 0 && !Bytes.empty())
      Bytes.pop_back();
    ExpectAsInProcess(Bytes);
  }
}

TEST(Console, CrLfEndingsAndAnEqualsForm)
{
  std::string Input;
  for (char C : WorkedInput)
    Input += C == '\n' ? std::string("\r\n") : std::string(1, C);
  const TResult Result = RunConsole("--decimal-separator=,", Input);
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Out, WorkedOutput);
  // A file saved without a final line feed: its last CR still ends the line.
  Input.pop_back();
  const TResult NoFinalLf = RunConsole("--decimal-separator=,", Input);
  EXPECT_EQ(NoFinalLf.Status, 0) << NoFinalLf.Err;
  EXPECT_EQ(NoFinalLf.Out, WorkedOutput);
}

TEST(Console, ErrorsGiveOneLineAndStatusOne)
{
  struct TCase {
    std::string Input;
    std::string Err;
    std::size_t Lines;
  };
  for (const TCase& Case : std::vector<TCase>{
           {"", "'''' is not a valid integer value.\n", 0},
           {"12 \n", "''12 '' is not a valid integer value.\n", 0},
           {"$FF\n", "The order 255 exceeds the maximum of 100.\n", 0},
           {"2\n4\n1\n1\n", "'' is not a valid floating point value.\n", 7},
           {"1\n1e309\n", "Floating point overflow.\n", 2},
           {"1\n0\n1\n3\n0\n1\n", "Floating point division by zero.\n", 11},
           {"1\n0\n0\n3\n0\n1\n", "Invalid floating point operation.\n", 11},
           {"1\n1e-300\n1e300\n3\n0\n1\n", "Floating point overflow.\n", 11},
           {"1\n1,5\n", "'1,5' is not a valid floating point value.\n", 2},
       }) {
    SCOPED_TRACE(Case.Err);
    const TResult Result = RunConsole("--decimal-separator .", Case.Input);
    EXPECT_EQ(Result.Status, 1);
    EXPECT_EQ(Result.Err, Case.Err);
    EXPECT_EQ(std::size_t(std::count(Result.Out.begin(), Result.Out.end(), '\n')), Case.Lines);
  }
}

TEST(Console, SeparatorFromTheLocale)
{
  // Without the option the C library's locale decides; the C locale has ".".
  TResult Result = RunConsole("", "1\n1.5\n3\n10\n0\n0.5\n");
  EXPECT_EQ(Result.Status, 0);
  EXPECT_NE(Result.Out.find("a[1,1]= 1.5\n"), std::string::npos);

  Result = RunConsole("--decimal-separator \u066B", "1\n1\u066B5\n3\n10\n0\n0\u066B5\n");
  EXPECT_EQ(Result.Status, 0);
  EXPECT_NE(Result.Out.find("a[1,1]= 1\u066B5\n"), std::string::npos);
}

TEST(Console, UsageErrors)
{
  for (const std::string Arguments :
       {"--decimal-separator", "--decimal-separator ,,", "--decimal-separator ''", "-x",
        "extra", "--decimal-separator=", "--decimal-separator \"$(printf '\\377')\""}) {
    SCOPED_TRACE(Arguments);
    const TResult Result = RunConsole(Arguments, WorkedInput);
    EXPECT_EQ(Result.Status, 2);
    EXPECT_EQ(Result.Out, "");
    EXPECT_NE(Result.Err.find("usage: jacobi-console"), std::string::npos);
  }
  const TResult Help = RunConsole("--help", "");
  EXPECT_EQ(Help.Status, 0);
  EXPECT_NE(Help.Out.find("usage: jacobi-console"), std::string::npos);
}

// The check of the worked example, as the README shows it.
const std::string WorkedCheck =
    "A matriz é estritamente diagonal dominante: as iterações convergem para qualquer solução "
    "inicial.\n"
    "Critério das linhas (αi = Σ(j≠i) |aij| / |aii|): α1 = 0,25; α2 ≈ 0,666666666666667. Vale: "
    "todos os valores são menores que 1.\n"
    "Critério das colunas (α'j = Σ(i≠j) |aij| / |ajj|): α'1 = 0,5; α'2 ≈ 0,333333333333333. "
    "Vale: todos os valores são menores que 1.\n"
    "Critério de Sassenfeld (βi = (Σ(j<i) |aij|·βj + Σ(j>i) |aij|) / |aii|): β1 = 0,25; β2 ≈ "
    "0,166666666666667. Vale: todos os valores são menores que 1.\n"
    "Raio espectral de Gauss–Seidel, T = −(D+L)⁻¹U (a matriz destas iterações): ρ ≈ "
    "0,166666666666667 < 1: as iterações convergem para qualquer solução inicial.\n"
    "Raio espectral de Jacobi, T = −D⁻¹(L+U): ρ ≈ 0,408248290463863 < 1: o método de Jacobi "
    "convergiria para qualquer solução inicial.\n"
    "Estas iterações atualizam cada xi no lugar: a linha i já usa x1…x(i−1) da mesma iteração (a "
    "ordem de Gauss–Seidel). O método de Jacobi dos livros usa só os valores da iteração "
    "anterior, e dá outras iterações e outra contagem.\n"
    "A tolerância foi atingida na iteração 6: cada componente mudou menos que 0,0001.\n"
    "Razão entre maiores variações sucessivas (mediana das últimas 5): 0,166666666666667; as "
    "variações diminuem.\n";

TEST(Console, TraceAndCheckBesideTheTranscript)
{
  const TWorkFolder Work;
  const TResult Result = RunConsole(
      "--decimal-separator , --check --trace=" + Work.Shell("trace.csv"), WorkedInput);
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Out, WorkedOutput);
  EXPECT_EQ(Result.Err, WorkedCheck);
  const std::string Trace = ReadFile(Work.Path("trace.csv"));
  EXPECT_TRUE(Trace.starts_with("sweep;x1;x2;change;residual;relative_change\n0;0;0;;2;\n"
                                "1;0,25;0,5;0,5;0,5;1\n"))
      << Trace;
  EXPECT_TRUE(Trace.ends_with("\n6;0,100019290123457;0,599987139917695;9,64506172839719E-5;"
                              "6,43004115226109E-5;0,000160754474332904\n"))
      << Trace;

  // A run that ends before its sweeps has no history; one that fails in a
  // sweep has the sweeps before it: x2 grows fourfold a sweep from 1e300,
  // and the fourteenth sweep's row sum 2·x1 overflows.
  EXPECT_EQ(RunConsole("--trace " + Work.Shell("none.csv"), "x\n").Status, 1);
  EXPECT_EQ(ReadFile(Work.Path("none.csv")), "");
  const TResult Failed = RunConsole("--trace " + Work.Shell("failed.csv"),
                                    "2\n1\n2\n0\n2\n1\n0\n100\n0\n1e300\n0\n");
  EXPECT_EQ(Failed.Err, "Floating point overflow.\n");
  const std::string FailedTrace = ReadFile(Work.Path("failed.csv"));
  EXPECT_EQ(std::count(FailedTrace.begin(), FailedTrace.end(), '\n'), 1 + 14) << FailedTrace;
  EXPECT_NE(FailedTrace.find("\n13,"), std::string::npos) << FailedTrace;

  // A path that cannot be written is told before the first question.
  const TResult Unwritable = RunConsole("--trace " + Work.Shell("no/such/folder.csv"), WorkedInput);
  EXPECT_EQ(Unwritable.Status, 2);
  EXPECT_EQ(Unwritable.Out, "");
  EXPECT_TRUE(Unwritable.Err.starts_with("Cannot write the trace ")) << Unwritable.Err;
}

TEST(Console, VersionOption)
{
  const TResult Result = RunConsole("--version", "");
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Out, "jacobi-console " JACOBI_VERSION "\n");
  EXPECT_EQ(Result.Err, "");
}

TEST(Console, HostileInputEndsCleanly)
{
  // NUL bytes and invalid UTF-8 are quoted as typed.
  TResult Result = RunConsole("--decimal-separator ,", std::string("1\n1\0" "2\n", 5));
  EXPECT_EQ(Result.Status, 1);
  constexpr char Quoted[] = "'1\0" "2' is not a valid floating point value.\n";
  EXPECT_EQ(Result.Err, std::string(Quoted, sizeof Quoted - 1));
  Result = RunConsole("--decimal-separator ,", "1\n\xff\xfe\n");
  EXPECT_EQ(Result.Err, "'\xff\xfe' is not a valid floating point value.\n");
  // A one-megabyte answer.
  const std::string Long(1'000'000, '7');
  Result = RunConsole("--decimal-separator ,", "1\n" + Long + "\n");
  EXPECT_EQ(Result.Status, 1);
  EXPECT_EQ(Result.Err, "'" + Long + "' is not a valid floating point value.\n");
  // Far more answers than the run asks for.
  std::string Many = WorkedInput;
  for (int K = 0; K < 100000; ++K)
    Many += "9\n";
  Result = RunConsole("--decimal-separator ,", Many);
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Out, WorkedOutput);
}

TEST(Console, UnwritableOutputEndsWithAnError)
{
  for (const std::string Redirect : {">/dev/full", ">&-"}) {
    SCOPED_TRACE(Redirect);
    const TResult Result =
        RunConsole("--decimal-separator ,", WorkedInput, "LC_ALL=C", Redirect);
    EXPECT_EQ(Result.Status, 1);
    EXPECT_EQ(Result.Err.substr(0, 28), "Cannot write the transcript:");
  }
}

TEST(Console, OutputClosedEarlyEndsWithAnError)
{
  // An order-100 transcript is larger than a pipe holds, so the console is
  // still writing when the reader goes away after one byte.
  std::string Input = "100\n";
  for (int I = 1; I <= 100; ++I) {
    for (int J = 1; J <= 100; ++J)
      Input += I == J ? "200\n" : "1\n";
    Input += "1\n";
  }
  Input += "1\n";
  for (int I = 1; I <= 100; ++I)
    Input += "0\n";
  Input += "0\n";
  const TWorkFolder Work;
  std::ofstream(Work.Path("in"), std::ios::binary) << Input;
  const std::string Command = "{ " + Console + " --decimal-separator , < " + Work.Shell("in") +
                              " 2> " + Work.Shell("err") + "; echo $? > " + Work.Shell("status") +
                              "; } | head -c 1 > /dev/null";
  ASSERT_EQ(std::system(Command.c_str()), 0);
  EXPECT_EQ(ReadFile(Work.Path("status")), "1\n");
  EXPECT_EQ(ReadFile(Work.Path("err")), "Cannot write the transcript: Broken pipe.\n");
}

TEST(Console, CtrlCStopsTheSweeps)
{
  // Tolerance 0 never passes: only Ctrl+C ends these sweeps. SIGINT is sent
  // until the console says the sweeps stopped (before the sweeps it is
  // ignored here, as in any background job of a script); the history is
  // then replayed, not stopped.
  const TWorkFolder Work;
  std::ofstream(Work.Path("in"), std::ios::binary) << "1\n2\n1\n2147483647\n0\n0\n";
  const std::string Command = "env LC_ALL=C " + Console + " --trace " + Work.Shell("trace") +
                              " < " + Work.Shell("in") + " > " +
                              Work.Shell("out") + " 2> " + Work.Shell("err") +
                              " & P=$!; sleep 0.3; while ! grep -q stopped " + Work.Shell("err") +
                              " && kill -INT $P 2>/dev/null; do sleep 0.2; done; wait $P; echo $? > " +
                              Work.Shell("status");
  ASSERT_EQ(std::system(Command.c_str()), 0);
  EXPECT_EQ(ReadFile(Work.Path("status")), "130\n");
  const std::string Err = ReadFile(Work.Path("err"));
  EXPECT_TRUE(Err.starts_with("The iteration was stopped after ")) << Err;
  EXPECT_TRUE(Err.ends_with(" sweeps.\n")) << Err;
  // The history holds every sweep up to the last complete one, the one
  // the message counts.
  const std::string Sweeps = Err.substr(32, Err.size() - 32 - 9);
  const std::string Trace = ReadFile(Work.Path("trace"));
  EXPECT_NE(Trace.find("\n" + Sweeps + ",0.5,"), std::string::npos) << Sweeps;
  EXPECT_TRUE(Trace.ends_with("\n" + Sweeps + ",0.5,0,0,0\n")) << Trace.substr(Trace.size() - 80);
  EXPECT_EQ(ReadFile(Work.Path("out")), "A ordem da matriz é 1\n" + std::string(43, '-') +
                                        "\na[1,1]= 2\nb[1]= 1\n" + std::string(43, '-') +
                                        "\n\nNúmero de iteraçoes = 2147483647\n\nSolução "
                                        "inicial\nx[1]= 0\nTolerância = 0\n");
}

// The report of a run: the console run with --report into a file of a
// folder of its own, read as JSON.
struct TReported {
  TResult Result;
  TJson Report;
};

TReported RunReported(const std::string& Arguments, const std::string& Input)
{
  const TWorkFolder Work;
  TReported Run;
  Run.Result = RunConsole(Arguments + " --report " + Work.Shell("report.json"), Input);
  Run.Report = TJsonReader::Read(ReadFile(Work.Path("report.json")));
  return Run;
}

// A number's value, None for null.
double NumberOr(const TJson& Value, double None)
{
  return Value.Kind == TJson::Null ? None : Value.Value;
}

// An array's numbers, -1 for each null.
std::vector<double> Numbers(const TJson& Array)
{
  std::vector<double> Values;
  for (const TJson& Item : Array.Items)
    Values.push_back(NumberOr(Item, -1));
  return Values;
}

TEST(Console, ReportAsJson)
{
  // The worked example: every number with every bit, the lines as --check
  // writes them, the transcript untouched.
  const TReported Worked = RunReported("--decimal-separator , --check", WorkedInput);
  EXPECT_EQ(Worked.Result.Status, 0);
  EXPECT_EQ(Worked.Result.Out, WorkedOutput);
  const TJson& Report = Worked.Report;
  EXPECT_EQ(Report["order"].Value, 2);
  EXPECT_EQ(Report["update"].Text, "gauss_seidel");
  EXPECT_EQ(Numbers(Report["criteria"]["rows"]["values"]), (std::vector<double>{0.25, 2.0 / 3}));
  EXPECT_EQ(Numbers(Report["criteria"]["columns"]["values"]), (std::vector<double>{0.5, 1.0 / 3}));
  EXPECT_EQ(Numbers(Report["criteria"]["sassenfeld"]["values"]),
            (std::vector<double>{0.25, 1.0 / 6}));
  for (const char* Criterion : {"rows", "columns", "sassenfeld"})
    EXPECT_TRUE(Report["criteria"][Criterion]["holds"].Boolean) << Criterion;
  EXPECT_NEAR(Report["spectral_radius"]["gauss_seidel"].Value, 1.0 / 6, 1e-15);
  EXPECT_NEAR(Report["spectral_radius"]["jacobi"].Value, std::sqrt(1.0 / 6), 1e-15);
  EXPECT_EQ(Report["spectral_radius"]["gauss_seidel_verdict"].Text, "converges");
  const TJson& Ending = Report["ending"];
  EXPECT_EQ(Ending["kind"].Text, "tolerance");
  EXPECT_EQ(Ending["sweeps"].Value, 6);
  EXPECT_EQ(Ending["tolerance"].Value, 0.0001);
  // The trace's last change, 9,64506172839719E-5, with all its bits.
  EXPECT_EQ(Ending["last_change"].Value, 9.645061728397186e-05);
  EXPECT_EQ(Ending["sweeps_to_go"].Kind, TJson::Null);
  EXPECT_EQ(Ending["error"].Kind, TJson::Null);
  EXPECT_EQ(Numbers(Report["reorder"]), (std::vector<double>{1, 2}));
  std::string Lines;
  for (const TJson& Line : Report["lines"].Items)
    Lines += Line.Text + '\n';
  EXPECT_EQ(Lines, WorkedCheck);
  EXPECT_EQ(Worked.Result.Err, WorkedCheck);

  // Cut to 100 sweeps, a slow run has its sweeps still to go.
  const TJson Slow =
      RunReported("--decimal-separator .", "2\n100\n99\n199\n99\n100\n199\n100\n0\n0\n1e-12\n")
          .Report;
  EXPECT_EQ(Slow["ending"]["kind"].Text, "limit");
  EXPECT_EQ(Slow["ending"]["sweeps"].Value, 100);
  EXPECT_EQ(Slow["ending"]["sweeps_to_go"].Value, 1082);
  EXPECT_EQ(Slow["ending"]["tolerance"].Value, 1e-12);
  EXPECT_NEAR(Slow["spectral_radius"]["gauss_seidel"].Value, 0.9801, 1e-12);
}

// Runs that end early or oddly still get a report that says what happened.
TEST(Console, ReportOfOddRuns)
{
  struct TCase {
    std::string Input;
    std::string Kind;
    double Sweeps;
    std::string Message;  // of the error, "" for none
    double ErrorSweep;    // -1: null
    double ErrorRow;
  } Cases[] = {
      {"x\n", "error", 0, "''x'' is not a valid integer value", -1, -1},
      {"101\n", "error", 0, "The order 101 exceeds the maximum of 100", -1, -1},
      {std::string("1\n1\0" "2\n", 5), "error", 0,
       std::string("'1\0" "2' is not a valid floating point value", 41), -1, -1},
      {"1\n\xff\xfe\n", "error", 0, "'\uFFFD\uFFFD' is not a valid floating point value", -1, -1},
      {"0\n5\n0\n", "tolerance", 1, "", -1, -1},
      {"-1\n5\n0\n", "limit", 5, "", -1, -1},
      {"1\n0\n1\n3\n0\n1\n", "error", 0, "Floating point division by zero", 1, 1},
      {"2\n1\n2\n0\n2\n1\n0\n100\n0\n1e300\n0\n", "error", 13, "Floating point overflow", 14, 2},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Input);
    const TReported Run = RunReported("--decimal-separator . --check", Case.Input);
    const TJson& Ending = Run.Report["ending"];
    EXPECT_EQ(Ending["kind"].Text, Case.Kind);
    EXPECT_EQ(Ending["sweeps"].Value, Case.Sweeps);
    EXPECT_FALSE(Run.Report["lines"].Items.empty());
    if (Case.Message.empty()) {
      EXPECT_EQ(Ending["error"].Kind, TJson::Null);
      EXPECT_EQ(Run.Report["criteria"].Kind, TJson::Null);  // no equations
      continue;
    }
    EXPECT_EQ(Ending["error"]["message"].Text, Case.Message);
    EXPECT_EQ(Ending["error"]["stage"].Text, Case.ErrorSweep < 0 ? "answers" : "sweeps");
    EXPECT_EQ(NumberOr(Ending["error"]["sweep"], -1), Case.ErrorSweep);
    EXPECT_EQ(NumberOr(Ending["error"]["row"], -1), Case.ErrorRow);
    EXPECT_EQ(Run.Result.Err.find('\0', Run.Result.Err.find('\n') + 1), std::string::npos);
  }
  // A zero diagonal: no value, no radius, and the order that works.
  const TJson Zero = RunReported("--decimal-separator .", "2\n0\n2\n1\n3\n1\n1\n10\n0\n0\n0.1\n")
                         .Report;
  EXPECT_EQ(Numbers(Zero["criteria"]["rows"]["values"]), (std::vector<double>{-1, 3}));
  EXPECT_FALSE(Zero["criteria"]["sassenfeld"]["holds"].Boolean);
  EXPECT_EQ(Zero["spectral_radius"]["gauss_seidel"].Kind, TJson::Null);
  EXPECT_EQ(Numbers(Zero["zero_diagonal"]), std::vector<double>{1});
  EXPECT_EQ(Numbers(Zero["reorder"]), (std::vector<double>{2, 1}));
}

// The reordered system is an answer file that runs at once: its matrix is
// dominant and its sweeps meet the tolerance.
TEST(Console, ReorderedSystemRunsAtOnce)
{
  const TWorkFolder Work;
  const std::string Diverging = ReadFile(JACOBI_ANSWERS "/../../web/examples/diverging.txt");
  ASSERT_FALSE(Diverging.empty());
  const TReported First = RunReported("--decimal-separator . --reorder " + Work.Shell("swapped"),
                                      Diverging);
  EXPECT_EQ(First.Result.Status, 0);
  EXPECT_EQ(Numbers(First.Report["reorder"]), (std::vector<double>{2, 1}));
  EXPECT_EQ(First.Report["spectral_radius"]["gauss_seidel_verdict"].Text, "diverges");
  const std::string Swapped = ReadFile(Work.Path("swapped"));
  EXPECT_EQ(Swapped, "2\n3\n1\n4\n1\n2\n3\n100\n0\n0\n1e-06\n");

  const TReported Again = RunReported("--decimal-separator . --check", Swapped);
  EXPECT_EQ(Again.Result.Status, 0);
  EXPECT_NE(Again.Result.Out.find("a[1,1]= 3\na[1,2]= 1\nb[1]= 4\n"), std::string::npos);
  EXPECT_TRUE(Again.Report["criteria"]["rows"]["holds"].Boolean);
  EXPECT_EQ(Again.Report["ending"]["kind"].Text, "tolerance");
  EXPECT_EQ(Again.Report["ending"]["sweeps"].Value, 9);
  EXPECT_TRUE(Again.Result.Err.starts_with("A matriz é estritamente diagonal dominante"));

  // No order works: no file, and a line that says so.
  const TResult None = RunConsole("--decimal-separator . --reorder " + Work.Shell("none"),
                                  "2\n1\n1\n1\n1\n1\n1\n5\n0\n0\n0.1\n");
  EXPECT_EQ(None.Status, 0);
  EXPECT_FALSE(std::filesystem::exists(Work.Path("none")));
  EXPECT_EQ(None.Err, "No row order makes the matrix strictly diagonally dominant: " +
                          Work.Path("none") + " was not written\n");
  const TResult Refused = RunConsole("--decimal-separator . --reorder " + Work.Shell("none"), "x\n");
  EXPECT_EQ(Refused.Status, 1);
  EXPECT_FALSE(std::filesystem::exists(Work.Path("none")));
  EXPECT_EQ(Refused.Err, "''x'' is not a valid integer value.\nThere is no system to reorder: " +
                             Work.Path("none") + " was not written\n");
}

// A report or answer file that cannot be written is refused as the trace
// is: before the first question, with status 2.
TEST(Console, UnwritableReportRefusedBeforeTheFirstQuestion)
{
  const TWorkFolder Work;
  for (const std::string Option : {"--report", "--reorder"}) {
    SCOPED_TRACE(Option);
    const TResult Result = RunConsole(Option + " " + Work.Shell("no/such/file"), WorkedInput);
    EXPECT_EQ(Result.Status, 2);
    EXPECT_EQ(Result.Out, "");
    EXPECT_EQ(Result.Err, std::string("Cannot write the ") +
                              (Option == "--report" ? "report " : "reordered system ") +
                              Work.Path("no/such/file") + ": No such file or directory\n");
    EXPECT_EQ(RunConsole(Option, WorkedInput).Status, 2);
    EXPECT_EQ(RunConsole(Option + "=", WorkedInput).Status, 2);
  }
  // With the trace: no file is left behind.
  const TResult Both = RunConsole("--trace " + Work.Shell("trace") + " --report " +
                                      Work.Shell("no/such/file"),
                                  WorkedInput);
  EXPECT_EQ(Both.Status, 2);
  EXPECT_FALSE(std::filesystem::exists(Work.Path("trace")));
}

// Regression: the ratio of two successive changes beyond the double range
// gave the rate line uninitialised bytes (NUL bytes natively).
TEST(Console, RatioBeyondTheRangeIsWrittenAsTheHistoryWritesIt)
{
  const TResult Result = RunConsole("--decimal-separator , --check",
                                    "2\n1E-300\n1E308\n0\n0\n1\n1E-300\n2\n0\n0\n0\n");
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Err.find('\0'), std::string::npos);
  EXPECT_TRUE(Result.Err.ends_with(
      "\nRazão entre maiores variações sucessivas na última iteração: >1,79769313486232E308; as "
      "variações crescem, mas ρ < 1: o crescimento é passageiro, e as iterações convergem.\n"))
      << Result.Err;
}

// A method or relaxation factor the console cannot take is refused before
// the first question, with status 2 and a line that says why.
// Options refused before the first question: status 2, nothing on
// standard output, Err on standard error ("" for the usage text), and no
// trace file made.
struct TRefusal {
  std::string Arguments;
  std::string Err;
};

void ExpectRefusedBeforeTheFirstQuestion(const std::vector<TRefusal>& Cases)
{
  const TWorkFolder Work;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments);
    const TResult Result =
        RunConsole("--trace " + Work.Shell("trace") + " " + Case.Arguments, WorkedInput);
    EXPECT_EQ(Result.Status, 2);
    EXPECT_EQ(Result.Out, "");
    if (Case.Err.empty()) {
      EXPECT_NE(Result.Err.find("usage: jacobi-console"), std::string::npos);
    } else {
      EXPECT_EQ(Result.Err, Case.Err);
    }
    EXPECT_FALSE(std::filesystem::exists(Work.Path("trace")));
  }
}

TEST(Console, MethodAndFactorRefusedBeforeTheFirstQuestion)
{
  ExpectRefusedBeforeTheFirstQuestion({
      {"--method seidel", "Unknown method 'seidel': the methods are gauss-seidel, jacobi and sor\n"},
      {"--method=Jacobi", "Unknown method 'Jacobi': the methods are gauss-seidel, jacobi and sor\n"},
      {"--method sor --omega 2",
       "The relaxation factor '2' is not a number between 0 and 2 (both excluded)\n"},
      {"--omega 0", "The relaxation factor '0' is not a number between 0 and 2 (both excluded)\n"},
      {"--omega=-0.5",
       "The relaxation factor '-0.5' is not a number between 0 and 2 (both excluded)\n"},
      {"--omega x", "The relaxation factor 'x' is not a number between 0 and 2 (both excluded)\n"},
      {"--omega nan",
       "The relaxation factor 'nan' is not a number between 0 and 2 (both excluded)\n"},
      {"--omega 1.5x",
       "The relaxation factor '1.5x' is not a number between 0 and 2 (both excluded)\n"},
      {"--omega 0x1p0",
       "The relaxation factor '0x1p0' is not a number between 0 and 2 (both excluded)\n"},
      {"--method", ""},
      {"--omega=", ""},
  });
  // The decimal separator is taken as well as ".".
  EXPECT_EQ(RunConsole("--decimal-separator , --omega 1,5", WorkedInput).Status, 0);
}

// --trace writes the method asked for: Jacobi's sweeps of the worked
// example worked out by hand, and the run's own history byte for byte for
// the run's own order and for SOR with ω = 1.
TEST(Console, TraceOfTheMethodAsked)
{
  const TWorkFolder Work;
  const auto Trace = [&](const std::string& Arguments) {
    const TResult Result = RunConsole("--decimal-separator , --trace " + Work.Shell("trace") +
                                          " " + Arguments,
                                      WorkedInput);
    EXPECT_EQ(Result.Status, 0) << Arguments;
    EXPECT_EQ(Result.Out, WorkedOutput) << Arguments;
    return ReadFile(Work.Path("trace"));
  };
  const std::string Own = Trace("");
  EXPECT_EQ(Trace("--method gauss-seidel"), Own);
  EXPECT_EQ(Trace("--method=sor --omega=1"), Own);
  EXPECT_EQ(Trace("--omega 1.5"), Own);  // the report's SOR only
  const std::string Jacobi = Trace("--method jacobi");
  EXPECT_TRUE(Jacobi.starts_with("sweep;x1;x2;change;residual;relative_change\n0;0;0;;2;\n"
                                 "1;0,25;0,666666666666667;0,666666666666667;"))
      << Jacobi;
  EXPECT_NE(Jacobi.find("\n2;0,0833333333333333;0,5;"), std::string::npos) << Jacobi;
  EXPECT_EQ(std::count(Jacobi.begin(), Jacobi.end(), '\n'), 1 + 12) << Jacobi;
  // ω = 1/2: x1 = 1/8, then x2 = 1/2·(2 - 2/8)/3 = 7/24.
  EXPECT_NE(Trace("--method sor --omega 0.5").find("\n1;0,125;0,291666666666667;"),
            std::string::npos);
}

// The report's "methods": each method's ending, sweeps and last iterate
// with every bit; SOR with --omega, or the optimum estimated from ρ_J.
TEST(Console, ReportComparesTheMethods)
{
  const TJson Worked = RunReported("--decimal-separator ,", WorkedInput).Report;
  const TJson& Methods = Worked["methods"];
  ASSERT_EQ(Methods.size(), 3u);
  const struct {
    const char* Name;
    double Sweeps;
  } Expected[] = {{"gauss-seidel", 6}, {"jacobi", 11}, {"sor", 5}};
  for (std::size_t K = 0; K < 3; ++K) {
    EXPECT_EQ(Methods[K]["name"].Text, Expected[K].Name);
    EXPECT_EQ(Methods[K]["ending"].Text, "tolerance");
    EXPECT_EQ(Methods[K]["sweeps"].Value, Expected[K].Sweeps) << Expected[K].Name;
    EXPECT_EQ(Methods[K]["error"].Kind, TJson::Null);
  }
  EXPECT_EQ(Methods[0]["x"][0].Value, 0.10001929012345678);
  EXPECT_EQ(Methods[0]["spectral_radius"].Value, Worked["spectral_radius"]["gauss_seidel"].Value);
  EXPECT_EQ(Methods[1]["spectral_radius"].Value, Worked["spectral_radius"]["jacobi"].Value);
  EXPECT_EQ(Methods[0]["rate"]["value"].Value, Worked["rate"]["value"].Value);
  EXPECT_EQ(Methods[2]["omega"].Value, Worked["optimum_omega"].Value);
  EXPECT_NEAR(Worked["optimum_omega"].Value, 2 / (1 + std::sqrt(5.0 / 6)), 1e-12);
  EXPECT_EQ(RunReported("--decimal-separator , --omega 1.25", WorkedInput).Report["methods"][2]["omega"].Value, 1.25);

  // One of the two converges and the other overflows, each way round
  // (b = A·(1, 1, 1)); no optimum where ρ_J > 1.
  const struct {
    std::string Input;
    std::size_t Overflowing;
  } Cases[] = {
      {"3\n1\n2\n-2\n1\n1\n1\n1\n3\n2\n2\n1\n5\n10000\n0\n0\n0\n1e-12\n", 0},
      {"3\n2\n-1\n1\n2\n2\n2\n2\n6\n-1\n-1\n2\n0\n10000\n0\n0\n0\n1e-12\n", 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Input);
    const TReported Run = RunReported("--decimal-separator .", Case.Input);
    const TJson& Diverging = Run.Report["methods"][Case.Overflowing];
    const TJson& Converging = Run.Report["methods"][1 - Case.Overflowing];
    EXPECT_EQ(Diverging["ending"].Text, "error");
    EXPECT_EQ(Diverging["error"]["message"].Text, "Floating point overflow");
    EXPECT_EQ(Diverging["error"]["sweep"].Value, Diverging["sweeps"].Value + 1);
    EXPECT_GE(Diverging["error"]["row"].Value, 1);
    EXPECT_EQ(Converging["ending"].Text, "tolerance");
    for (const double X : Numbers(Converging["x"]))
      EXPECT_NEAR(X, 1, 1e-9);
    EXPECT_EQ(Run.Report["optimum_omega"].Kind,
              Case.Overflowing == 1 ? TJson::Null : TJson::Number);
  }
  // A run that ended before its sweeps compares nothing.
  const TJson Refused = RunReported("", "x\n").Report;
  EXPECT_EQ(Refused["methods"].size(), 0u);
  EXPECT_EQ(Refused["optimum_omega"].Kind, TJson::Null);
}

// The work shown beside the run: --explain's step view after the
// transcript (which stays byte for byte), the exact and the decimal
// traces, the tables and the plain-double sweeps in the report.
TEST(Console, ExplainAfterTheTranscript)
{
  const TResult Result = RunConsole("--decimal-separator , --explain 1:2", WorkedInput);
  EXPECT_EQ(Result.Status, 0);
  ASSERT_TRUE(Result.Out.starts_with(WorkedOutput)) << Result.Out;
  const std::string View = Result.Out.substr(WorkedOutput.size());
  EXPECT_TRUE(View.starts_with("Iteração 1, linha 2: Gauss–Seidel (a ordem destas iterações)\n"
                               "x2^(1) = (b[2] - a[2,1]·x1^(1)) / a[2,2]\n"
                               "x2^(1) = (2 - 2·0,25) / 3\n"))
      << View;
  EXPECT_NE(View.find("\narmazenado x2^(1) = 0,5 (exato), escrito 0,5\n"), std::string::npos);
  EXPECT_EQ(Result.Err, "");

  // Into a file instead; Jacobi's sweeps with --method.
  const TWorkFolder Work;
  const TResult Filed = RunConsole("--decimal-separator , --method jacobi --explain=2:1 "
                                   "--explain-file " + Work.Shell("step"),
                                   WorkedInput);
  EXPECT_EQ(Filed.Out, WorkedOutput);
  const std::string Step = ReadFile(Work.Path("step"));
  EXPECT_TRUE(Step.starts_with("Iteração 2, linha 1: Jacobi\nx1^(2) = (b[1] - a[1,2]·x2^(1)) / "
                               "a[1,1]\nx1^(2) = (1 - 1·0,666666666666667) / 4\n"))
      << Step;

  // Steps the run does not reach: the transcript stays, the ranges are told.
  const struct {
    std::string Step, Err;
  } Outside[] = {
      {"7:1", "Cannot explain sweep 7, row 1: the sweeps run from 1 to 6\n"},
      {"6:3", "Cannot explain sweep 6, row 3: the rows of sweep 6 run from 1 to 2\n"},
  };
  for (const auto& Case : Outside) {
    const TResult Refused = RunConsole("--decimal-separator , --explain " + Case.Step, WorkedInput);
    EXPECT_EQ(Refused.Status, 1);
    EXPECT_EQ(Refused.Out, WorkedOutput);
    EXPECT_EQ(Refused.Err, Case.Err);
  }
  // A zero diagonal in row 2 ends sweep 1 there: its row 2 is shown with
  // the error, sweep 2 does not exist.
  const std::string Zero = "2\n4\n1\n1\n2\n0\n2\n25\n0\n0\n0,0001\n";
  const TResult Error = RunConsole("--decimal-separator , --explain 1:2", Zero);
  EXPECT_EQ(Error.Status, 1);
  EXPECT_TRUE(Error.Out.ends_with("Erro nesta linha: Floating point division by zero (a[2,2] = 0)\n"))
      << Error.Out;
  EXPECT_EQ(RunConsole("--decimal-separator , --explain 2:1", Zero).Err,
            "Floating point division by zero.\n"
            "Cannot explain sweep 2, row 1: the run has sweep 1 only\n");
}

TEST(Console, ShowTheWorkRefusedBeforeTheFirstQuestion)
{
  ExpectRefusedBeforeTheFirstQuestion({
      {"--digits 0", "The digits '0' are not a whole number from 1 to 15\n"},
      {"--digits 16", "The digits '16' are not a whole number from 1 to 15\n"},
      {"--digits=3.5", "The digits '3.5' are not a whole number from 1 to 15\n"},
      {"--digits 3 --digits-mode decimal",
       "Unknown digits mode 'decimal': the modes are places and significant\n"},
      {"--rounding=half-down",
       "Unknown rounding 'half-down': the roundings are half-up, half-even and truncate\n"},
      {"--explain 1", "The step '1' is not SWEEP:ROW, two whole numbers from 1 (as 1:2)\n"},
      {"--explain 0:1", "The step '0:1' is not SWEEP:ROW, two whole numbers from 1 (as 1:2)\n"},
      {"--explain 1:2:3", "The step '1:2:3' is not SWEEP:ROW, two whole numbers from 1 (as 1:2)\n"},
      {"--explain -1:2", "The step '-1:2' is not SWEEP:ROW, two whole numbers from 1 (as 1:2)\n"},
      {"--explain 2147483648:1",
       "The step '2147483648:1' is not SWEEP:ROW, two whole numbers from 1 (as 1:2)\n"},
      {"--explain", ""},
      {"--digits=", ""},
      {"--table-tsv", ""},
  });
  const TWorkFolder Work;
  // A table that cannot be written is told before the first question too.
  const TResult Unwritable =
      RunConsole("--table-latex " + Work.Shell("no/such/folder.tex"), WorkedInput);
  EXPECT_EQ(Unwritable.Status, 2);
  EXPECT_TRUE(Unwritable.Err.starts_with("Cannot write the LaTeX table ")) << Unwritable.Err;
}

// The course exercise, typed as a student types it.
const std::string ExerciseInput =
    "3\n10\n2\n1\n7\n1\n5\n1\n-8\n2\n3\n10\n6\n20\n0,7\n-1,6\n0,6\n0,001\n";

TEST(Console, ExactAndDecimalTraces)
{
  const TWorkFolder Work;
  const auto Trace = [&](const std::string& Arguments, const std::string& Input) {
    const TResult Result =
        RunConsole("--decimal-separator , --trace " + Work.Shell("trace") + " " + Arguments, Input);
    EXPECT_EQ(Result.Status, 0) << Arguments;
    return ReadFile(Work.Path("trace"));
  };
  EXPECT_NE(Trace("--exact", WorkedInput)
                .find("\n2;0,125;0,58333333333333337034076748750521801412105560302734375;"),
            std::string::npos);
  // 3 places, half to even: the table of the core's test.
  EXPECT_EQ(Trace("--digits 3 --rounding half-even", ExerciseInput),
            "sweep;x1;x2;x3;change;residual;relative_change\n"
      "0;0,700;-1,600;0,600;;3,400;\n"
      "1;0,960;-1,912;0,982;0,382;0,382;0,200\n"
      "2;0,984;-1,993;1,001;0,081;0,145;0,041\n"
      "3;0,998;-2,000;1,000;0,014;0,020;0,007\n"
      "4;1,000;-2,000;1,000;0,002;0,000;0,001\n"
      "5;1,000;-2,000;1,000;0,000;0,000;0,000\n");
  // 2 significant digits by hand: x1 = (7 - (-3,2 + 0,6)) / 10 = 0,96;
  // x2 = (-8 - (0,96 + 0,6 -> 1,6)) / 5 = -1,92 -> -1,9; x3 = (6 - (1,92 ->
  // 1,9 - 5,7)) / 10 = 0,98; the largest change |0,6 - 0,98| = 0,38.
  EXPECT_NE(Trace("--digits 2 --digits-mode significant", ExerciseInput)
                .find("\n1;0,96;-1,9;0,98;0,38;"),
            std::string::npos);
  // The report's member, and the check's line.
  const TReported Run = RunReported(
      "--decimal-separator , --check --digits 3 --rounding truncate", ExerciseInput);
  const TJson& Decimal = Run.Report["decimal"];
  EXPECT_EQ(Decimal["ending"].Text, "tolerance");
  EXPECT_EQ(Decimal["sweeps"].Value, 5);
  EXPECT_EQ(Decimal["from"].Text, "texts");
  EXPECT_EQ(Decimal["x"][1].Text, "-1.999");
  EXPECT_EQ(Decimal["first_difference"]["sweep"].Value, 1);
  EXPECT_EQ(Decimal["first_difference"]["row"].Value, 3);
  EXPECT_NE(Run.Result.Err.find("\n3 casas decimais, corte: tolerância atingida na iteração 5; "
                                "difere das iterações do programa a partir da iteração 1 (x3)\n"),
            std::string::npos)
      << Run.Result.Err;
}

TEST(Console, TablesAndThePlainDoubleSweeps)
{
  const TWorkFolder Work;
  const TResult Result = RunConsole("--decimal-separator , --table-latex " + Work.Shell("t.tex") +
                                        " --table-markdown " + Work.Shell("t.md") +
                                        " --table-tsv " + Work.Shell("t.tsv"),
                                    WorkedInput);
  EXPECT_EQ(Result.Out, WorkedOutput);
  EXPECT_TRUE(ReadFile(Work.Path("t.tex")).starts_with("\\begin{tabular}{r|rr|rr}\n"));
  EXPECT_TRUE(ReadFile(Work.Path("t.md")).starts_with("| k | x_1^(k) | x_2^(k) | d^(k) | d_r^(k) |\n"));
  EXPECT_NE(ReadFile(Work.Path("t.tsv")).find("\n6\t0,10001929012345678\t0,5999871399176955\t9,645061728397186e-05\t"), std::string::npos)
      << ReadFile(Work.Path("t.tsv"));

  // The shipped example: the rules need 35 sweeps, plain double 34.
  const TReported Run = RunReported("--plain-double", ReadFile(JACOBI_EXAMPLES "/plain-double.txt"));
  EXPECT_NE(Run.Result.Out.find("Foram necessárias 35 iteraçoes"), std::string::npos);
  const TJson& Plain = Run.Report["plain_double"];
  EXPECT_EQ(Plain["sweeps"].Value, 34);
  EXPECT_EQ(Plain["rules_sweeps"].Value, 35);
  EXPECT_EQ(Plain["first_difference"]["sweep"].Value, 2);
  EXPECT_EQ(Plain["first_difference"]["row"].Value, 1);
  // Without the option the report is as it was.
  EXPECT_THROW(RunReported("", WorkedInput).Report["plain_double"], std::runtime_error);
}

}  // namespace
