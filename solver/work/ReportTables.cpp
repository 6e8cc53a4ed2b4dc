/*
 * Lays out sweep histories as tables for reports. A binary or decimal history is first turned into
 * a TReportTable of finished text cells, which fixes the number format and the separator. The
 * LaTeX, Markdown and tab-separated writers then only arrange those cells, sharing Header and
 * Cells so that titles and values keep the same column order. ExactHistoryCsv skips that table and
 * writes straight from the history, with every digit of the stored doubles.
 */
#include "work/ReportTables.h"

#include <cfloat>
#include <cmath>

#include "history/ShortestText.h"
#include "numbers/NumberText.h"

namespace {

// The table of History with each number written by Text (a double,
// possibly infinite or NaN, to its cell).
template <class TText>
TReportTable TableOf(const TRunHistory& History, TText Text)
{
  TReportTable Table;
  Table.Order = History.Order;
  // -1 stands for no row yet, so the first kept sweep is not marked as following a gap.
  std::int32_t Previous = -1;
  for (const TSweepRecord& Record : History.Sweeps) {
    TReportTable::TRow Row;
    // With sweeps 0, 1, 2 and 98 kept, only the row of 98 is marked, because 98 is not 2 + 1.
    Row.GapBefore = Previous >= 0 && Record.Sweep != Previous + 1;
    Previous = Record.Sweep;
    Row.Sweep = IntegerText(Record.Sweep);
    for (const double X : Record.X)
      Row.X.push_back(Text(X));
    // Sweep 0 is the starting point and has no change, so its cell stays empty.
    if (Record.Sweep > 0)
      Row.Change = Text(Record.Change);
    // Unlike the change, this is handed to Text for sweep 0 too; Text decides what a value that is
    // not finite looks like.
    Row.RelativeChange = Text(Record.RelativeChange);
    Table.Rows.push_back(std::move(Row));
  }
  return Table;
}

// A cell of the LaTeX table in math mode: the comma as {,} (no space after
// it), "E-5" as ·10^{-5}, ">" kept.
std::string LatexNumber(const std::string& Text)
{
  // An empty cell stays empty instead of becoming a pair of dollar signs with nothing between.
  if (Text.empty())
    return "";
  std::string Mantissa = Text;
  std::string Power;
  // Only a capital E starts a power. "1,5E-5" splits into "1,5" and "-5"; a text without E is all
  // mantissa.
  if (const std::size_t E = Text.find('E'); E != std::string::npos) {
    Mantissa = Text.substr(0, E);
    Power = Text.substr(E + 1);
  }
  std::string Math;
  // In math mode a bare comma counts as punctuation and gets a space after it, which the braces
  // prevent. Other bytes are copied as they are.
  for (const char Byte : Mantissa)
    Math += Byte == ',' ? std::string("{,}") : std::string(1, Byte);
  if (!Power.empty())
    Math += " \\cdot 10^{" + Power + "}";
  return "$" + Math + "$";
}

// The cells of a row, Sweep first, then x1..xn, d and dr.
std::vector<std::string> Cells(const TReportTable::TRow& Row)
{
  // This order must match Header's. A row has as many cells as the header only if Row.X holds
  // Table.Order texts.
  std::vector<std::string> Cells{Row.Sweep};
  Cells.insert(Cells.end(), Row.X.begin(), Row.X.end());
  Cells.push_back(Row.Change);
  Cells.push_back(Row.RelativeChange);
  return Cells;
}

std::string Joined(const std::vector<std::string>& Cells, const std::string& Between)
{
  std::string Text;
  // Between goes in front of every cell but the first, so empty cells still keep their column.
  for (std::size_t K = 0; K < Cells.size(); ++K)
    Text += (K == 0 ? "" : Between) + Cells[K];
  return Text;
}

// The header's cells, each component's name written by Name(i).
template <class TName>
std::vector<std::string> Header(const TReportTable& Table, const std::string& Sweep, TName Name,
                                const std::string& Change, const std::string& Relative)
{
  std::vector<std::string> Cells{Sweep};
  // Components are numbered from 1, as in the courses' notation, and Name wraps the number in the
  // format's own markup.
  for (int I = 1; I <= Table.Order; ++I)
    Cells.push_back(Name(IntegerText(I)));
  Cells.push_back(Change);
  Cells.push_back(Relative);
  return Cells;
}

}  // namespace

TReportTable HistoryTable(const TRunHistory& History, char32_t Separator)
{
  return TableOf(History, [&](double Value) { return HistoryNumberText(Value, Separator); });
}

TReportTable HistoryTableShortest(const TRunHistory& History, char32_t Separator)
{
  const std::string Point = SeparatorText(Separator);
  return TableOf(History, [&](double Value) {
    // Infinities and NaN get the same cells as in HistoryTable; only finite values are shortened.
    if (!std::isfinite(Value))
      return HistoryNumberText(Value, Separator);
    std::string Text = ShortestText(Value);
    // ShortestText writes a point, which is swapped for the separator's text. A number without
    // one, such as a whole number, passes unchanged.
    if (const std::size_t Dot = Text.find('.'); Dot != std::string::npos)
      Text.replace(Dot, 1, Point);
    return Text;
  });
}

