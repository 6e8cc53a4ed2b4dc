/*
 * Checks answers on their way in and out: bytes split into lines, answers written as text that
 * reads back the same, and a run fed from a file instead of dialogs. A TAnswerFile takes all its
 * bytes at once and its constructor throws on those it refuses; Next then hands out the lines in
 * order and, past the last, the caller's default. The reader drops one final CR a line and one
 * leading byte order mark, and the writer adds what that would lose.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Answers.h"
#include "Errors.h"
#include "ExpectThrow.h"
#include "LinearSystem.h"
#include "RecordingPlatform.h"
#include "numbers/NumberText.h"

namespace {

using namespace std::string_literals;

// Joined with + rather than inside a literal, since a hex escape would swallow a following digit
// such as the 2 of the tests.
const std::string Bom = "\xEF\xBB\xBF";

// Every answer TAnswerFile gives for Bytes, then two more past its end.
std::vector<std::string> AnswersOf(const std::string& Bytes, std::size_t Lines)
{
  TAnswerFile File(Bytes);
  std::vector<std::string> Answers;
  for (std::size_t K = 0; K < Lines + 2; ++K)
    Answers.push_back(File.Next("<default>"));
  return Answers;
}

void ExpectAnswers(const std::string& Bytes, const std::vector<std::string>& Expected)
{
  SCOPED_TRACE(testing::PrintToString(Bytes));
  std::vector<std::string> WithEnd = Expected;
  // With the two defaults a surplus line fails too: it would stand where the first default is
  // expected.
  WithEnd.insert(WithEnd.end(), {"<default>", "<default>"});
  EXPECT_EQ(AnswersOf(Bytes, Expected.size()), WithEnd);
}

void ExpectRefused(const std::string& Bytes, const std::string& Message)
{
  SCOPED_TRACE(testing::PrintToString(Bytes));
  // The braces matter: with parentheses the macro's statement would declare a variable named Bytes
  // instead of building a file from the bytes.
  EXPECT_THROW_MSG(TAnswerFile{Bytes}, EAnswerFileError, Message);
}

// ------------------------------------------------------------ a line's answer

TEST(LineAnswer, TakesOffOneFinalCr)
{
  EXPECT_EQ(LineAnswer("1,5", false), "1,5");
  EXPECT_EQ(LineAnswer("1,5\r", false), "1,5");
  EXPECT_EQ(LineAnswer("1\r\r", false), "1\r");
  EXPECT_EQ(LineAnswer("1\r2", false), "1\r2");
  EXPECT_EQ(LineAnswer("\r", false), "");
  EXPECT_EQ(LineAnswer("", true), "");
}

TEST(LineAnswer, SkipsTheByteOrderMarkOfTheFirstLineOnly)
{
  EXPECT_EQ(LineAnswer(Bom + "2", true), "2");
  EXPECT_EQ(LineAnswer(Bom + "2\r", true), "2");
  // One mark at most is skipped; the writer relies on this to keep an answer that itself begins
  // with a mark.
  EXPECT_EQ(LineAnswer(Bom + Bom + "2", true), Bom + "2");
  EXPECT_EQ(LineAnswer(Bom + "2", false), Bom + "2");
  EXPECT_EQ(LineAnswer(" " + Bom, true), " " + Bom);
}

// ------------------------------------------------------------ reading a file

TEST(AnswerFile, LineEndings)
{
  ExpectAnswers("2\n4\n", {"2", "4"});
  ExpectAnswers("2\r\n4\r\n", {"2", "4"});
  ExpectAnswers("2\n4", {"2", "4"});
  ExpectAnswers("2\r\n4\r", {"2", "4"});
  // The CR after the last LF is a line of its own, and losing its CR leaves an empty third answer.
  ExpectAnswers("2\r\n4\n\r", {"2", "4", ""});
  // A lone CR inside a line stays part of the answer.
  ExpectAnswers("2\r4\n", {"2\r4"});
  ExpectAnswers("1\r\r\n", {"1\r"});
}

TEST(AnswerFile, EmptyLinesAndTheEnd)
{
  ExpectAnswers("", {});
  // An empty line is an answer and not the end, so the default must not replace it.
  ExpectAnswers("\n", {""});
  ExpectAnswers("\n\n7", {"", "", "7"});
  ExpectAnswers(" 12 \n\t\n", {" 12 ", "\t"});
}

TEST(AnswerFile, ByteOrderMark)
{
  ExpectAnswers(Bom + "2\n4\n", {"2", "4"});
  // A mark alone still makes one line, unlike a file of no bytes, which has none.
  ExpectAnswers(Bom, {""});
  ExpectAnswers(Bom + "\r\n", {""});
  ExpectAnswers("2\n" + Bom + "4\n", {"2", Bom + "4"});
}

TEST(AnswerFile, LongAnswersWhole)
{
  const std::string Long(100000, '7');
  ExpectAnswers("1\n" + Long + "\n", {"1", Long});
}

TEST(AnswerFile, TextOfAnyCharacter)
{
  ExpectAnswers("1\u066B5\n\U0001D7CF\n\x7F\x01\n", {"1\u066B5", "\U0001D7CF", "\x7F\x01"});
}

TEST(AnswerFile, RefusesWhatIsNotText)
{
  // The s suffix keeps the NUL; as a plain literal the string would end there and be empty, which
  // is accepted.
  ExpectRefused("\0"s, "The file is not text: line 1 holds a NUL byte");
  ExpectRefused("2\n4\n1\0\n"s, "The file is not text: line 3 holds a NUL byte");
  ExpectRefused("2\n\xFF\xFE", "The file is not text: line 2 is not UTF-8");
  ExpectRefused("\xFF\xFE" "2\0\n\0"s, "The file is not text: line 1 is not UTF-8");
  ExpectRefused("1\n2\n\x80", "The file is not text: line 3 is not UTF-8");
  // Overlong forms, surrogates, values past U+10FFFF, a sequence cut short.
  for (const std::string Bad : {"\xC0\x80", "\xC1\xBF", "\xE0\x80\xAF", "\xED\xA0\x80",
                                "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xE2\x82", "\xE2\x82x"})
    ExpectRefused("1\n" + Bad + "\n", "The file is not text: line 2 is not UTF-8");
}

TEST(AnswerFile, SizeLimit)
{
  EXPECT_EQ(MaxAnswerFileSize, 16777216u);
  std::string Bytes(MaxAnswerFileSize, '7');
  Bytes.front() = '1';
  Bytes[1] = '\n';
  EXPECT_EQ(AnswersOf(Bytes, 2)[0], "1");
  // The limit itself is allowed, as just read; this byte makes 16,777,217.
  Bytes += '\n';
  ExpectRefused(Bytes, "The file is larger than 16 MiB (16,777,216 bytes), the most an answer "
                       "file may hold");
}

TEST(AnswerFile, UnreadableSaysWhy)
{
  EXPECT_EQ(EAnswerFileError::Unreadable("No such file or directory").Message(),
            "The file cannot be read: No such file or directory");
}

// ------------------------------------------------------------ writing a file

TEST(AnswerFileText, OneAnswerALine)
{
  EXPECT_EQ(AnswerFileText({}), "");
  // Each answer ends in LF, the last and the empty one too, so the empty one comes back as a line.
  EXPECT_EQ(AnswerFileText({"2", "4", "", "0,0001"}), "2\n4\n\n0,0001\n");
}

TEST(AnswerFileText, ReadsBackAsTheSameAnswers)
{
  for (const std::vector<std::string>& Answers : std::vector<std::vector<std::string>>{
           {"2", "4"},
           {"", ""},
           {"1\r", "2\r\r", "\r"},
           {Bom + "2", "4"},
           {Bom, Bom},
           {" 12 ", "1\r2", std::string(100000, '7')},
       }) {
    const std::string Text = AnswerFileText(Answers);
    SCOPED_TRACE(testing::PrintToString(Text));
    TAnswerFile File(Text);
    for (const std::string& Answer : Answers)
      EXPECT_EQ(File.Next("<end>"), Answer);
    // Getting the default here shows that the text holds no line beyond the answers.
    EXPECT_EQ(File.Next("<end>"), "<end>");
  }
  // The reader takes one CR off "1\r\r" and gives back "1\r". The mark is not doubled, because
  // only the first line loses one.
  EXPECT_EQ(AnswerFileText({"1\r", Bom}), "1\r\r\n" + Bom + "\n");
  EXPECT_EQ(AnswerFileText({Bom + "2"}), Bom + Bom + "2\n");
}

TEST(AnswerFileText, RefusesWhatNoFileGives)
{
  // Written out, "4\n1" would read back as two answers and shift all later ones.
  EXPECT_THROW_MSG(AnswerFileText({"2", "4\n1"}), EAnswerFileError,
                   "The answers cannot be saved: answer 2 holds a line break");
  EXPECT_THROW_MSG(AnswerFileText({"2", "4", "1\0"s}), EAnswerFileError,
                   "The answers cannot be saved: answer 3 holds a NUL byte");
  EXPECT_THROW_MSG(AnswerFileText({"\xED\xA0\x80"}), EAnswerFileError,
                   "The answers cannot be saved: answer 1 is not UTF-8");
  // The digits alone just fit; the LF after them passes the limit by one byte.
  EXPECT_THROW_MSG(AnswerFileText({std::string(MaxAnswerFileSize, '7')}), EAnswerFileError,
                   "The answers cannot be saved: they take more than 16 MiB (16,777,216 "
                   "bytes), the most an answer file may hold");
}

// ------------------------------------------------------------ a run from a file

TEST(AnsweredRun, FileAnswersAsDialogsWould)
{
  // Order 2, the rows 4 1 = 1 and 2 3 = 2, at most 25 sweeps, the guess 0 0 and the tolerance:
  // eleven answers.
  const std::vector<std::string> Worked = {"2", "4", "1", "1", "2", "3", "2",
                                           "25", "0", "0", "0,0001"};
  TRecordingPlatform Typed(Worked);
  std::vector<std::string> TypedAnswers;
  ExecuteRun(Typed, nullptr, TypedAnswers);
  EXPECT_EQ(TypedAnswers, Worked);
  EXPECT_EQ(Typed.Dialogs.size(), 11u);

  TRecordingPlatform Read({});
  TAnswerFile File(Bom + "2\r\n4\r\n1\r\n1\r\n2\r\n3\r\n2\r\n25\r\n0\r\n0\r\n0,0001\r");
  // The old entry must be gone afterwards: a run replaces the list and does not append to it.
  std::vector<std::string> ReadAnswers = {"left from before"};
  ExecuteRun(Read, &File, ReadAnswers);
  EXPECT_EQ(ReadAnswers, Worked);
  EXPECT_TRUE(Read.Dialogs.empty());
  EXPECT_EQ(Read.Lines, Typed.Lines);
}

TEST(AnsweredRun, AFileThatEndsEarlyAnswersEmpty)
{
  // This reply must stay unused, since a file that runs out does not hand over to the dialogs.
  TRecordingPlatform Platform({"never asked"});
  TAnswerFile File("2\n4\n1\n1\n");
  std::vector<std::string> Answers;
  EXPECT_THROW_MSG(ExecuteRun(Platform, &File, Answers), EConvertError,
                   "'' is not a valid floating point value");
  // The fifth answer is recorded before its conversion fails, so the empty one is in the list.
  EXPECT_EQ(Answers, (std::vector<std::string>{"2", "4", "1", "1", ""}));
  EXPECT_TRUE(Platform.Dialogs.empty());
  EXPECT_EQ(Platform.Lines.size(), 7u);
}

TEST(AnsweredRun, ErrorsKeepTheAnswersUpToTheirs)
{
  TRecordingPlatform Platform({});
  TAnswerFile File("101\n1\n2\n");
  std::vector<std::string> Answers;
  EXPECT_THROW_MSG(ExecuteRun(Platform, &File, Answers), ERangeError,
                   "The order 101 exceeds the maximum of 100");
  // The run ends at the order, so the file's 1 and 2 are never taken.
  EXPECT_EQ(Answers, std::vector<std::string>{"101"});
  EXPECT_TRUE(Platform.Lines.empty());
}

// ------------------------------------------------------------ UTF-8

TEST(DecodeCharacter, LengthOfTheFirstCharacter)
{
  char32_t Code = 0;
  EXPECT_EQ(DecodeCharacter("\u066B" "5", Code), 2u);
  EXPECT_EQ(Code, U'\u066B');
  EXPECT_EQ(DecodeCharacter("a", Code), 1u);
  EXPECT_EQ(DecodeCharacter("\U0001D7CF", Code), 4u);
  EXPECT_EQ(Code, U'\U0001D7CF');
  EXPECT_EQ(DecodeCharacter("", Code), 0u);
  EXPECT_EQ(DecodeCharacter("\xC0\x80", Code), 0u);
  EXPECT_EQ(DecodeCharacter("\xED\xA0\x80", Code), 0u);
  EXPECT_EQ(DecodeCharacter("\xE2\x82", Code), 0u);
  // The failed calls return 0 and leave Code as the last success set it.
  EXPECT_EQ(Code, U'\U0001D7CF');
}

}  // namespace
