// The worked example that the tests of every front end run: its answers as
// typed and the transcript they give, a line each. The run's lines, the
// console's output and the window's memo are all held against these.
#pragma once

#include <string>
#include <vector>

namespace WorkedExample {

inline const std::string R43(43, '-');
inline const std::string R23(23, '-');

inline const std::vector<std::string> Answers = {"2", "4",  "1", "1", "2",     "3",
                                                 "2", "25", "0", "0", "0,0001"};

inline const std::vector<std::string> Transcript = {
    "A ordem da matriz é 2",
    R43,
    "a[1,1]= 4",
    "a[1,2]= 1",
    "b[1]= 1",
    R43,
    R43,
    "a[2,1]= 2",
    "a[2,2]= 3",
    "b[2]= 2",
    R43,
    "",
    "Número de iteraçoes = 25",
    "",
    "Solução inicial",
    "x[1]= 0",
    "x[2]= 0",
    "Tolerância = 0,0001",
    R23,
    "Solução",
    R23,
    "x1=0,100019290123457",
    R23,
    "Foram necessárias 6 iteraçoes com a tolerância dada",
    "x2=0,599987139917695",
    R23,
    "Foram necessárias 6 iteraçoes com a tolerância dada",
};

// Lines, each ended by a line break: the answers as a file or standard
// input holds them, the transcript as the console writes it.
inline std::string Text(const std::vector<std::string>& Lines)
{
  std::string Joined;
  for (const std::string& Line : Lines)
    Joined += Line + '\n';
  return Joined;
}

}  // namespace WorkedExample