TReportTable DecimalTable(const TDecimalReplay& Replay, char32_t Separator)
{
  TReportTable Table;
  // The replay's order is taken from the length of its right-hand side.
  Table.Order = int(Replay.B.size());
  std::int32_t Previous = -1;
  const auto Text = [&](const TDecimalNumber& Number) {
    return DecimalText(Number, Replay.Arithmetic, Separator);
  };
  for (const TDecimalRecord& Record : Replay.Sweeps) {
    TReportTable::TRow Row;
    // The same gap rule as in TableOf, on the decimal records.
    Row.GapBefore = Previous >= 0 && Record.Sweep != Previous + 1;
    Previous = Record.Sweep;
    Row.Sweep = IntegerText(Record.Sweep);
    for (const TDecimalNumber& X : Record.X)
      Row.X.push_back(Text(X));
    // A TDecimalNumber cannot hold a NaN, so flags tell whether a change exists; without one the
    // cell stays empty.
    if (Record.HasChange)
      Row.Change = Text(Record.Change);
    if (Record.HasRelativeChange)
      Row.RelativeChange = Text(Record.RelativeChange);
    Table.Rows.push_back(std::move(Row));
  }
  return Table;
}

std::string LatexTable(const TReportTable& Table)
{
  // The three extra columns are the sweep, d and dr. Gap rows need the full count to line up with
  // the others.
  const std::size_t Columns = std::size_t(Table.Order) + 3;
  std::string Latex = "\\begin{tabular}{r|" + std::string(std::size_t(Table.Order), 'r') + "|rr}\n";
  Latex += "\\hline\n";
  Latex += Joined(Header(
                      Table, "$k$", [](const std::string& I) { return "$x_{" + I + "}^{(k)}$"; },
                      "$d^{(k)}$", "$d_r^{(k)}$"),
                  " & ") +
           " \\\\\n\\hline\n";
  for (const TReportTable::TRow& Row : Table.Rows) {
    // The dots come before the row that carries the mark, between the last early sweep and the
    // first late one.
    if (Row.GapBefore)
      Latex += Joined(std::vector<std::string>(Columns, "$\\vdots$"), " & ") + " \\\\\n";
    std::vector<std::string> Math;
    // The sweep number passes through LatexNumber as well, so 3 becomes "$3$" like the other
    // cells.
    for (const std::string& Cell : Cells(Row))
      Math.push_back(LatexNumber(Cell));
    Latex += Joined(Math, " & ") + " \\\\\n";
  }
  return Latex + "\\hline\n\\end{tabular}\n";
}

std::string MarkdownTable(const TReportTable& Table)
{
  const std::size_t Columns = std::size_t(Table.Order) + 3;
  std::string Markdown =
      "| " +
      Joined(Header(
                 Table, "k", [](const std::string& I) { return "x_" + I + "^(k)"; }, "d^(k)",
                 "d_r^(k)"),
             " | ") +
      " |\n";
  // Markdown needs this delimiter row right under the header to see a table, with one entry a
  // column; the colon at the end aligns numbers to the right.
  Markdown += "|" + Joined(std::vector<std::string>(Columns, "---:"), "|") + "|\n";
  for (const TReportTable::TRow& Row : Table.Rows) {
    if (Row.GapBefore)
      Markdown += "| " + Joined(std::vector<std::string>(Columns, "⋮"), " | ") + " |\n";
    Markdown += "| " + Joined(Cells(Row), " | ") + " |\n";
  }
  return Markdown;
}

std::string TsvTable(const TReportTable& Table)
{
  std::string Tsv =
      Joined(Header(
                 Table, "k", [](const std::string& I) { return "x" + I + "(k)"; }, "d(k)",
                 "dr(k)"),
             "\t") +
      "\n";
  // GapBefore is not looked at here, so each line after the header is a real sweep and a
  // spreadsheet column holds no dots.
  for (const TReportTable::TRow& Row : Table.Rows)
    Tsv += Joined(Cells(Row), "\t") + "\n";
  return Tsv;
}

std::string ExactHistoryCsv(const TRunHistory& History, char32_t Separator)
{
  // With a decimal comma the fields are split by semicolons, otherwise "0,1" would fall into two
  // columns.
  const std::string Field = Separator == U',' ? ";" : ",";
  const auto Text = [&](double Value) -> std::string {
    if (std::isnan(Value))
      return "";
    // ExactText raises on an infinity, so the largest double stands in with a sign of direction:
    // ">" before it, or "<" before its negative.
    if (std::isinf(Value))
      return (Value < 0 ? "<" : ">") + ExactText(Value < 0 ? -DBL_MAX : DBL_MAX, Separator);
    return ExactText(Value, Separator);
  };
  std::string Csv = "sweep";
  for (int I = 1; I <= History.Order; ++I)
    Csv += Field + "x" + IntegerText(I);
  // The names must keep the order in which the loop below writes the values: change, residual,
  // relative change.
  Csv += Field + "change" + Field + "residual" + Field + "relative_change\n";
  for (const TSweepRecord& Record : History.Sweeps) {
    Csv += IntegerText(Record.Sweep);
    for (const double X : Record.X)
      Csv += Field + Text(X);
    // For sweep 0 the field is empty but its delimiter is still written, so the later columns do
    // not shift.
    Csv += Field + (Record.Sweep > 0 ? Text(Record.Change) : "");
    Csv += Field + Text(Record.Residual) + Field + Text(Record.RelativeChange) + "\n";
  }
  return Csv;
}
