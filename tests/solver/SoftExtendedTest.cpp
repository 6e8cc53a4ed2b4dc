// The software extended type: known results everywhere, and on x86-64 the
// same bits as the x87 unit for millions of generated operands.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "arithmetic/Arithmetic.h"
#include "arithmetic/SoftExtended.h"

namespace {

using TFields = TExtendedFields;

// The extended format stores its leading significand bit: it is set in normal numbers and clear in
// denormals and zeros.
constexpr std::uint64_t TopBit = std::uint64_t(1) << 63;
// With this exponent the lowest significand bit weighs 2^-63, so {false, One - 64, TopBit}, which
// is 2^-64, is half a unit of 1.
constexpr unsigned One = 16383;  // biased exponent of [1, 2)

// Builds the value from its bits without rounding, and FieldsOf takes it apart again, so the tests
// control and see all 80 bits.
SoftExtended Soft(TFields Fields)
{
  return SoftExtended::FromFields(Fields.Negative, Fields.BiasedExponent, Fields.Significand);
}

TFields FieldsOf(SoftExtended Value)
{
  return {Value.Negative(), Value.BiasedExponent(), Value.Significand()};
}

// Sign, exponent and significand in hexadecimal: 1 reads +3FFF:8000000000000000. Tests compare
// these texts so that a failure prints both values, and so that -0 differs from +0.
std::string Text(TFields Fields)
{
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%c%04X:%016" PRIX64, Fields.Negative ? '-' : '+',
                Fields.BiasedExponent, Fields.Significand);
  return Buffer;
}

// One operation on the software type or on long double.
template <class T>
T Apply(char Operation, T Left, T Right)
{
  // A character other than the first three divides. The same expressions serve both types, so a
  // difference in results comes from the type's own operators.
  switch (Operation) {
  case '+':
    return Left + Right;
  case '-':
    return Left - Right;
  case '*':
    return Left * Right;
  default:
    return Left / Right;
  }
}

// ------------------------------------------------------------ known results

const TFields PlusOne{false, One, TopBit};
// The significand is binary 1.1 and the exponent one above that of 1, hence 1.5 * 2 = 3.
const TFields PlusThree{false, One + 1, 0xC000000000000000u};
const TFields PlusHalf{false, One - 1, TopBit};
const TFields PlusZero{false, 0, 0};
const TFields MinusZero{true, 0, 0};
// Exponent 0 has the scale of exponent 1, so the denormals continue the least normals without a
// gap: this value is 2^-16445, and the least normal halved is TopBit >> 1 at exponent 0.
const TFields LeastDenormal{false, 0, 1};
const TFields LeastNormal{false, 1, TopBit};
const TFields Largest{false, 0x7FFE, ~std::uint64_t(0)};
const TFields PlusInfinity{false, 0x7FFF, TopBit};
// The NaN that the x87 unit itself delivers for an invalid operation: negative, with the two top
// bits set.
const TFields DefaultNaN{true, 0x7FFF, 0xC000000000000000u};

// Expected has to hold for the software type and, on x86-64, for the hardware, because both tests
// run the same table.
struct TOperationCase {
  const char* Name;
  TFields Left;
  char Operation;
  TFields Right;
  TFields Expected;
};

