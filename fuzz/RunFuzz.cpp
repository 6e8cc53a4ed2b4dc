// ExecuteRun on a fuzzed stream of answers (one a line) and a picked
// separator: it ends with a complete transcript whose dialogs and lines
// agree with the order, or with one of the run's error classes, and it
// leaves the floating-point environment as it found it.
#include <cfenv>
#include <vector>

#include "Errors.h"
#include "FuzzInput.h"
#include "LinearSystem.h"
#include "Run.h"

namespace {

class TStreamPlatform : public TPlatform {
public:
  TStreamPlatform(std::string_view Stream, char32_t Separator) : Stream(Stream), Separator(Separator) {}

  std::string AskText(std::string_view Caption, std::string_view, std::string_view Default) override
  {
    ++Dialogs;
    if (Stream.empty())
      return std::string(Default);
    const std::size_t End = std::min(Stream.find('\n'), Stream.size());
    std::string Answer(Stream.substr(0, End));
    Stream.remove_prefix(std::min(End + 1, Stream.size()));
    // Keeps each run short: sweep limits of at most two characters.
    if (Caption == "Número de iterações" && Answer.size() > 2)
      return std::string(Default);
    return Answer;
  }

  void AddLine(std::string_view) override { ++Lines; }
  char32_t LocaleDecimalSeparator() override { return Separator; }

  std::string_view Stream;
  char32_t Separator;
  long Dialogs = 0;
  long Lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const char32_t Separator = PickSeparator(Data, Size);
  TStreamPlatform Platform(std::string_view(reinterpret_cast<const char*>(Data), Size), Separator);
#if defined(__x86_64__)
  std::fenv_t Before, After;
  std::fegetenv(&Before);
#endif
  try {
    ExecuteRun(Platform);
    const long N = LinearSystem.Order;
    if (N >= 1) {
      Require(Platform.Dialogs == N * N + 2 * N + 3, "dialogs of a completed run");
      Require(Platform.Lines == N * N + 7 * N + 9, "lines of a completed run");
    } else {
      Require(Platform.Dialogs == 3 && Platform.Lines == 9, "a run of order 0 or below");
    }
  } catch (const EConvertError&) {
  } catch (const EZeroDivide&) {
  } catch (const EInvalidOp&) {
  } catch (const EOverflow&) {
  } catch (const ERangeError&) {
    Require(Platform.Lines == 0 && Platform.Dialogs == 1, "an order above 100 ends at once");
  }
#if defined(__x86_64__)
  std::fegetenv(&After);
  // The x87 control word, the exception flags of its status word, and MXCSR
  // (the condition codes and last-instruction pointers are not state).
  Require(Before.__control_word == After.__control_word &&
              (Before.__status_word & FE_ALL_EXCEPT) == (After.__status_word & FE_ALL_EXCEPT) &&
              Before.__mxcsr == After.__mxcsr,
          "the floating-point environment");
#endif
  return 0;
}
