// The run behind "Executar": the dialogue of prompts, the echo of every
// accepted value, the sweeps and the result lines.
#pragma once

#include <string>
#include <string_view>

#include "sweeps/Iterate.h"

// The separator lines of the transcript.
inline constexpr std::string_view Rule43 = "-------------------------------------------";
inline constexpr std::string_view Rule23 = "-----------------------";

// What the run needs from the front end that hosts it (the window, the
// console, a test). Texts are UTF-8.
class TPlatform : public TSweepMonitor {
public:
  virtual ~TPlatform() = default;

  // A modal question; returns the typed text when confirmed, Default
  // otherwise.
  virtual std::string AskText(std::string_view Caption, std::string_view Prompt,
                              std::string_view Default) = 0;
  // Appends Text as one new last line of the transcript.
  virtual void AddLine(std::string_view Text) = 0;
  // The decimal separator now in force: one Unicode character.
  virtual char32_t LocaleDecimalSeparator() = 0;

  // The sweeps begin and end (normally or by an error); in between the run
  // asks ContinueSweeps now and then. A front end that can stop long
  // sweeps, or must show them, overrides these; by default nothing is
  // done and the sweeps always go on.
  virtual void BeginSweeps() {}
  virtual void EndSweeps() {}
  bool ContinueSweeps(std::int32_t, std::int32_t) override { return true; }
};

// Performs one run against Platform, filling the program's LinearSystem.
// Raises EConvertError for an answer that is not a number text, EOverflow
// for a real beyond the double range, ERangeError for an order above
// MaxOrder ("The order 255 exceeds the maximum of 100"), and the errors of
// Iterate (EIterationStopped when the platform stops the sweeps); nothing
// is caught. Lines already appended stay. The
// floating-point environment is the same on return, normal or not, as on
// entry.
void ExecuteRun(TPlatform& Platform);