// The tie cases follow from the spacing of the values. Above 1 a unit is 2^-63, so One - 64 is
// half of it; below 1 the spacing halves, so there One - 65 is the tie. The square is (1 +
// 2^-32)^2 = 1 + 2^-31 + 2^-64, whose last term is half a unit and is dropped to keep the
// significand even.
const TOperationCase OperationCases[] = {
    {"half unit above 1: a tie, to even", PlusOne, '+', {false, One - 64, TopBit}, PlusOne},
    {"half unit above an odd value: a tie, up",
     {false, One, TopBit | 1},
     '+',
     {false, One - 64, TopBit},
     {false, One, TopBit | 2}},
    {"quarter unit below 1: a tie below the power of two, to even",
     PlusOne,
     '-',
     {false, One - 65, TopBit},
     PlusOne},
    {"a unit below 1 is exact",
     PlusOne,
     '-',
     {false, One - 64, TopBit},
     {false, One - 1, ~std::uint64_t(0)}},
    {"cancellation to the last bit",
     {false, One, TopBit | 1},
     '-',
     PlusOne,
     {false, One - 63, TopBit}},
    {"x - x is +0", PlusThree, '-', PlusThree, PlusZero},
    {"-0 + -0 is -0", MinusZero, '+', MinusZero, MinusZero},
    {"-0 + +0 is +0", MinusZero, '+', PlusZero, PlusZero},
    {"far below half a unit", PlusOne, '+', LeastDenormal, PlusOne},
    {"the least denormal halved: a tie, to zero", LeastDenormal, '*', PlusHalf, PlusZero},
    {"three least denormals halved: a tie, to even", {false, 0, 3}, '*', PlusHalf, {false, 0, 2}},
    {"the least normal halved is an exact denormal",
     LeastNormal,
     '*',
     PlusHalf,
     {false, 0, TopBit >> 1}},
    {"the least normal less the least denormal",
     LeastNormal,
     '-',
     LeastDenormal,
     {false, 0, TopBit - 1}},
    {"two denormals add up to a normal",
     {false, 0, TopBit >> 1},
     '+',
     {false, 0, TopBit >> 1},
     LeastNormal},
    {"a denormal quotient rounded once",
     LeastNormal,
     '/',
     PlusThree,
     {false, 0, 0x2AAAAAAAAAAAAAABu}},
    {"the largest doubled is infinite", Largest, '*', {false, One + 1, TopBit}, PlusInfinity},
    {"half a unit above the largest: a tie, up to infinity",
     Largest,
     '+',
     {false, 0x7FFE - 64, TopBit},
     PlusInfinity},
    {"a quarter unit above the largest stays", Largest, '+', {false, 0x7FFE - 65, TopBit}, Largest},
    {"a third", PlusOne, '/', PlusThree, {false, One - 2, 0xAAAAAAAAAAAAAAABu}},
    {"a square whose tail is exactly half a unit, to even",
     {false, One, TopBit | (1u << 31)},
     '*',
     {false, One, TopBit | (1u << 31)},
     {false, One, TopBit | (std::uint64_t(1) << 32)}},
    {"a product just above half a unit",
     {false, One, TopBit | (1u << 31)},
     '*',
     {false, One, TopBit | (1u << 31) | 1},
     {false, One, TopBit | (std::uint64_t(1) << 32) | 2}},
    {"division by zero is infinite", {true, One, TopBit}, '/', PlusZero, {true, 0x7FFF, TopBit}},
    {"zero over zero", PlusZero, '/', PlusZero, DefaultNaN},
    {"infinity minus infinity", PlusInfinity, '-', PlusInfinity, DefaultNaN},
    {"zero times infinity", PlusZero, '*', PlusInfinity, DefaultNaN},
};

TEST(SoftExtended, KnownResultsOfTheOperations)
{
  for (const TOperationCase& Case : OperationCases) {
    SCOPED_TRACE(Case.Name);
    const TFields Actual = FieldsOf(Apply(Case.Operation, Soft(Case.Left), Soft(Case.Right)));
    EXPECT_EQ(Text(Actual), Text(Case.Expected));
  }
}

TEST(SoftExtended, ExactConversions)
{
  // Every double fits, since 53 bits go into 64: 0.1 only gains eleven zero bits at the end.
  // Double denormals become normal values, as the least one does with exponent One - 1074.
  const struct {
    double Value;
    TFields Expected;
  } Doubles[] = {
      {1.0, PlusOne},
      {-0.0, MinusZero},
      {0.1, {false, One - 4, 0xCCCCCCCCCCCCD000u}},
      {std::numeric_limits<double>::denorm_min(), {false, One - 1074, TopBit}},
      {0x1.8p-1070, {false, One - 1070, 0xC000000000000000u}},
      {std::numeric_limits<double>::max(), {false, One + 1023, 0xFFFFFFFFFFFFF800u}},
      {-std::numeric_limits<double>::infinity(), {true, 0x7FFF, TopBit}},
  };
  for (const auto& Case : Doubles)
    EXPECT_EQ(Text(FieldsOf(SoftExtended(Case.Value))), Text(Case.Expected)) << Case.Value;

  // The least integer has the magnitude 2^63, which int64 itself cannot hold, so its sign must be
  // removed in unsigned arithmetic. The greatest has 63 one bits, which move up by one place to
  // set the top bit.
  const struct {
    std::int64_t Value;
    TFields Expected;
  } Integers[] = {
      {0, PlusZero},
      {-3, {true, One + 1, 0xC000000000000000u}},
      {std::numeric_limits<std::int64_t>::min(), {true, One + 63, TopBit}},
      {std::numeric_limits<std::int64_t>::max(), {false, One + 62, ~std::uint64_t(0) << 1}},
  };
  for (const auto& Case : Integers)
    EXPECT_EQ(Text(FieldsOf(SoftExtended::FromInt64(Case.Value))), Text(Case.Expected))
        << Case.Value;
  EXPECT_EQ(Text(FieldsOf(SoftExtended::FromUInt64(~std::uint64_t(0)))),
            Text({false, One + 63, ~std::uint64_t(0)}));
}

