#include "history/RowOrder.h"

#include <cmath>
#include <cstring>

#include "arithmetic/Arithmetic.h"
#include "history/ShortestText.h"
#include "history/SystemCheck.h"
#include "numbers/NumberText.h"

namespace {

bool SameBits(double Left, double Right)
{
  return std::memcmp(&Left, &Right, sizeof Left) == 0;
}

// Value as a text that ParseRealText and the store to double read back to
// Value itself: the shortest one that does so in double, or, where reading
// through the extended format rounds it elsewhere, one with more digits,
// up to the exact expansion (at most 767 significant digits), which always
// reads back.
std::string AnswerNumber(double Value, char32_t Separator)
{
  const std::string SeparatorUtf8 = SeparatorText(Separator);
  for (int Digits = 0;; ++Digits) {
    std::string Text = Digits == 0 ? ShortestText(Value) : ScientificText(Value, 16 + Digits);
    if (const std::size_t Point = Text.find('.'); Point != std::string::npos)
      Text.replace(Point, 1, SeparatorUtf8);
    if (SameBits(StoreDouble(ParseRealText(Text, Separator)), Value) || Digits > 760)
      return Text;
  }
}

}  // namespace

std::vector<int> DominantRowOrder(int Order, const std::vector<double>& A)
{
  std::vector<int> RowOrder(std::size_t(Order), -1);
  for (int Row = 0; Row < Order; ++Row) {
    const double* Coefficients = A.data() + std::size_t(Row) * Order;
    // The one column where this row can be dominant: its largest magnitude.
    int Column = 0;
    for (int J = 1; J < Order; ++J)
      if (std::fabs(Coefficients[J]) > std::fabs(Coefficients[Column]))
        Column = J;
    if (!StrictlyDominant(Coefficients, Order, Column) || RowOrder[std::size_t(Column)] >= 0)
      return {};
    RowOrder[std::size_t(Column)] = Row;
  }
  return RowOrder;
}

std::vector<std::string> ReorderedAnswers(const TRunStart& Start,
                                          const std::vector<int>& RowOrder, char32_t Separator)
{
  const int Order = Start.Order;
  std::vector<std::string> Answers = {IntegerText(Order)};
  for (const int Row : RowOrder) {
    for (int J = 0; J < Order; ++J)
      Answers.push_back(AnswerNumber(Start.A[std::size_t(Row) * Order + J], Separator));
    Answers.push_back(AnswerNumber(Start.B[std::size_t(Row)], Separator));
  }
  Answers.push_back(IntegerText(Start.MaxIterations));
  for (const double X : Start.X)
    Answers.push_back(AnswerNumber(X, Separator));
  Answers.push_back(AnswerNumber(Start.Tolerance, Separator));
  return Answers;
}
