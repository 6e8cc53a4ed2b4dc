/*
 * Checks the conversions between numbers and text: 32-bit integers both ways, extended values read
 * from text and narrowed to double, and doubles written with 15 significant digits. Small Expect
 * helpers name the input and compare the result; extended values are compared by sign, exponent
 * and significand, so a difference of one bit shows. Fixed cases carry their expected values as
 * constants, while two tests draw many cases from a fixed seed and set two conversions side by
 * side, the parser against strtold and the digit maker against printf.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Errors.h"
#include "ExpectThrow.h"
#include "numbers/DecimalDigits.h"
#include "numbers/NumberText.h"

namespace {

constexpr char32_t Comma = U',';
constexpr char32_t Point = U'.';
constexpr char32_t ArabicSeparator = U'\u066B';

// An extended value by its fields, (-1)^Negative × Significand × 2^Exponent
// (Significand with its top bit set, or a denormal's with Exponent -16445).
Extended Value(bool Negative, std::uint64_t Significand, int Exponent)
{
  return MakeExtended(Negative, Significand, Exponent);
}

// Sign, biased exponent and significand in hexadecimal, such as +3FFF:8000000000000000 for 1.0.
// Two values give the same text just when their fields agree, so the text can be compared as well
// as printed.
std::string FieldsText(const TExtendedFields& Fields)
{
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%c%04X:%016llX", Fields.Negative ? '-' : '+',
                Fields.BiasedExponent, static_cast<unsigned long long>(Fields.Significand));
  return Buffer;
}

// Extended values compared bit for bit (a signed zero included).
::testing::AssertionResult SameExtended(Extended Expected, Extended Actual)
{
  // Comparing the values with == would take -0 and +0 as equal; the fields keep them apart.
  if (ExtendedFields(Expected) == ExtendedFields(Actual))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << FieldsText(ExtendedFields(Expected))
                                       << ", got " << FieldsText(ExtendedFields(Actual));
}

const Extended LargestExtended = Value(false, ~std::uint64_t(0), 16320);
// 2^-16445: with the top bit clear, the significand counts units of the denormal exponent, here a
// single one.
const Extended LeastDenormal = Value(false, 1, -16445);

// ---------------------------------------------------------------- IntegerText

TEST(IntegerText, WritesPlainDecimal)
{
  EXPECT_EQ(IntegerText(0), "0");
  EXPECT_EQ(IntegerText(7), "7");
  EXPECT_EQ(IntegerText(-2), "-2");
  EXPECT_EQ(IntegerText(2147483647), "2147483647");
  EXPECT_EQ(IntegerText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

// ---------------------------------------------------------- ParseIntegerText

void ExpectInteger(std::int32_t Expected, const std::string& Text)
{
  // A failure is reported at the line inside this helper, the same for each call, so the trace has
  // to say which text was being read.
  SCOPED_TRACE("text: \"" + Text + "\"");
  EXPECT_EQ(ParseIntegerText(Text), Expected);
}

// Leading spaces, one sign, an optional hexadecimal prefix ($, x, X, 0x or 0X), then the digits.
// Decimal is held to the signed range, while hexadecimal may fill all 32 bits and is taken as
// two's complement: $FFFFFFFF is -1.
TEST(ParseIntegerText, AcceptsDecimalAndHexadecimal)
{
  ExpectInteger(12, "12");
  ExpectInteger(12, " 12");
  ExpectInteger(12, "   +12");
  ExpectInteger(7, "007");
  ExpectInteger(-2, "-2");
  ExpectInteger(0, "-0");
  ExpectInteger(2147483647, "2147483647");
  ExpectInteger(-2147483647 - 1, "-2147483648");
  ExpectInteger(1, "000000000000000000001");
  ExpectInteger(31, "$1F");
  ExpectInteger(16, "$10");
  ExpectInteger(255, "x0ff");
  ExpectInteger(255, "XfF");
  ExpectInteger(255, "0xFF");
  ExpectInteger(255, "0XFF");
  ExpectInteger(-255, "-$FF");
  ExpectInteger(2147483647, "$7FFFFFFF");
  ExpectInteger(-2147483647 - 1, "$80000000");
  ExpectInteger(-1, "$FFFFFFFF");
  // The sign applies after the bits are read: $FFFFFFFF is -1, negated 1. In the next case the
  // negation wraps, and -$80000000 is again -2147483648.
  ExpectInteger(1, "-$FFFFFFFF");
  ExpectInteger(-2147483647 - 1, "-$80000000");
  // Leading zeros do not count towards the 32 bits, whereas $100000000, one bit too long, is
  // refused in the next test.
  ExpectInteger(-1, "$0000000000FFFFFFFF");
}

TEST(ParseIntegerText, RefusesWithTheAnswerAsTyped)
{
  // Beside malformed texts, the list holds the first values past each limit: 2147483648,
  // -2147483649 and $100000000. A trailing space is refused although leading ones are accepted.
  // The last text is built with its length so that the NUL stays in it; from the bare literal it
  // would be a valid 1.
  for (const std::string& Text : std::vector<std::string>{"",
                                                          " ",
                                                          "+",
                                                          "-",
                                                          "12 ",
                                                          "12.0",
                                                          "1,0",
                                                          "1 000",
                                                          "--1",
                                                          "+-1",
                                                          "- 1",
                                                          "\t1",
                                                          "1e3",
                                                          "2147483648",
                                                          "-2147483649",
                                                          "99999999999",
                                                          "$",
                                                          "0x",
                                                          "x",
                                                          "$100000000",
                                                          "$1G",
                                                          "$ 1",
                                                          "0x-1",
                                                          "abc",
                                                          "\xef\xbc\x91",
                                                          "1\xc2\xa0",
                                                          std::string("1\0", 2)}) {
    SCOPED_TRACE("text: \"" + Text + "\"");
    // The message puts two apostrophes on each side of the text, where the one for real numbers
    // puts one, and repeats the text with its spaces.
    EXPECT_THROW_MSG(ParseIntegerText(Text), EConvertError,
                     "''" + Text + "'' is not a valid integer value");
  }
}

TEST(ParseIntegerText, EmptyAnswerShowsFourApostrophes)
{
  EXPECT_THROW_MSG(ParseIntegerText(""), EConvertError, "'''' is not a valid integer value");
}

// ------------------------------------------------------------- ParseRealText

void ExpectReal(Extended Expected, const std::string& Text, char32_t Separator = Comma)
{
  SCOPED_TRACE("text: \"" + Text + "\"");
  EXPECT_TRUE(SameExtended(Expected, ParseRealText(Text, Separator)));
}

// Spaces may stand on both sides, digits may be missing before or after the separator or both, and
// an exponent mark without digits counts as exponent zero. The sign is kept even on a zero.
TEST(ParseRealText, AcceptsTheForms)
{
  ExpectReal(Extended(1.5), "1,5");
  ExpectReal(Extended(1.5), "1,50");
  ExpectReal(Extended(1.5), "  +1,5  ");
  ExpectReal(Extended(-1.5), "-1,5");
  ExpectReal(Extended(0.0), ",");
  ExpectReal(Extended(-0.0), "-,");
  ExpectReal(Extended(-0.0), "-0");
  ExpectReal(Extended(5.0), "5,");
  ExpectReal(Extended(0.5), ",5");
  ExpectReal(Extended(5.0), "5e");
  ExpectReal(Extended(5.0), "5E+");
  ExpectReal(Extended(1000.0), "1e3");
  ExpectReal(Extended(1000.0), "1E+3");
  // 0x83126e978d4fdf3b × 2^-73 is the extended nearest 0.001, which no binary fraction equals.
  // Extended(0.001) could not stand here, since the double constant is already rounded to 53 bits.
  ExpectReal(Value(false, 0x83126e978d4fdf3b, -73), "1e-3");
  ExpectReal(Value(false, 0x83126e978d4fdf3b, -73), "1e-0003");
  ExpectReal(Extended(7.0), "007");
  ExpectReal(Value(false, 0xd1b71758e219652c, -77), "0,0001");
  ExpectReal(Value(false, 0xc7c265ea160544ac, 1594), "1e499");
  ExpectReal(Value(false, 0x663278e62, -16445), "1e-4940");  // an extended denormal
  ExpectReal(Extended(0.0), "1e-4999");
  // The places after the separator count against the typed exponent: 10^-11 × 10^51 = 10^40.
  ExpectReal(Value(false, 0xeb194f8e1ae525fd, 69), "0,00000000001e51");
  ExpectReal(Extended(1.5), "1.5", Point);
  ExpectReal(Extended(1.5), "1\u066B5", ArabicSeparator);
  ExpectReal(Extended(0x1.8p0), "1,5");
}

TEST(ParseRealText, RoundsTheExactDecimalToExtended)
{
  // 0.1 in extended is 0xc.ccccccccccccccdp-7.
  ExpectReal(Value(false, 0xcccccccccccccccd, -67), "0,1");
  ExpectReal(Value(false, 0xcccccccccccccccd, -67), "0,1000000000000000000000000000000000000000");
  // 2^64 + 1 lies below the midpoint of 2^64 and 2^64 + 2^1 (64-bit
  // significand at 2^64 has unit 2): rounds down; + 2 exactly representable.
  ExpectReal(Extended(0x1p64), "18446744073709551617");
  // Twice 0x8000000000000001 is 2^64 + 2, the next extended after 2^64. The integer between them,
  // 2^64 + 1, is equally far from both and goes to 2^64, whose significand is even.
  ExpectReal(Value(false, 0x8000000000000001, 1), "18446744073709551618");
  // Exact midpoint 2^64 + 1 + 2 = 2^64 + 3: ties to even goes up to 2^64 + 4.
  ExpectReal(Value(false, 0x8000000000000002, 1), "18446744073709551619");
  // 10^23 is exact; the tail puts the value a hair above it, while the
  // table's truncated 10^-14 puts the first estimate a hair below.
  ExpectReal(Value(false, 0xa968163f0a57b400, 13),
             "1" + std::string(23, '0') + "," + std::string(15, '0') + "4");
  // Just above the midpoint: a far digit decides.
  ExpectReal(Value(false, 0x8000000000000001, 1),
             "18446744073709551617,000000000000000000000000000001");
  // The largest finite extended, and the last text below its overflow edge.
  ExpectReal(LargestExtended, "1,18973149535723176502e4932");
  // The smallest denormal, and half of it (a tie to even: 0).
  ExpectReal(LeastDenormal, "3,6451995318824746025e-4951");
  ExpectReal(Extended(0.0), "1,82259976594123730126e-4951");
  // This text exceeds the one before by 4 units in the 21st digit, yet gives the least denormal
  // instead of zero: the point where rounding turns lies between the two.
  ExpectReal(LeastDenormal, "1,8225997659412373013e-4951");
}

TEST(ParseRealText, RefusesWithTheAnswerAsTyped)
{
  // Errors of form and of range share one message: 1,2e4933 is well formed but past the largest
  // extended, about 1,19e4932. Range is judged differently at the small end, where 1e-4999 gives
  // zero and only the longer exponent of 1e-5000 is refused. The separator must match exactly, so
  // 1.5 fails while the comma is in force.
  for (const std::string& Text : std::vector<std::string>{"",
                                                          " ",
                                                          "+",
                                                          "-",
                                                          "e5",
                                                          "1.5",
                                                          "1,5,",
                                                          "1,,5",
                                                          "1 000",
                                                          "1,5x",
                                                          "INF",
                                                          "NAN",
                                                          "inf",
                                                          "$10",
                                                          "0x10",
                                                          "\t1",
                                                          "1\t",
                                                          "1e5000",
                                                          "1e-5000",
                                                          "1e4999",
                                                          "+-1",
                                                          "--1",
                                                          "1e++1",
                                                          "1,5e3,",
                                                          "\xef\xbc\x91",
                                                          std::string("1\0", 2),
                                                          "1,2e4933",
                                                          "\xd9\xab"}) {
    SCOPED_TRACE("text: \"" + Text + "\"");
    EXPECT_THROW_MSG(ParseRealText(Text, Comma), EConvertError,
                     "'" + Text + "' is not a valid floating point value");
  }
  EXPECT_THROW_MSG(ParseRealText("1,5", Point), EConvertError,
                   "'1,5' is not a valid floating point value");
}

TEST(ParseRealText, ExponentStopsAtFiveHundred)
{
  ExpectReal(Extended(0.0), "1e-4999");
  ExpectReal(Value(false, 0xdaf3f04651d47b4c, 99), "1e0000000049");
  EXPECT_THROW(ParseRealText("1e50000", Comma), EConvertError);
  EXPECT_THROW(ParseRealText("1e4999", Comma), EConvertError);  // beyond the range
}

#if defined(__x86_64__)

// The C library's correctly rounded strtold, read in the C locale, is the
// independent yardstick for texts of every shape where long double is x87
// extended.
TExtendedFields ReferenceFields(const std::string& Canonical, bool& Overflow)
{
  errno = 0;
#if defined(_WIN32)
  // mingw-w64's strtold (gdtoa's) reads in the C locale, which the tests
  // never leave.
  const long double Value = std::strtold(Canonical.c_str(), nullptr);
#else
  // Made once and kept for the whole run, as the function is called for 40000 cases. With it
  // strtold_l expects a point, whatever locale the process has set.
  static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  const long double Value = strtold_l(Canonical.c_str(), nullptr, CLocale);
#endif
  // strtold answers an overflow with an infinity. An underflow gives a denormal or zero, whose
  // fields are compared like those of other values.
  Overflow = std::isinf(Value);
  return X87Fields(Value);
}

TEST(ParseRealText, AgreesWithCorrectlyRoundedReference)
{
  // The standard fixes this engine's output, and % is used instead of a library distribution, so
  // each run draws the same cases. A draw added or moved changes the cases after it.
  std::mt19937_64 Random(20261215);
  const auto Digits = [&](int Count) {
    std::string Text;
    for (int K = 0; K < Count; ++K)
      Text += char('0' + Random() % 10);
    return Text;
  };
  for (int Case = 0; Case < 40000; ++Case) {
    const int Shape = int(Random() % 5);
    int IntegerCount = int(Random() % 25), FractionCount = int(Random() % 25);
    if (Shape == 3) {  // long texts, where the big-number path decides
      IntegerCount = int(Random() % 400);
      FractionCount = int(Random() % 400);
    }
    if (Shape == 4) {  // at most 19 digits, exponents over the whole range
      IntegerCount = 1 + int(Random() % 19);
      FractionCount = 0;
    }
    std::string Integer = Digits(IntegerCount), Fraction = Digits(FractionCount);
    // Without a digit on either side the text would be a bare exponent such as e5, which the
    // parser refuses.
    if (Integer.empty() && Fraction.empty())
      Integer = "1";
    int Exponent = 0;
    // The exponents stay within the four digits the parser accepts: shape 1 spans -4999 to 4999
    // and shape 4 -4990 to 4959. In shape 3, up to 399 digits on each side shift the magnitude
    // further, so both overflow and underflow can occur.
    switch (Shape) {
    case 0:
      Exponent = int(Random() % 61) - 30;
      break;
    case 1:
      Exponent = int(Random() % 9999) - 4999;
      break;
    case 2:
      Exponent = int(Random() % 1000) - 500;
      break;
    case 3:
      Exponent = int(Random() % 9000) - 4500;
      break;
    default:
      Exponent = int(Random() % 9950) - 4990;
      break;
    }
    const std::string Mantissa = Integer + (Fraction.empty() ? "" : "," + Fraction);
    const std::string Text = Mantissa + "e" + std::to_string(Exponent);
    std::string Canonical = Text;
    // strtold needs a point, so a comma, if there is one, is replaced; otherwise the first
    // character is written over itself. The text has at least one digit by now, so index 0 exists.
    Canonical[Canonical.find(',') == std::string::npos ? 0 : Canonical.find(',')] =
        Canonical.find(',') == std::string::npos ? Canonical[0] : '.';
    bool Overflow;
    const TExtendedFields Expected = ReferenceFields(Canonical, Overflow);
    SCOPED_TRACE("text: " + Text);
    if (Overflow) {
      EXPECT_THROW(ParseRealText(Text, Comma), EConvertError);
    } else {
      EXPECT_EQ(FieldsText(Expected), FieldsText(ExtendedFields(ParseRealText(Text, Comma))));
    }
  }
}

#endif

TEST(ParseRealText, HugeAnswersEndQuickly)
{
  // A million zeros leave the results plain: 10^-1000001 becomes 0, 10^1000000 is refused, and in
  // 1 + 10^-1000001 the last digit is far too small to move the result from 1.
  const std::string Zeros(1'000'000, '0');
  ExpectReal(Extended(0.0), "0," + Zeros + "1");
  EXPECT_THROW(ParseRealText("1" + Zeros, Comma), EConvertError);
  ExpectReal(Value(false, 0xcccccccccccccccd, -67), "0,1" + Zeros);
  ExpectReal(Extended(1.0), "1," + Zeros + "1");
}

// --------------------------------------------------------------- StoreDouble

TEST(StoreDouble, OverflowsFromHalfAnUnitAboveTheLargestDouble)
{
  // Halfway between the largest double, 2^1024 - 2^971, and 2^1024. The tie would go to 2^1024,
  // which a double cannot hold, so the edge itself overflows; one unit less in the significand
  // still rounds down to the largest double.
  const Extended Edge = Value(false, 0xfffffffffffffc00, 960);  // 2^1024 - 2^970
  EXPECT_EQ(StoreDouble(Value(false, 0xfffffffffffffbff, 960)), std::numeric_limits<double>::max());
  EXPECT_THROW_MSG(StoreDouble(Edge), EOverflow, "Floating point overflow");
  EXPECT_THROW_MSG(StoreDouble(-Edge), EOverflow, "Floating point overflow");
  EXPECT_EQ(StoreDouble(Value(false, 0x95fe7e07c91efafa, -1392)), 0.0);  // 1e-400
  // 1 + 2^-53, halfway between 1 and the next double, 1 + 2^-52.
  EXPECT_EQ(StoreDouble(Value(false, 0x8000000000000400, -63)), 1.0);    // a tie: to even
  // 1 + 3 × 2^-53, halfway between 1 + 2^-52 and 1 + 2^-51; here the even neighbour is the upper
  // one.
  EXPECT_EQ(StoreDouble(Value(false, 0x8000000000000c00, -63)), 0x1.0000000000002p0);
}

// ------------------------------------------------------------------ RealText

void ExpectText(const std::string& Expected, double Value, char32_t Separator = Comma)
{
  SCOPED_TRACE("value: " + std::to_string(Value));
  EXPECT_EQ(RealText(Value, Separator), Expected);
}

// At most 15 significant digits, trailing zeros dropped. Plain notation runs from 0,0001 to just
// below 1E15; outside it the exponent form is used, with no plus sign and no padding. A negative
// zero loses its sign.
TEST(RealText, WritesTheLayouts)
{
  ExpectText("0", 0.0);
  ExpectText("0", -0.0);
  ExpectText("100", 100.0);
  ExpectText("0,333333333333333", 1.0 / 3);
  ExpectText("0,666666666666667", 2.0 / 3);
  ExpectText("3,14285714285714", 22.0 / 7);
  ExpectText("-0,5", -0.5);
  ExpectText("0,0001", 0.0001);
  ExpectText("1E-5", 0.00001);
  ExpectText("1,2345E-5", 1.2345e-5);
  ExpectText("-2,5E-7", -2.5e-7);
  ExpectText("999999999999999", 999999999999999.0);
  ExpectText("1E15", 1e15);
  ExpectText("1,23456789012346E15", 1234567890123456.0);
  ExpectText("1,5E20", 1.5e20);
  ExpectText("0,3", 0.30000000000000004);
  // The 16th digit is a 5 with nothing after it: half up gives 345 at the end, where half to even
  // would give 344.
  ExpectText("123456789012345", 123456789012344.5);
  ExpectText("1,79769313486232E308", std::numeric_limits<double>::max());
  ExpectText("4,94065645841247E-324", std::numeric_limits<double>::denorm_min());
  ExpectText("0,100019290123457", 0.10001929012345679);
  ExpectText("1000000", 1e6);
  ExpectText("1,5", 1.5, Comma);
  ExpectText("1.5", 1.5, Point);
  ExpectText("1\u066B5", 1.5, ArabicSeparator);
  ExpectText("-1,79769313486232E308", -std::numeric_limits<double>::max());
  ExpectText("1E16", 9999999999999999.0);  // carries out of the first digit
  ExpectText("0,001", 0.001);
  ExpectText("1E-300", 1e-300);
  ExpectText("2147483648", 2147483648.0);
}

// An infinity or a NaN has no digits: refused, never written from memory
// that no digit was put in.
TEST(RealText, RefusesValuesThatAreNotFinite)
{
  for (const double Value : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    SCOPED_TRACE("value: " + std::to_string(Value));
    EXPECT_THROW(RealText(Value, Comma), std::invalid_argument);
  }
}

TEST(RealText, RoundsTo18DigitsBeforeHalfUpTo15)
{
  // 0.81548514437142149979… is 0.815485144371421500 at 18 digits, so the
  // half-up step raises the 15th digit; rounding once would not.
  ExpectText("0,815485144371422", 0x1.a18744d2e5efap-1);
  ExpectText("0,772861643721865", 0x1.8bb485783c864p-1);
  // 12345.00018310546875, an exact tie at 18 digits.
  ExpectText("12345,0001831055", 0x1.81c8006p+13);
}

// The 18 digits as text, and the exponent: "123456789012340312e14".
std::string DigitsText(const TDecimalDigits& Decimal)
{
  // The length is given, so no terminating NUL is relied on. The decimal point stands before the
  // first digit: 1.0 is 0.1 × 10^1, hence e1, and 12345678901234.03125 has the exponent 14, the
  // count of its integer digits.
  return std::string(Decimal.Digits, 18) + "e" + std::to_string(Decimal.Exponent);
}

TEST(DecimalDigits, RoundsTiesToEven)
{
  // 12345678901234.03125 and .09375 have 19 digits, the last a 5.
  EXPECT_EQ(DigitsText(DecimalDigits(12345678901234.03125)), "123456789012340312e14");
  // The tie lies between 0937 and 0938 at the end and goes up to the even 8, whereas 03125 above
  // goes down to the even 2.
  EXPECT_EQ(DigitsText(DecimalDigits(12345678901234.09375)), "123456789012340938e14");
  EXPECT_EQ(DigitsText(DecimalDigits(0x1p-1074)), "494065645841246544e-323");
  EXPECT_EQ(DigitsText(DecimalDigits(0x1.fffffffffffffp1023)), "179769313486231571e309");
  EXPECT_EQ(DigitsText(DecimalDigits(1.0)), "100000000000000000e1");
}

// Where the standard library has no floating-point to_chars (WebAssembly's
// libc++), the digits come from printf: both must agree on every edge.
TEST(DecimalDigits, PrintfAgreesWithTheStandardLibrary)
{
  std::mt19937_64 Random(20261215);
  std::vector<double> Values;
  // From the least denormal to the largest power of two a double can hold, each with its neighbour
  // on either side. The neighbour below 2^-1074 is 0, so zero is compared too.
  for (int Exponent = -1074; Exponent <= 1023; ++Exponent) {
    const double Power = std::ldexp(1.0, Exponent);
    Values.insert(Values.end(), {Power, std::nextafter(Power, 0.0), std::nextafter(Power, 2 * Power)});
  }
  for (int Exponent = -323; Exponent <= 308; ++Exponent) {
    const double Power = std::pow(10.0, Exponent);
    Values.insert(Values.end(), {Power, std::nextafter(Power, 0.0), std::nextafter(Power, 2 * Power)});
  }
  // Ties at 18 digits: d integer digits and 19 - d decimals ending in 5.
  for (int Decimals = 1; Decimals <= 18; ++Decimals)
    for (int K = 0; K < 500; ++K) {
      // A factor from 1 to 9.999999 on 10^(18 - Decimals) gives 19 - Decimals integer digits. With
      // Decimals at 5 that is 14 digits and a fraction n/32, as in 12345678901234.03125.
      const double Integer = std::floor(std::pow(10.0, 18 - Decimals) *
                                        (1 + double(Random() % 9000000) / 1000000));
      // An odd number over 2^Decimals has exactly that many decimals, the last a 5, as 1/32 =
      // 0.03125. The remainder taken below stays odd because 2^Decimals is even.
      const std::uint64_t Odd = (Random() >> 40) | 1;
      Values.push_back(Integer + std::ldexp(double(Odd % (std::uint64_t(1) << Decimals)), -Decimals));
    }
  for (int K = 0; K < 100000; ++K) {
    // Random bits spread the values over the whole range of exponents. The mask clears the sign
    // bit, and infinities and NaNs are dropped because they have no digits.
    const double Any = BitCast<double>(Random() & 0x7fffffffffffffff);
    if (std::isfinite(Any) && Any != 0)
      Values.push_back(Any);
  }
  int Mismatches = 0;
  for (const double Any : Values) {
    // The second operand runs just for a mismatch, so the counter takes in each one while the
    // output stops after ten.
    if (DigitsText(DecimalDigits(Any)) != DigitsText(DecimalDigitsByPrintf(Any)) &&
        ++Mismatches <= 10)
      ADD_FAILURE() << std::hexfloat << Any << ": " << DigitsText(DecimalDigits(Any)) << " by "
                    << "printf " << DigitsText(DecimalDigitsByPrintf(Any));
  }
  EXPECT_EQ(Mismatches, 0) << "of " << Values.size();
}

}  // namespace