TEST(SoftExtended, RoundsToDouble)
{
  // Rounding drops the low 11 bits of the significand, so bit 10 alone is half a unit. 3 << 10 is
  // one unit and a half, a tie that goes up to two units, 2^-51. In the denormal range more bits
  // are dropped: 2^-1075 is half of the least denormal and goes to zero.
  const struct {
    TFields Value;
    double Expected;
  } Cases[] = {
      {{false, One, TopBit | (1u << 10)}, 1.0},                // a tie, to even
      {{false, One, TopBit | (3u << 10)}, 1.0 + 0x1p-51},      // a tie, up
      {{false, One, TopBit | (1u << 10) | 1}, 1.0 + 0x1p-52},  // above the tie
      {{false, One + 1023, 0xFFFFFFFFFFFFFBFFu}, std::numeric_limits<double>::max()},
      {{false, One + 1023, 0xFFFFFFFFFFFFFC00u}, std::numeric_limits<double>::infinity()},
      {{false, One - 1075, TopBit}, 0.0},  // a tie, to zero
      {{false, One - 1075, TopBit | 1}, 0x1p-1074},
      {{false, One - 1074, 0xC000000000000000u}, 0x1p-1073},  // a tie, up
      {{false, One - 1023, ~std::uint64_t(0)}, 0x1p-1022},    // up to the least normal
      {{true, 0, 1}, -0.0},
      {{true, One + 1024, TopBit}, -std::numeric_limits<double>::infinity()},
  };
  for (const auto& Case : Cases) {
    const double Actual = Soft(Case.Value).ToDouble();
    // Compared as bits, because == would take -0.0 for 0.0.
    EXPECT_EQ(BitCast<std::uint64_t>(Actual), BitCast<std::uint64_t>(Case.Expected))
        << Text(Case.Value);
  }
}

TEST(SoftExtended, ComparesLikeIeee)
{
  const SoftExtended NaN = Soft(DefaultNaN);
  EXPECT_TRUE(Soft(MinusZero) == Soft(PlusZero));
  EXPECT_FALSE(Soft(MinusZero) < Soft(PlusZero));
  EXPECT_TRUE(NaN != NaN);
  EXPECT_FALSE(NaN == NaN || NaN < NaN || NaN <= Soft(PlusOne) || NaN > Soft(PlusOne) ||
               NaN >= Soft(PlusOne));
  // The greatest denormal against the least normal: their exponents differ, but the values are
  // neighbours.
  EXPECT_TRUE(Soft({false, 0, TopBit - 1}) < Soft(LeastNormal));
  EXPECT_TRUE(-Soft(Largest) < -Soft(PlusOne));
  EXPECT_TRUE(Soft(PlusInfinity) > Soft(Largest));
  EXPECT_TRUE(Soft(PlusThree) >= Soft(PlusThree) && Soft(PlusThree) <= Soft(PlusThree));
  EXPECT_TRUE(-Soft(PlusOne) < Soft(LeastDenormal));
  EXPECT_EQ(Text(FieldsOf((-Soft(PlusThree)).AbsoluteValue())), Text(PlusThree));
}

