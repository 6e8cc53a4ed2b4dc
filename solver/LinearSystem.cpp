/*
 * Gives static storage to the record that ExecuteRun refills without clearing first.
 */
#include "LinearSystem.h"

TLinearSystem LinearSystem{};
