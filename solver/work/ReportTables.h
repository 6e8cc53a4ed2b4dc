// The history's table for reports, with the column names the courses use
// (k, x_1^{(k)}, …, d^{(k)}, d_r^{(k)}): LaTeX, Markdown and spreadsheet
// text. The CSV of --trace stays as HistoryCsv writes it.
#pragma once

#include <string>

#include "history/RunHistory.h"
#include "work/DecimalReplay.h"

// A table of texts: a header, then a row a kept sweep; Gap marks where
// sweeps were left out (the row after the gap is the first of the last
// ones).
struct TReportTable {
  int Order = 0;
  struct TRow {
    bool GapBefore = false;
    std::string Sweep;
    std::vector<std::string> X;
    std::string Change;          // d^(k): empty for sweep 0
    std::string RelativeChange;  // d_r^(k): empty where it has no value
  };
  std::vector<TRow> Rows;
};

// The run's (or a method's) history, numbers as the transcript writes
// them (HistoryNumberText) with Separator.
TReportTable HistoryTable(const TRunHistory& History, char32_t Separator);
// The same with every number the shortest text that reads back to the
// same double, with Separator for its point ("0,1", "1,5e-06"): what the
// spreadsheet text takes, so that it reads back to the history's doubles.
TReportTable HistoryTableShortest(const TRunHistory& History, char32_t Separator);
// A decimal replay's history, numbers as DecimalText writes them.
TReportTable DecimalTable(const TDecimalReplay& Replay, char32_t Separator);

// A LaTeX tabular, standalone enough to paste into a document body:
// "\begin{tabular}{r|rr|rr}" (order 2) … "\hline" … "\end{tabular}", headed
// $k$ & $x_{1}^{(k)}$ & … & $d^{(k)}$ & $d_r^{(k)}$; a gap a row of $\vdots$.
std::string LatexTable(const TReportTable& Table);
// A Markdown (GitHub) table, "| k | x_1^(k) | … | d^(k) | d_r^(k) |", a gap
// a row of "⋮".
std::string MarkdownTable(const TReportTable& Table);
// Tab-separated text, LF endings, header "k\tx1(k)\t…\td(k)\tdr(k)", a
// line a sweep; no line for a gap (k tells it).
std::string TsvTable(const TReportTable& Table);

// The history's CSV as HistoryCsv lays it out, every number the stored
// double's exact value (ExactText) with Separator; beyond the double range
// ">" and the largest double exactly, no value empty.
std::string ExactHistoryCsv(const TRunHistory& History, char32_t Separator);