#if defined(__SIZEOF_INT128__)
// The 128-bit words of the operations, made of 64-bit ones for WebAssembly,
// against the compiler's 128-bit arithmetic: the edges of each digit's
// correction, and a few million generated operands.
TEST(SoftExtended, WideWordsMatchTheCompilersArithmetic)
{
  using SoftExtendedDetail::DivideWide;
  using SoftExtendedDetail::MultiplyWideByHalves;
  using SoftExtendedDetail::TWide;
  using UInt128 = unsigned __int128;
  // Takes any three words. Low * Divisor is checked first, with the divisor as given; after that
  // the arguments are changed to suit the division.
  const auto Check = [](std::uint64_t High, std::uint64_t Low, std::uint64_t Divisor) {
    const TWide Product = MultiplyWideByHalves(Low, Divisor);
    const UInt128 Expected = UInt128(Low) * Divisor;
    EXPECT_EQ(Product.High, std::uint64_t(Expected >> 64)) << Low << " * " << Divisor;
    EXPECT_EQ(Product.Low, std::uint64_t(Expected)) << Low << " * " << Divisor;
    // The division is tried with the divisor's top bit set and High below the divisor, which keeps
    // the quotient within 64 bits. The remainder by Divisor brings any High into that range.
    Divisor |= TopBit;
    High %= Divisor;
    const UInt128 Numerator = UInt128(High) << 64 | Low;
    std::uint64_t Remainder = 0;
    const std::uint64_t Quotient = DivideWide({High, Low}, Divisor, Remainder);
    EXPECT_EQ(Quotient, std::uint64_t(Numerator / Divisor)) << High << ":" << Low << " / " << Divisor;
    EXPECT_EQ(Remainder, std::uint64_t(Numerator % Divisor)) << High << ":" << Low << " / " << Divisor;
  };
  // Words whose 32-bit halves are all zeros, all ones or next to these, where carries between the
  // halves and the correction of a quotient digit are decided.
  const std::uint64_t Edges[] = {0,          1,          0xffffffff,         std::uint64_t(1) << 32,
                                 TopBit,     TopBit | 1, TopBit | 0xffffffff, ~std::uint64_t(0),
                                 ~TopBit,    0xffffffff00000000, 0x80000000ffffffff,
                                 0xfffffffe00000001};
  for (const std::uint64_t High : Edges)
    for (const std::uint64_t Low : Edges)
      for (const std::uint64_t Divisor : Edges) {
        Check(High, Low, Divisor);
        // Divisor 0 wraps to all ones here; Check turns the divisor into TopBit and reduces High
        // to TopBit - 1, again the largest allowed.
        Check(Divisor - 1, Low, Divisor);  // the largest quotients
      }
  // The fixed seed gives the same sequence of words in every run, so a failure can be repeated.
  std::uint64_t State = 20270101;
  const auto Next = [&] {
    State = State * 6364136223846793005 + 1442695040888963407;
    // The low bits of such a generator repeat after short periods, so higher bits are folded into
    // them.
    const std::uint64_t Bits = State ^ (State >> 29);
    // Runs of ones and zeros too, where the estimates need correcting.
    switch (State >> 62) {
    case 0:
      return Bits | (Bits << 17);
    case 1:
      return Bits & (Bits >> 13);
    default:
      return Bits;
    }
  };
  // The order in which the three calls of Next are evaluated is the compiler's choice, so the
  // words may be grouped differently from one compiler to another.
  for (int K = 0; K < 2'000'000; ++K)
    Check(Next(), Next(), Next());
}
#endif

#if defined(__x86_64__)

// ------------------------------------------------ against the x87 unit

long double Hardware(TFields Fields)
{
  return X87Value(Fields);
}

TFields FieldsOf(long double Value)
{
  return X87Fields(Value);
}

// Runs the table on the processor, which confirms the expected values themselves and not only the
// software's agreement with them.
TEST(SoftExtended, KnownResultsAreTheHardwareResults)
{
  for (const TOperationCase& Case : OperationCases) {
    SCOPED_TRACE(Case.Name);
    const TFields Actual =
        FieldsOf(Apply(Case.Operation, Hardware(Case.Left), Hardware(Case.Right)));
    EXPECT_EQ(Text(Actual), Text(Case.Expected));
  }
}

// Operands that reach the corners: every exponent, denormals, zeros and
// infinities, significands near powers of two or with few bits (ties), and
// second operands near the first (cancellation), a few bits apart in
// exponent (alignment), or placed so that products and quotients land at
// the overflow and underflow edges.
class TOperands {
public:
  explicit TOperands(std::uint64_t Seed) : State(Seed) {}

