// Answer files: the answers of a run, one a line, in the order the run asks
// for them; the console reads them from standard input, the window and the
// web page from a file, all by the rules here. Texts are UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Run.h"

// The most bytes an answer file may hold: 16 MiB. An order-100 run asks
// 10,203 questions, so that is over 1,600 bytes an answer; answers typed
// into the input dialog (at most 255 characters) take at most 766 bytes
// with their line break, so the answers of any run fit.
inline constexpr std::size_t MaxAnswerFileSize = std::size_t(16) << 20;

// The answer that a line of an answer file gives. Line is the line without
// its LF (the file's last line may have none); a CR at its end, of a CR LF
// ending or of a last line ended by a lone CR, is not part of the answer,
// and neither is a UTF-8 byte-order mark at the start of the first line.
// Any other byte is: a long line is taken whole, a CR inside it stays.
// "1,5\r" -> "1,5"; "1\r\r" -> "1\r"; "\xEF\xBB\xBF" "2" (first) -> "2".
std::string_view LineAnswer(std::string_view Line, bool FirstLine);

// The answers of one file, in order: line by line, as LineAnswer gives
// them; once the lines run out, each question gets its default (the empty
// answer, as Cancel gives).
class TAnswerFile {
public:
  // Takes Contents, the bytes of a file. Raises EAnswerFileError, before anything is
  // read from it, for a file that cannot be answers: one longer than
  // MaxAnswerFileSize ("The file is larger than 16 MiB (16,777,216 bytes),
  // the most an answer file may hold"), or one that is not text, because it
  // holds a NUL byte ("The file is not text: line 3 holds a NUL byte") or
  // is not UTF-8 ("The file is not text: line 3 is not UTF-8").
  explicit TAnswerFile(std::string Contents);

  // The next line's answer; Default once every line has been taken.
  std::string Next(std::string_view Default);

private:
  std::string Bytes;
  std::size_t Position = 0;
};

// The answer file of Answers, which TAnswerFile reads back as the same
// answers: each answer and an LF; CR LF after an answer that ends in a CR,
// and a byte-order mark before a first answer that begins with one.
// Raises EAnswerFileError for answers that no file can give: one that holds
// an LF ("The answers cannot be saved: answer 2 holds a line break"), a NUL
// byte or invalid UTF-8, or together more than MaxAnswerFileSize.
std::string AnswerFileText(const std::vector<std::string>& Answers);

// ExecuteRun with its answers from File where File is not null, instead of
// Platform's dialogs (no dialog is shown then); every other operation is
// Platform's. Answers, out: every answer the run took, in order, as typed
// or read (cleared first; a run that ends with an error leaves the answers
// up to the one that ended it). Raises what ExecuteRun raises.
void ExecuteRun(TPlatform& Platform, TAnswerFile* File, std::vector<std::string>& Answers);
