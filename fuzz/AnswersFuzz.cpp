// An answer file of fuzzed bytes: refused, as a file that is not text, or
// read line by line, each line one answer, then the default; the answers
// read are written back by AnswerFileText, which reads back as the same.
#include <algorithm>
#include <string>
#include <vector>

#include "Answers.h"
#include "Errors.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  const std::size_t Lines = std::size_t(std::count(Bytes.begin(), Bytes.end(), '\n')) +
                            (!Bytes.empty() && Bytes.back() != '\n');
  std::vector<std::string> Answers;
  try {
    TAnswerFile File(Bytes);
    for (std::size_t K = 0; K < Lines; ++K)
      Answers.push_back(File.Next("<end>"));
    Require(File.Next("<end>") == "<end>", "the file ends with its last line");
  } catch (const EAnswerFileError&) {
    // Only a NUL byte or a byte outside ASCII can make a short file not text.
    Require(std::any_of(Bytes.begin(), Bytes.end(),
                        [](char C) { return C == '\0' || static_cast<unsigned char>(C) >= 0x80; }),
            "a file of ASCII text refused", Bytes);
    return 0;
  }
  for (const std::string& Answer : Answers)
    Require(Answer.find('\n') == std::string::npos, "an answer holds its line's LF", Answer);
  const std::string Text = AnswerFileText(Answers);
  TAnswerFile Again(Text);
  for (const std::string& Answer : Answers)
    Require(Again.Next("<end>") == Answer, "a saved answer reads back", Answer);
  Require(Again.Next("<end>") == "<end>", "a saved file ends with its answers", Text);
  return 0;
}