  // Steps the state by an odd constant, so it visits all 2^64 values before repeating, and mixes a
  // copy of it. Equal seeds give equal operands.
  std::uint64_t Next()
  {
    std::uint64_t Z = (State += 0x9E3779B97F4A7C15u);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9u;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBu;
    return Z ^ (Z >> 31);
  }

  // Scales the upper 32 random bits to 0 .. Count - 1 by keeping the high half of the product,
  // without a division.
  unsigned Below(unsigned Count) { return unsigned(((Next() >> 32) * Count) >> 32); }

  // The top bit is set in every branch, so the result suits a normal number as it is. Value shifts
  // it down when it wants a denormal.
  std::uint64_t Significand()
  {
    switch (Below(6)) {
    case 0:
      return TopBit | Next();
    case 1:
      return TopBit | (Next() & (~std::uint64_t(0) << Below(64)));  // few low bits
    case 2:
      return ~std::uint64_t(0) - Below(1024);  // below 2^k
    case 3:
      return TopBit + Below(1024);  // above 2^k
    case 4: {                       // a few top bits and a few bottom bits
      const std::uint64_t High = Next() & (~std::uint64_t(0) << (32 + Below(32)));
      // Shifts of 32 to 63 leave between 32 and 1 low bits, so a gap of zeros can lie between the
      // top group and the bottom one.
      return TopBit | High | (Next() >> (32 + Below(32)));
    }
    default:
      return TopBit | (std::uint64_t(Below(8)) << (Below(4) * 20));
    }
  }

  // Stays within 1 .. 0x7FFE: anywhere, within 70 of the exponent of 1, or among the 140 lowest or
  // highest.
  unsigned NormalExponent()
  {
    switch (Below(4)) {
    case 0:
      return 1 + Below(0x7FFE);
    case 1:
      return One - 70 + Below(141);
    case 2:
      return 1 + Below(140);
    default:
      return 0x7FFE - Below(140);
    }
  }

  TFields Value()
  {
    const bool Negative = (Next() & 1) != 0;
    // Of 64 kinds one is zero, one infinity, eight are denormals and the rest normal. NaN is not
    // produced as an operand; it arises only as a result.
    const unsigned Kind = Below(64);
    if (Kind == 0)
      return {Negative, 0, 0};
    if (Kind == 1)
      return {Negative, 0x7FFF, TopBit};
    if (Kind < 10) {
      // The shift by at least one clears the top bit, as exponent 0 requires of a denormal.
      const std::uint64_t Denormal = Significand() >> (1 + Below(63));
      return {Negative, 0, Denormal != 0 ? Denormal : 1};
    }
    return {Negative, NormalExponent(), Significand()};
  }

  // Keeps a computed exponent within the normal numbers, away from the codes for zero and
  // denormals (0) and for infinity and NaN (0x7FFF).
  static unsigned Clamp(long Exponent)
  {
    return unsigned(Exponent < 1 ? 1 : Exponent > 0x7FFE ? 0x7FFE : Exponent);
  }

  // A second operand for Left under Operation.
  TFields Partner(TFields Left, char Operation)
  {
    // Zeros, denormals and infinities have no normal exponent to aim from, so the partner is drawn
    // independently.
    if (Left.BiasedExponent == 0 || Left.BiasedExponent == 0x7FFF)
      return Value();
    const bool Negative = (Next() & 1) != 0;
    const long Exponent = long(Left.BiasedExponent);
    switch (Below(4)) {
    case 0:
      return Value();
    case 1:  // a nearby exponent
      // Up to 70 places either way, more than the 64 bits of a significand, so the smaller operand
      // may also lie wholly below the last bit of the larger.
      return {Negative, Clamp(Exponent + long(Below(141)) - 70), Significand()};
    case 2: {  // nearly the same magnitude
      const std::uint64_t Step = Below(8);
      // The step can wrap past all ones or fall below TopBit. Such a result has lost its top bit,
      // and the left significand is used unchanged instead.
      const std::uint64_t Near =
          (Next() & 1) != 0 ? Left.Significand - Step : Left.Significand + Step;
      return {Negative, Clamp(Exponent + long(Below(3)) - 1),
              (Near & TopBit) != 0 ? Near : Left.Significand};
    }
    default: {  // a result near an edge of the range
      const long Target =
          (Next() & 1) != 0 ? long(Below(141)) - 70 : 0x7FFE + long(Below(141)) - 70;
      // A product has about the exponent Left + Right - One and a quotient Left - Right + One;
      // both are solved for Right. For a product with Left 1000 and Target 10 this gives 15393,
      // and 1000 + 15393 - 16383 = 10.
      const long Wanted =
          Operation == '/' ? Exponent + long(One) - Target : Target - Exponent + long(One);
      return {Negative, Clamp(Wanted), Significand()};
    }
    }
  }

private:
  std::uint64_t State;
};

