/*
 * Builds the JSON text of a finished check by appending to one string, in a fixed member order
 * with hand-placed commas and line breaks. CheckReportJson reads the TSystemCheck and leaves the
 * nested objects to the helpers, which each return a complete JSON value, so a caller adds only
 * names and separators. Doubles pass through JsonNumber and free text through JsonString, which
 * keeps the output valid for non-finite values and stray bytes.
 */
#include "history/CheckReport.h"

#include <cmath>

#include "history/ShortestText.h"
#include "numbers/NumberText.h"

namespace {

// The shortest text that reads back to Value; null where JSON has none.
std::string JsonNumber(double Value)
{
  return std::isfinite(Value) ? ShortestText(Value) : "null";
}

// Text as a JSON string: quotes, backslashes and control characters
// escaped, and any byte that is not UTF-8 given as U+FFFD.
std::string JsonString(std::string_view Text)
{
  std::string Json = "\"";
  while (!Text.empty()) {
    char32_t Code;
    const std::size_t Length = DecodeCharacter(Text, Code);
    // A length of 0 marks a byte that starts no valid character. Dropping just that byte
    // guarantees progress and lets decoding resume at the next one.
    if (Length == 0) {
      Json += "\uFFFD";
      Text.remove_prefix(1);
      continue;
    }
    if (Code == U'"' || Code == U'\\') {
      Json += '\\';
      Json += char(Code);
    } else if (Code < 0x20) {
      static constexpr char Hex[] = "0123456789abcdef";
      Json += "\\u00";
      Json += Hex[Code >> 4];
      Json += Hex[Code & 15];
    } else {
      Json += Text.substr(0, Length);
    }
    Text.remove_prefix(Length);
  }
  return Json + '"';
}

std::string JsonBool(bool Value)
{
  return Value ? "true" : "false";
}

// NaN and infinity both come out as null, so {0.5, NaN} that does not hold gives {"values": [0.5,
// null], "holds": false}.
std::string CriterionJson(const TCriterion& Criterion)
{
  std::string Json = "{\"values\": [";
  for (std::size_t I = 0; I < Criterion.Values.size(); ++I)
    Json += (I == 0 ? "" : ", ") + JsonNumber(Criterion.Values[I]);
  return Json + "], \"holds\": " + JsonBool(Criterion.Holds) + "}";
}

// Value is read only in the Computed state; any other state gives null.
std::string RadiusJson(const TSpectralRadius& Radius)
{
  return Radius.State == TRadiusState::Computed ? JsonNumber(Radius.Value) : "null";
}

std::string VerdictJson(const TSpectralRadius& Radius)
{
  switch (RadiusVerdict(Radius)) {
  case TRadiusVerdict::Converges:
    return "\"converges\"";
  case TRadiusVerdict::Diverges:
    return "\"diverges\"";
  case TRadiusVerdict::Undecided:
    return "\"undecided\"";
  default:
    return "null";
  }
}

std::string EndingJson(const TRunEnding& Ending)
{
  // Indexed by the numeric value of TRunEndKind, so the order must follow the enumerators and a
  // new kind needs its entry here. Two kinds share "error"; "stage" below tells them apart.
  static constexpr const char* Kinds[] = {"tolerance", "limit", "stopped", "error", "error"};
  const bool Before = Ending.Kind == TRunEndKind::BeforeSweeps;
  std::string Json = "{\"kind\": \"" + std::string(Kinds[int(Ending.Kind)]) +
                     "\", \"sweeps\": " + IntegerText(Ending.SweepCount) +
                     ", \"max_sweeps\": " + (Before ? "null" : IntegerText(Ending.MaxIterations)) +
                     ", \"last_change\": " + JsonNumber(Ending.LastChange) +
                     ", \"tolerance\": " + (Before ? "null" : JsonNumber(Ending.Tolerance)) +
                     ", \"sweeps_to_go\": " + JsonNumber(Ending.SweepsToGo) + ", \"error\": ";
  // The first brace closes the ending object, since "error" is its last member.
  if (Ending.Kind != TRunEndKind::Error && !Before)
    return Json + "null}";
  // ErrorRow is written as it stands, without the + 1 the index lists get; zero or less means no
  // row.
  Json += "{\"message\": " + JsonString(Ending.Error) + ", \"stage\": " +
          (Before ? "\"answers\"" : "\"sweeps\"") + ", \"sweep\": " +
          (Before ? "null" : IntegerText(Ending.ErrorSweep)) + ", \"row\": " +
          (Ending.ErrorRow > 0 ? IntegerText(Ending.ErrorRow) : "null") + "}";
  return Json + "}";
}

}  // namespace

std::string CheckReportJson(const TSystemCheck& Check, char32_t Separator)
{
  std::string Json = "{\n  \"order\": " + IntegerText(Check.Order) +
                     ",\n  \"update\": \"gauss_seidel\",\n  \"criteria\": ";
  // The criteria, radii and verdicts are used only when HasSystem is set; otherwise their members
  // stay present as null.
  if (Check.HasSystem)
    Json += "{\n    \"rows\": " + CriterionJson(Check.Rows) + ",\n    \"columns\": " +
            CriterionJson(Check.Columns) + ",\n    \"sassenfeld\": " +
            CriterionJson(Check.Sassenfeld) + "\n  }";
  else
    Json += "null";
  Json += ",\n  \"zero_diagonal\": [";
  // Stored indices are 0-based: {0, 2} is written as [1, 3].
  for (std::size_t K = 0; K < Check.ZeroDiagonal.size(); ++K)
    Json += (K == 0 ? "" : ", ") + IntegerText(Check.ZeroDiagonal[K] + 1);
  Json += "],\n  \"spectral_radius\": {\"gauss_seidel\": " +
          (Check.HasSystem ? RadiusJson(Check.GaussSeidel) : "null") +
          ", \"jacobi\": " + (Check.HasSystem ? RadiusJson(Check.Jacobi) : "null") +
          ", \"margin\": " + JsonNumber(SpectralRadiusMargin) + ", \"gauss_seidel_verdict\": " +
          (Check.HasSystem ? VerdictJson(Check.GaussSeidel) : "null") +
          ", \"jacobi_verdict\": " + (Check.HasSystem ? VerdictJson(Check.Jacobi) : "null") +
          "},\n  \"ending\": " + EndingJson(Check.Ending) + ",\n  \"reorder\": ";
  // An empty order means no reordering to report, given as null rather than [].
  if (Check.RowOrder.empty()) {
    Json += "null";
  } else {
    Json += '[';
    for (std::size_t K = 0; K < Check.RowOrder.size(); ++K)
      Json += (K == 0 ? "" : ", ") + IntegerText(Check.RowOrder[K] + 1);
    Json += ']';
  }
  Json += ",\n  \"rate\": {\"value\": " +
          (Check.RateCount > 0 ? JsonNumber(Check.Rate) : std::string("null")) +
          ", \"count\": " + IntegerText(Check.RateCount) +
          "},\n  \"settled\": " + JsonBool(Check.Settled) + ",\n  \"lines\": [";
  // Separator affects only these lines; the numbers above never depend on it.
  const std::vector<std::string> Lines = CheckLines(Check, Separator);
  for (std::size_t K = 0; K < Lines.size(); ++K)
    Json += std::string(K == 0 ? "\n    " : ",\n    ") + JsonString(Lines[K]);
  return Json + "\n  ]\n}\n";
}
