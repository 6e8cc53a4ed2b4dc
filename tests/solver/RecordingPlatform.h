// An in-memory front end for whole runs: answers are taken from a list,
// every dialog and every transcript line is recorded.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Run.h"

struct TDialog {
  std::string Caption;
  std::string Prompt;
};

class TRecordingPlatform : public TPlatform {
public:
  explicit TRecordingPlatform(std::vector<std::string> Answers, char32_t Separator = U',')
      : Answers(Answers.begin(), Answers.end()), Separator(Separator)
  {
  }

  std::string AskText(std::string_view Caption, std::string_view Prompt,
                      std::string_view Default) override
  {
    Dialogs.push_back({std::string(Caption), std::string(Prompt)});
    if (Answers.empty())  // out of answers: as if Cancel was pressed
      return std::string(Default);
    std::string Answer = Answers.front();
    Answers.pop_front();
    return Answer;
  }

  void AddLine(std::string_view Text) override { Lines.emplace_back(Text); }

  char32_t LocaleDecimalSeparator() override { return Separator; }

  std::deque<std::string> Answers;
  char32_t Separator;
  std::vector<TDialog> Dialogs;
  std::vector<std::string> Lines;
};