// Reports the first few differences of one kind.
class TMismatches {
public:
  explicit TMismatches(const char* What) : What(What) {}
  // The total is checked when the object goes out of scope, so it has to enclose the whole loop it
  // counts for.
  ~TMismatches() { EXPECT_EQ(Count, 0) << What; }

  // Detail() describes the case; it is only called for a difference.
  template <class TDetail>
  void Check(bool Same, TDetail Detail)
  {
    if (Same)
      return;
    // All differences are counted, but only ten are described, which keeps a systematic error from
    // printing millions of lines.
    if (Count++ < 10)
      ADD_FAILURE() << What << ": " << Detail();
  }

private:
  const char* What;
  long Count = 0;
};

// An x87 NaN is any NaN: invalid operations are compared by class only.
bool IsNaN(TFields Fields)
{
  // The shift drops the stored leading bit: infinity has nothing left below it, a NaN has.
  return Fields.BiasedExponent == 0x7FFF && (Fields.Significand << 1) != 0;
}

// Apart from NaNs the fields must agree bit for bit, including the sign of a zero.
bool SameResult(TFields Soft, TFields Hardware)
{
  return Soft == Hardware || (IsNaN(Soft) && IsNaN(Hardware));
}

TEST(SoftExtended, OperationsMatchTheX87Unit)
{
  constexpr long PairsPerOperation = 3'000'000;
  for (const char Operation : {'+', '-', '*', '/'}) {
    TMismatches Mismatches(std::string(1, Operation).c_str());
    // The operation's character enters the seed, so each operation gets its own sequence of
    // operands.
    TOperands Operands(std::uint64_t(Operation) * 1000003);
    for (long K = 0; K < PairsPerOperation; ++K) {
      const TFields Left = Operands.Value();
      const TFields Right = Operands.Partner(Left, Operation);
      const TFields Expected = FieldsOf(Apply(Operation, Hardware(Left), Hardware(Right)));
      const TFields Actual = FieldsOf(Apply(Operation, Soft(Left), Soft(Right)));
      Mismatches.Check(SameResult(Actual, Expected), [&] {
        return Text(Left) + " " + Operation + " " + Text(Right) + ": x87 " + Text(Expected) +
               ", software " + Text(Actual);
      });
    }
  }
}

TEST(SoftExtended, ComparisonsNegationAndAbsMatchTheX87Unit)
{
  TMismatches Mismatches("comparison");
  TOperands Operands(77);
  for (long K = 0; K < 2'000'000; ++K) {
    const TFields Left = Operands.Value();
    // Every fourth pair is the same value twice, since equal operands would otherwise be too rare
    // to test ==, <= and >=.
    const TFields Right = (K & 3) == 0 ? Left : Operands.Partner(Left, '+');
    const long double L = Hardware(Left), R = Hardware(Right);
    const SoftExtended SL = Soft(Left), SR = Soft(Right);
    // Packs the six comparisons into one number, a bit for each. An equal pair gives 1 + 8 + 32 =
    // 41, a smaller left operand 2 + 4 + 8 = 14.
    const unsigned Expected = unsigned(L == R) | unsigned(L != R) << 1 | unsigned(L < R) << 2 |
                              unsigned(L <= R) << 3 | unsigned(L > R) << 4 | unsigned(L >= R) << 5;
    const unsigned Actual = unsigned(SL == SR) | unsigned(SL != SR) << 1 | unsigned(SL < SR) << 2 |
                            unsigned(SL <= SR) << 3 | unsigned(SL > SR) << 4 |
                            unsigned(SL >= SR) << 5;
    Mismatches.Check(Expected == Actual, [&] { return Text(Left) + " ? " + Text(Right); });
    Mismatches.Check(FieldsOf(-L) == FieldsOf(-SL), [&] { return "-" + Text(Left); });
    Mismatches.Check(FieldsOf(__builtin_fabsl(L)) == FieldsOf(SL.AbsoluteValue()),
                     [&] { return "|" + Text(Left) + "|"; });
  }
}

