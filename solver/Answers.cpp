#include "Answers.h"

#include <algorithm>
#include <utility>

#include "Errors.h"
#include "numbers/NumberText.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Where Text is not text: a NUL byte, or a byte that does not begin a UTF-8
// encoded character; Text.size() when it is text. Nul, out: whether the
// byte found is a NUL.
std::size_t FirstNonText(std::string_view Text, bool& Nul)
{
  Nul = false;
  std::size_t P = 0;
  while (P < Text.size()) {
    const auto Byte = static_cast<unsigned char>(Text[P]);
    if (Byte == 0) {
      Nul = true;
      return P;
    }
    char32_t Code;
    const std::size_t Size = Byte < 0x80 ? 1 : DecodeCharacter(Text.substr(P), Code);
    if (Size == 0)
      return P;
    P += Size;
  }
  return P;
}

// The line (counted from 1) that holds the byte at Offset of Text.
std::size_t LineOf(std::string_view Text, std::size_t Offset)
{
  std::size_t Line = 1;
  for (std::size_t P = 0; P < Offset; ++P)
    Line += Text[P] == '\n';
  return Line;
}

// The limit, as the messages give it.
static_assert(MaxAnswerFileSize == 16777216);
const std::string LimitText = "16 MiB (16,777,216 bytes), the most an answer file may hold";

// The answers of File, or of Platform's dialogs without one; each one
// taken is kept in Answers. Everything else is Platform's.
class TAnsweringPlatform : public TPlatform {
public:
  TAnsweringPlatform(TPlatform& Platform, TAnswerFile* File, std::vector<std::string>& Answers)
      : Platform(Platform), File(File), Answers(Answers)
  {
  }

  std::string AskText(std::string_view Caption, std::string_view Prompt,
                      std::string_view Default) override
  {
    Answers.push_back(File != nullptr ? File->Next(Default)
                                      : Platform.AskText(Caption, Prompt, Default));
    return Answers.back();
  }

  void AddLine(std::string_view Text) override { Platform.AddLine(Text); }
  char32_t LocaleDecimalSeparator() override { return Platform.LocaleDecimalSeparator(); }
  void BeginSweeps() override { Platform.BeginSweeps(); }
  void EndSweeps() override { Platform.EndSweeps(); }
  bool ContinueSweeps(std::int32_t SweepCount, std::int32_t MaxIterations) override
  {
    return Platform.ContinueSweeps(SweepCount, MaxIterations);
  }

private:
  TPlatform& Platform;
  TAnswerFile* File;
  std::vector<std::string>& Answers;
};

}  // namespace

std::string_view LineAnswer(std::string_view Line, bool FirstLine)
{
  if (FirstLine && Line.starts_with(ByteOrderMark))
    Line.remove_prefix(ByteOrderMark.size());
  if (Line.ends_with('\r'))
    Line.remove_suffix(1);
  return Line;
}

TAnswerFile::TAnswerFile(std::string Contents) : Bytes(std::move(Contents))
{
  // Step 1: the size; a file is read up to one byte past the limit.
  if (Bytes.size() > MaxAnswerFileSize)
    throw EAnswerFileError("The file is larger than " + LimitText);
  // Step 2: text, that is UTF-8 without NUL bytes.
  bool Nul = false;
  const std::size_t Bad = FirstNonText(Bytes, Nul);
  if (Bad < Bytes.size())
    throw EAnswerFileError("The file is not text: line " + std::to_string(LineOf(Bytes, Bad)) +
                           (Nul ? " holds a NUL byte" : " is not UTF-8"));
}

std::string TAnswerFile::Next(std::string_view Default)
{
  if (Position >= Bytes.size())
    return std::string(Default);
  const bool First = Position == 0;
  const std::size_t End = std::min(Bytes.find('\n', Position), Bytes.size());
  const std::string_view Line(Bytes.data() + Position, End - Position);
  Position = End + 1;
  return std::string(LineAnswer(Line, First));
}

std::string AnswerFileText(const std::vector<std::string>& Answers)
{
  std::string Text;
  if (!Answers.empty() && Answers.front().starts_with(ByteOrderMark))
    Text = ByteOrderMark;
  for (std::size_t K = 0; K < Answers.size(); ++K) {
    const std::string& Answer = Answers[K];
    bool Nul = false;
    const bool Break = Answer.find('\n') != std::string::npos;
    if (Break || FirstNonText(Answer, Nul) < Answer.size())
      throw EAnswerFileError("The answers cannot be saved: answer " + std::to_string(K + 1) +
                             (Break ? " holds a line break"
                              : Nul ? " holds a NUL byte"
                                    : " is not UTF-8"));
    Text += Answer;
    Text += Answer.ends_with('\r') ? "\r\n" : "\n";
  }
  if (Text.size() > MaxAnswerFileSize)
    throw EAnswerFileError("The answers cannot be saved: they take more than " + LimitText);
  return Text;
}

void ExecuteRun(TPlatform& Platform, TAnswerFile* File, std::vector<std::string>& Answers)
{
  Answers.clear();
  TAnsweringPlatform Answering(Platform, File, Answers);
  ExecuteRun(Answering);
}
