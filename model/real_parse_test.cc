#include "model/real_parse.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "model/test_lines.h"

namespace ftx {
namespace {

// The bits of the value `text` reads as, or the error number.
struct outcome {
  uint32_t bits = 0;
  int error = 0;
  bool operator==(const outcome&) const = default;
};

outcome convert(const std::string& text) {
  // parse_real takes no lines; it only reports its errors.
  test_lines source({});
  try {
    float value = parse_real(text, source);
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return {bits, 0};
  } catch (const read_failure& failure) {
    return {0, failure.number};
  }
}

outcome value(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return {bits, 0};
}

outcome error(int number) { return {0, number}; }

void PrintTo(const outcome& o, std::ostream* os) {
  if (o.error) {
    *os << "F" << o.error;
  } else {
    float f;
    std::memcpy(&f, &o.bits, sizeof f);
    char text[40];
    std::snprintf(text, sizeof text, "%.9g (bits %08x)", f, o.bits);
    *os << text;
  }
}

struct real_case {
  const char* text;
  outcome expected;
};

TEST(RealParseTest, FormsOfRealValues) {
  const real_case cases[] = {
      {"20", value(20.0f)},
      {"1.5", value(1.5f)},
      {"-1.5", value(-1.5f)},
      {"+1.5", value(1.5f)},
      {"5.", value(5.0f)},
      {".5", value(0.5f)},
      {"0.1", value(0.1f)},
      {"1.5D3", value(1500.0f)},
      {"1.5d3", value(1500.0f)},
      {"1.5E+3", value(1500.0f)},
      {"1.5e3", value(1500.0f)},
      {"1.5+3", value(1500.0f)},
      {"15E-1", value(1.5f)},
      {"2-1", value(0.2f)},
      {"-.5E1", value(-5.0f)},
      {"-0.5D-0", value(-0.5f)},
      {"000123.4500", value(123.45f)},
      // A mantissa without digits reads as zero.
      {"+", value(0.0f)},
      {"-", value(0.0f)},
      {".", value(0.0f)},
      {"-.", value(0.0f)},
      {"E5", value(0.0f)},
      {"-E5", value(0.0f)},
      {"+5+5", value(5e5f)},
      {"++5", value(0.0f)},
      // A zero has no sign.
      {"-0.0", value(0.0f)},
      {"-0E5", value(0.0f)},
      {"-000", value(0.0f)},
      // Refused forms.
      {"..5", error(6102)},
      {"-..5", error(6102)},
      {"1.2.3", error(6103)},
      {".5.", error(6103)},
      {"0..5", error(6103)},
      {"1.5E", error(6103)},
      {"1.5+", error(6103)},
      {"1.5E+", error(6103)},
      {"1.5E+-3", error(6103)},
      {"E", error(6103)},
      {"1.5EE3", error(6103)},
      {"1.5E3.0", error(6103)},
      {"1.5X", error(6103)},
      {"X", error(6103)},
      {"#FF", error(6103)},
      {"1,5", error(6103)},
  };
  for (const real_case& c : cases) EXPECT_EQ(convert(c.text), c.expected) << c.text;
}

TEST(RealParseTest, Range) {
  const float subnormal_min = std::numeric_limits<float>::denorm_min();
  const real_case cases[] = {
      {"3.4028234E+38", value(FLT_MAX)},
      {"-3.4028234E+38", value(-FLT_MAX)},
      {"3.4028235E+38", error(6104)},
      {"-3.4028235E+38", error(6104)},
      {"1E39", error(6104)},
      {"1E38", value(1e38f)},
      // The largest single plus 2^75 goes to a double that is still taken;
      // the next double is refused.
      {"3.40282346638528915E+38", value(FLT_MAX)},
      {"3.40282346638528917E+38", error(6104)},
      {"0.00000000000000000000000000000000000000034028234E+78", value(FLT_MAX)},
      {"1E99999999999999999999999999", error(6104)},
      {"0E99999999999999999999999999", value(0.0f)},
      {"1E-99999999999999999999999999", value(0.0f)},
      {"1E-50", value(0.0f)},
      {"-1E-50", value(-0.0f)},
      {"1.17549435E-38", value(FLT_MIN)},
      {"1.401298464324817E-45", value(subnormal_min)},
      {"7.1E-46", value(subnormal_min)},
      {"7E-46", value(0.0f)},
      {"9E-47", value(0.0f)},
      {"2.8E-45", value(2 * subnormal_min)},
  };
  for (const real_case& c : cases) EXPECT_EQ(convert(c.text), c.expected) << c.text;
}

TEST(RealParseTest, CountsEighteenSignificantDigits) {
  const real_case cases[] = {
      // 1 + 2^-24 lies halfway between 1 and the next single: a text a
      // little above it reaches the double as that tie, which goes to even.
      {"1.0000000596046448", value(1.0f)},
      {"1.00000006", value(1.00000012f)},
      // Just above the midpoint between that double and the next one: all
      // digits would go up to the next double, and so to the next single;
      // the first 18 stay below and give the tie.
      {"1.0000000596046448864130", value(1.0f)},
      {"1.0000000596046448965", value(1.00000012f)},
      // Digits after the eighteenth still place the point.
      {"123456789012345678999999999999", value(static_cast<float>(1.23456789012345678e29))},
      {"123456789012345678999999.999999E-20", value(static_cast<float>(1.23456789012345678e3))},
      // Leading zeros are not significant.
      {"0.000000000000000000001234567890123456789",
       value(static_cast<float>(1.23456789012345678e-21))},
      {"00000000000000000000000000000000001.5", value(1.5f)},
  };
  for (const real_case& c : cases) EXPECT_EQ(convert(c.text), c.expected) << c.text;
  // 100 characters are converted, 101 are not.
  EXPECT_EQ(convert("1." + std::string(98, '0')), value(1.0f));
  EXPECT_EQ(convert("1." + std::string(99, '0')), error(6103));
}

TEST(RealParseTest, NineDigitTextsOfSinglesReadBackExactly) {
  std::mt19937 random(2024);
  for (int i = 0; i < 200000; ++i) {
    uint32_t bits = random();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f) || f == 0.0f) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", f);
    ASSERT_EQ(convert(text), value(f)) << text;
  }
}

TEST(RealParseTest, LeavesTheFlagsAsTheyWere) {
  std::feclearexcept(FE_ALL_EXCEPT);
  for (const char* text : {"0.1", "3.40282346638528915E+38", "1E-40", "1E-50", "7E-46"})
    convert(text);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  std::feraiseexcept(FE_INEXACT);
  convert("1.5");
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_INEXACT);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace ftx