TEST(SoftExtended, ConversionsMatchTheX87Unit)
{
  // One generator serves all three blocks, so a change to the count of one block changes the
  // operands of those after it.
  TOperands Operands(4242);
  {
    TMismatches Mismatches("from double");
    for (long K = 0; K < 1'000'000; ++K) {
      std::uint64_t Bits = Operands.Next();
      // Clears the exponent field and keeps sign and fraction. Random bits would almost never give
      // a denormal by themselves.
      if ((K & 7) == 4)  // the double denormals
        Bits &= 0x800FFFFFFFFFFFFFu;
      const double Value = BitCast<double>(Bits);
      // Random bits also form NaNs, so this comparison accepts any NaN for a NaN; the integer
      // conversions below need plain equality.
      Mismatches.Check(SameResult(FieldsOf(SoftExtended(Value)), FieldsOf((long double)Value)),
                       [&] { return std::to_string(Bits); });
    }
  }
  {
    TMismatches Mismatches("from int64");
    for (long K = 0; K < 1'000'000; ++K) {
      // The random shift spreads the values over all lengths from 64 bits down to a single one.
      const std::uint64_t Bits = Operands.Next() >> Operands.Below(64);
      // Negated while still unsigned, where wrapping is defined, so 2^63 becomes the least int64
      // without an overflow.
      const auto Signed = std::int64_t((K & 1) != 0 ? 0 - Bits : Bits);
      Mismatches.Check(FieldsOf(SoftExtended::FromInt64(Signed)) == FieldsOf((long double)Signed),
                       [&] { return std::to_string(Signed); });
      Mismatches.Check(FieldsOf(SoftExtended::FromUInt64(Bits)) == FieldsOf((long double)Bits),
                       [&] { return std::to_string(Bits); });
    }
  }
  {
    // Rounding to double over the whole double range and beyond both ends.
    TMismatches Mismatches("to double");
    // The largest double plus half of its last unit: the least magnitude that rounds to infinity.
    // The sum is 2^1024 - 2^970, which the extended type holds without rounding.
    const SoftExtended SoftBound = SoftExtended(0x1.fffffffffffffp1023) + SoftExtended(0x1p970);
    const long double HardwareBound = (long double)0x1.fffffffffffffp1023 + 0x1p970L;
    EXPECT_EQ(Text(FieldsOf(SoftBound)), Text(FieldsOf(HardwareBound)));
    for (long K = 0; K < 2'000'000; ++K) {
      TFields Value = Operands.Value();
      // Half of the normal operands are moved to the exponents from -1080 to 1029, which cover the
      // double range from 2^-1074 to 2^1023 with a margin. Most extended exponents would only give
      // zero or infinity.
      if (Value.BiasedExponent != 0 && Value.BiasedExponent != 0x7FFF && (K & 1) != 0)
        Value.BiasedExponent = One - 1080 + Operands.Below(2110);
      const double Expected = double(Hardware(Value));
      const double Actual = Soft(Value).ToDouble();
      // Equal bits tell -0.0 from 0.0; the second condition accepts two NaNs whose bits differ.
      Mismatches.Check(BitCast<std::uint64_t>(Expected) ==
                               BitCast<std::uint64_t>(Actual) ||
                           (Expected != Expected && Actual != Actual),
                       [&] { return Text(Value); });
      // A magnitude below the bound is one that stays finite as a double, so both types must draw
      // that line at the same operand.
      Mismatches.Check((Soft(Value).AbsoluteValue() < SoftBound) ==
                           (__builtin_fabsl(Hardware(Value)) < HardwareBound),
                       [&] { return "overflow rule: " + Text(Value); });
    }
  }
}

#endif

}  // namespace
