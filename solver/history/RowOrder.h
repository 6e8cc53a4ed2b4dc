// A row order that makes the matrix strictly diagonally dominant by rows,
// the first step of the course's exercises, and the reordered system as
// an answer file that runs at once.
#pragma once

#include <string>
#include <vector>

#include "history/RunHistory.h"

// The order of A's rows (Order × Order, row by row, 0-based; Order >= 1)
// under which every row is strictly diagonally dominant, decided exactly:
// RowOrder[k] is the 0-based row that goes to place k. A row can be
// dominant in at most one column (the one holding more than half its
// magnitude), so the order is unique where it exists; empty where none
// exists. A matrix already dominant gives 0, 1, …, Order − 1.
std::vector<int> DominantRowOrder(int Order, const std::vector<double>& A);

// The answers of Start's run with its rows (coefficients and right-hand
// sides) in RowOrder, the sweep limit, the initial guess and the tolerance
// as they were: numbers as the shortest texts with Separator that the run
// reads back to the very doubles. Start.Order >= 1; RowOrder as above.
std::vector<std::string> ReorderedAnswers(const TRunStart& Start,
                                          const std::vector<int>& RowOrder, char32_t Separator);
