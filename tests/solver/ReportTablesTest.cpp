// The history's tables for reports: the LaTeX tabular compiles (where
// pdflatex is installed) and has its shape, the Markdown table, the
// spreadsheet text reads back to the same doubles, the exact CSV.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <unistd.h>
#endif

#include "history/RunHistory.h"
#include "work/ReportTables.h"

namespace {

// The system 4·x1 + x2 = 1, 2·x1 + 3·x2 = 2 from (0; 0), its matrix stored row by row. A new value
// is used at once within the sweep: x1 = 1/4, then x2 = (2 - 2·0,25) / 3 = 0,5.
const TRunStart Worked{2, 25, 0.0001, {4, 1, 2, 3}, {1, 2}, {0, 0}};

// N separators give N + 1 parts, empty ones included, so a text ending in LF yields an empty last
// part and blank cells still count.
std::vector<std::string> Split(const std::string& Text, char Separator)
{
  std::vector<std::string> Parts(1);
  for (const char Byte : Text)
    if (Byte == Separator)
      Parts.emplace_back();
    else
      Parts.back() += Byte;
  return Parts;
}

TEST(ReportTables, LatexTabularShape)
{
  const std::string Latex = LatexTable(HistoryTable(ReplayRun(Worked, 6), U','));
  const std::vector<std::string> Lines = Split(Latex, '\n');
  // Opening and rule, header and rule, sweeps 0 to 6, rule and closing, then the empty part.
  ASSERT_EQ(Lines.size(), 2u + 2u + 7u + 2u + 1u);  // the last after the final LF
  EXPECT_EQ(Lines[0], "\\begin{tabular}{r|rr|rr}");
  EXPECT_EQ(Lines[1], "\\hline");
  EXPECT_EQ(Lines[2], "$k$ & $x_{1}^{(k)}$ & $x_{2}^{(k)}$ & $d^{(k)}$ & $d_r^{(k)}$ \\\\");
  EXPECT_EQ(Lines[3], "\\hline");
  // Sweep 0 is the starting point and has no change yet; its last two cells are empty but keep
  // their separators.
  EXPECT_EQ(Lines[4], "$0$ & $0$ & $0$ &  &  \\\\");
  // TeX's math mode sets a bare comma as punctuation, with a space after it; the braces prevent
  // that. Here d is the larger of 0,25 and 0,5, and d_r = 0,5 / 0,5 = 1.
  EXPECT_EQ(Lines[5], "$1$ & $0{,}25$ & $0{,}5$ & $0{,}5$ & $1$ \\\\");
  EXPECT_EQ(Lines[10], "$6$ & $0{,}100019290123457$ & $0{,}599987139917695$ & "
                       "$9{,}64506172839719 \\cdot 10^{-5}$ & $0{,}000160754474332904$ \\\\");
  EXPECT_EQ(Lines[11], "\\hline");
  EXPECT_EQ(Lines[12], "\\end{tabular}");
  // Every row as many cells as the columns, every $ paired, braces even.
  for (std::size_t K = 2; K <= 10; ++K) {
    if (K == 3)
      continue;
    SCOPED_TRACE(Lines[K]);
    EXPECT_EQ(Split(Lines[K], '&').size(), 5u);
    EXPECT_EQ(std::count(Lines[K].begin(), Lines[K].end(), '$') % 2, 0);
    EXPECT_EQ(std::count(Lines[K].begin(), Lines[K].end(), '{'),
              std::count(Lines[K].begin(), Lines[K].end(), '}'));
  }
}

TEST(ReportTables, LatexCompiles)
{
#if defined(__EMSCRIPTEN__) || defined(_WIN32)
  GTEST_SKIP() << "no TeX where the tests run";
#else
  if (std::system("command -v pdflatex > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdflatex is not installed (Debian's texlive-latex-base)";
  // A long run, so that the gap of the left-out sweeps is typeset too.
  const TRunStart Long{2, 2500, 0, {4, 1, 2, 3}, {1, 2}, {0.5, -7}};
  const TRunHistory History = ReplayRun(Long, 2500);
  ASSERT_TRUE(History.Omitted());
  std::string Template = (std::filesystem::temp_directory_path() / "jacobi-latex-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in Template itself, so Folder can be taken from it
  // only afterwards.
  ASSERT_NE(::mkdtemp(Template.data()), nullptr);
  const std::filesystem::path Folder = Template;
  // The temporary stream closes at the end of this statement, so the file is complete before
  // pdflatex opens it.
  std::ofstream(Folder / "table.tex")
      << "\\documentclass{article}\n\\begin{document}\n"
      << LatexTable(HistoryTable(ReplayRun(Worked, 6), U',')) << "\n"
      << LatexTable(HistoryTable(History, U'.')) << "\\end{document}\n";
  const std::string Command = "cd '" + Folder.string() +
                              "' && pdflatex -interaction=nonstopmode -halt-on-error table.tex "
                              "> table.out 2>&1";
  // The log goes into the failure message because the folder is removed below even when this check
  // fails.
  EXPECT_EQ(std::system(Command.c_str()), 0) << std::ifstream(Folder / "table.out").rdbuf();
  EXPECT_TRUE(std::filesystem::exists(Folder / "table.pdf"));
  std::filesystem::remove_all(Folder);
#endif
}

TEST(ReportTables, Markdown)
{
  TRunStart One = Worked;
  EXPECT_EQ(MarkdownTable(HistoryTable(ReplayRun(One, 1), U',')),
            "| k | x_1^(k) | x_2^(k) | d^(k) | d_r^(k) |\n"
            "|---:|---:|---:|---:|---:|\n"
            "| 0 | 0 | 0 |  |  |\n"
            "| 1 | 0,25 | 0,5 | 0,5 | 1 |\n");
}

TEST(ReportTables, SpreadsheetTextReadsBackToTheSameDoubles)
{
  // A long run: the left-out sweeps have no line, k tells them.
  const TRunStart Long{3, 2600, 0, {10, 2, 1, 1, 5, 1, 2, 3, 10}, {7, -8, 6}, {0.7, -1.6, 0.6}};
  const TRunHistory History = ReplayRun(Long, 2600);
  ASSERT_TRUE(History.Omitted());
  const std::vector<std::string> Lines = Split(TsvTable(HistoryTableShortest(History, U',')), '\n');
  // One line for the header and one for the empty part after the final LF.
  ASSERT_EQ(Lines.size(), History.Sweeps.size() + 2);
  EXPECT_EQ(Lines[0], "k\tx1(k)\tx2(k)\tx3(k)\td(k)\tdr(k)");
  // The cell is taken by value, so the comma is replaced in a copy before strtod reads it.
  const auto Read = [](std::string Cell) {
    for (char& Byte : Cell)
      Byte = Byte == ',' ? '.' : Byte;
    return std::strtod(Cell.c_str(), nullptr);
  };
  for (std::size_t K = 0; K < History.Sweeps.size(); ++K) {
    const TSweepRecord& Record = History.Sweeps[K];
    const std::vector<std::string> Cells = Split(Lines[K + 1], '\t');
    ASSERT_EQ(Cells.size(), 6u) << Lines[K + 1];
    // The sweep number comes from the record: once sweeps are left out, it runs ahead of the index
    // K.
    EXPECT_EQ(Cells[0], std::to_string(Record.Sweep));
    // Bit patterns are compared, so a zero with the wrong sign would fail too.
    for (std::size_t I = 0; I < 3; ++I)
      EXPECT_EQ(__builtin_bit_cast(std::uint64_t, Read(Cells[I + 1])),
                __builtin_bit_cast(std::uint64_t, Record.X[I]))
          << Cells[I + 1];
    if (Record.Sweep > 0) {
      EXPECT_EQ(Read(Cells[4]), Record.Change);
    }
  }
}

TEST(ReportTables, ExactCsv)
{
  const std::vector<std::string> Lines = Split(ExactHistoryCsv(ReplayRun(Worked, 2), U','), '\n');
  ASSERT_EQ(Lines.size(), 5u);
  EXPECT_EQ(Lines[0], "sweep;x1;x2;change;residual;relative_change");
  // No change is known at the start, so those fields are empty. The residual at (0; 0) is the
  // larger right-hand side, 2.
  EXPECT_EQ(Lines[1], "0;0;0;;2;");
  // Semicolons part the fields because the comma is the decimal mark. The residuals are 4·0,25 +
  // 0,5 - 1 = 0,5 and 2·0,25 + 3·0,5 - 2 = 0; the larger is written.
  EXPECT_EQ(Lines[2], "1;0,25;0,5;0,5;0,5;1");
  // x2 = (2 - 2·0,125) / 3 = 7/12, stored as the double nearest it.
  EXPECT_TRUE(Lines[3].starts_with("2;0,125;0,58333333333333337034076748750521801412105560302734375;"))
      << Lines[3];
}

}  // namespace
