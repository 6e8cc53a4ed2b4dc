// The exact values of doubles and of extended intermediates, their
// hexadecimal forms, neighbours and ulps, and the error of storing a typed
// number, held against literals worked out apart from this code.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "work/ExactValue.h"

namespace {

// Every digit of the smallest denormal, 2^-1074, after its 323 zeros.
const std::string SmallestDenormalDigits =
    "494065645841246544176568792868221372365059802614324764425585682500675507270208751865299836"
    "361635992379796564695445717730926656710355939796398774796010781878126300713190311404527845"
    "817167848982103688718636056998730723050006387409153564984387312473397273169615140031715385"
    "398074126238565591171026658556686768187039560310624931945271591492455329305456544401127480"
    "129709999541931989409080416563324524757147869014726780159355238611550134803526493472019379"
    "026810710749170333222684475333572083243193609238289345836806010601150616980975307834227731"
    "832924790498252473077637592724787465608477820373446969953364701797267771758512566055119913"
    "150489110145103786273816725095583738973359899366480994116420570263709027924276754456522908"
    "7538682506419718265533447265625";

// Every digit of the largest double, (2 - 2^-52) × 2^1023.
const std::string LargestDouble =
    "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558"
    "632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245"
    "490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168"
    "738177180919299881250404026184124858368";

// One double with both of its written forms; the hexadecimal one also labels the case when it
// fails.
struct TExactCase {
  double Value;
  std::string Exact;  // with ","
  std::string Hex;
};

void ExpectExact(const TExactCase& Case)
{
  // Failures inside this helper all point at the same two lines, so the trace is what tells which
  // case broke.
  SCOPED_TRACE(Case.Hex);
  EXPECT_EQ(ExactText(Case.Value, U','), Case.Exact);
  EXPECT_EQ(HexText(Case.Value), Case.Hex);
}

TEST(ExactValue, DoublesEveryDigit)
{
  // The denormal's text has 1074 places, 323 zeros and then 751 digits, because 2^-1074 needs
  // exactly that many. The two zeros differ in one form only: -0.0 is written "0" in decimal but
  // keeps its sign in hexadecimal.
  const TExactCase Cases[] = {
      {0.1, "0,1000000000000000055511151231257827021181583404541015625", "0x1.999999999999ap-4"},
      {0x0.0000000000001p-1022, "0," + std::string(323, '0') + SmallestDenormalDigits,
       "0x0.0000000000001p-1022"},
      {DBL_MAX, LargestDouble, "0x1.fffffffffffffp+1023"},
      {-2.5, "-2,5", "-0x1.4p+1"},
      {-2, "-2", "-0x1p+1"},
      {100, "100", "0x1.9p+6"},
      {1, "1", "0x1p+0"},
      {0.0, "0", "0x0p+0"},
      {-0.0, "0", "-0x0p+0"},
  };
  for (const TExactCase& Case : Cases)
    ExpectExact(Case);
  EXPECT_EQ(ExactText(0.1, U'.'), "0.1000000000000000055511151231257827021181583404541015625");
}

TEST(ExactValue, ExtendedIntermediates)
{
  // The extended value nearest 0.1: 0xcccccccccccccccd × 2^-67.
  const Extended Tenth = MakeExtended(false, 0xcccccccccccccccdu, -67);
  // The significand is odd, so the value times 2^67 is the first whole number and the decimal text
  // ends at place 67.
  EXPECT_EQ(ExactText(Tenth, U','),
            "0,1000000000000000000013552527156068805425093160010874271392822265625");
  EXPECT_EQ(HexText(Tenth), "0xcccccccccccccccdp-67");
  // Extended values show the whole 64-bit significand as an integer, not as 1.xxx: 2^63 × 2^-62 =
  // 2. Zero has no leading bit to show and is written as for a double.
  EXPECT_EQ(HexText(Extended(-2.0)), "-0x8000000000000000p-62");
  EXPECT_EQ(HexText(Extended(0.0)), "0x0p+0");
  // 0.1 + 0.2 in the extended format, before its store: exact there.
  EXPECT_EQ(ExactText(Extended(0.1) + Extended(0.2), U','),
            "0,3000000000000000166533453693773481063544750213623046875");
}

TEST(ExactValue, NeighboursAndUlp)
{
  const TExactValue Tenth = ExactValueOf(0.1, U',');
  EXPECT_EQ(Tenth.Below, 0x1.9999999999999p-4);
  EXPECT_EQ(Tenth.Above, 0x1.999999999999bp-4);
  EXPECT_EQ(Tenth.ExactBelow, "0,09999999999999999167332731531132594682276248931884765625");
  // 0.1 lies between 2^-4 and 2^-3, so with 52 fraction bits its ulp is 2^(-4-52) = 2^-56.
  EXPECT_EQ(Tenth.ExactUlp, "0,00000000000000001387778780781445675529539585113525390625");

  // The upper neighbour is infinity, which has no digits, hence the empty text. The ulp must still
  // be finite, 2^(1023-52) = 2^971, so it cannot come from subtracting the value from Above.
  const TExactValue Largest = ExactValueOf(DBL_MAX, U',');
  EXPECT_TRUE(std::isinf(Largest.Above));
  EXPECT_EQ(Largest.ExactAbove, "");
  EXPECT_EQ(Largest.ExactUlp, ExactText(0x1p971, U','));

  // Next to zero the spacing is the smallest denormal, so the neighbour and the ulp are the same
  // number.
  const TExactValue Zero = ExactValueOf(0.0, U',');
  EXPECT_EQ(Zero.Above, 0x0.0000000000001p-1022);
  EXPECT_EQ(Zero.ExactUlp, "0," + std::string(323, '0') + SmallestDenormalDigits);
}

TEST(ExactValue, TypedNumbersAndTheirStores)
{
  const TTypedError Tenth = TypedConversionError("0,1", U',');
  ASSERT_TRUE(Tenth.Valid);
  EXPECT_EQ(Tenth.Typed, "0,1");
  EXPECT_EQ(Tenth.Stored, 0.1);
  // The error is stored minus typed, positive here because the double lies above 0,1. Read is the
  // extended value nearest 0,1, closer than the stored double.
  EXPECT_EQ(Tenth.Error, "0,0000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(Tenth.Read, "0,1000000000000000000013552527156068805425093160010874271392822265625");

  // Blanks around the number are accepted and the exponent is applied: -1,5 × 10^2 = -150, a whole
  // number that a double holds without error.
  const TTypedError Exact = TypedConversionError(" -1,5e2 ", U',');
  ASSERT_TRUE(Exact.Valid);
  EXPECT_EQ(Exact.Typed, "-150");
  EXPECT_EQ(Exact.Error, "0");

  // Refused as the run refuses them: another separator, beyond the range.
  EXPECT_FALSE(TypedConversionError("0.1", U',').Valid);
  // 1e309 is past the largest double, about 1,8e308, though an 80-bit extended value could hold
  // it; 1e5000 is too large for both.
  EXPECT_FALSE(TypedConversionError("1e309", U',').Valid);
  EXPECT_FALSE(TypedConversionError("1e5000", U',').Valid);

  TDecimalNumber Number;
  // Zeros that carry no value are dropped at both ends. A lone separator reads as zero, while
  // empty text and a second separator are refused.
  ASSERT_TRUE(TypedDecimal("007,50", U',', Number));
  EXPECT_EQ(FixedText(Number, U','), "7,5");
  ASSERT_TRUE(TypedDecimal(",", U',', Number));
  EXPECT_EQ(FixedText(Number, U','), "0");
  EXPECT_FALSE(TypedDecimal("", U',', Number));
  EXPECT_FALSE(TypedDecimal("1,2,3", U',', Number));
}

TEST(ExactValue, FixedTextPlaces)
{
  // The value is Digits as an integer times ten to Exponent: 7 × 10^-1 = 0,7, padded with zeros to
  // the places asked for.
  TDecimalNumber Seven;
  Seven.Digits = "7";
  Seven.Exponent = -1;
  EXPECT_EQ(FixedText(Seven, U',', 3), "0,700");
  Seven.Negative = true;
  Seven.Exponent = 2;
  EXPECT_EQ(FixedText(Seven, U',', 2), "-700,00");
  // Equality goes by value, not by digits: -7000 × 10^-1 and -7 × 10^2 are both -700.
  EXPECT_TRUE(Seven.SameValue(TDecimalNumber{true, "7000", -1}));
}

}  // namespace
