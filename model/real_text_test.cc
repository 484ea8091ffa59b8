#include "model/real_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace ftx {
namespace {

// The text that `put_field` puts into its field of `width` columns: the
// field must hold blanks, then the text, and the bytes around it must stay
// as they were.
template <typename Value>
std::string field_text(Value value, int (*put_field)(Value, char*), int width) {
  std::string buffer(width + 4, 'x');
  const int length = put_field(value, buffer.data() + 2 + width);
  EXPECT_GE(length, 1) << value;
  EXPECT_LE(length, width) << value;
  if (length < 1 || length > width) return {};
  EXPECT_EQ(buffer.substr(0, 2) + buffer.substr(2 + width), "xxxx") << value;
  EXPECT_EQ(buffer.substr(2, width - length), std::string(width - length, ' ')) << value;
  return buffer.substr(2 + width - length, length);
}

std::string integer_text(int32_t value) {
  return field_text(value, put_integer_field, INTEGER_FIELD_WIDTH);
}

std::string real_text(float value) { return field_text(value, put_real_field, REAL_FIELD_WIDTH); }

float from_bits(uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(IntegerTextTest, Digits) {
  // The rows cover one digit, both signs and the split at 10^8: 999999999 leaves one digit above
  // the low eight, 1000000000 leaves two. INT32_MIN has no positive int32_t counterpart, so its
  // magnitude must be formed unsigned.
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {10, "10"},
      {1000000000, "1000000000"},
      {-999999999, "-999999999"},
      {INT32_MAX, "2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(integer_text(c.value), c.text) << c.value;
}

// Every field holds blanks, then a text that does not begin with a blank.
TEST(FieldTextTest, TextsRightAlignedInTheirFields) {
  for (int32_t value : {0, 7, -7, 12, -123, 1234, 99999999, -99999999, 100000000, -100000000,
                        1000000000, -999999999, INT32_MAX, INT32_MIN})
    EXPECT_NE(integer_text(value).front(), ' ') << value;
  for (float value : {0.0f, -0.0f, 1.5f, -1.0f, 20.0f, 123.456f, -9999.999f, 1234567.0f,
                      -1234567.0f, 9999999.0f, 1.0e7f, -0.5f, 1.0e-30f, -3.0e38f,
                      0.99999997f, from_bits(1), INFINITY, -INFINITY, NAN})
    EXPECT_NE(real_text(value).front(), ' ') << value;
}

TEST(RealTextTest, Layouts) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0.000000E+00"},
      {-0.0f, "0.000000E+00"},
      {1.5f, "1.500000"},
      {20.0f, "20.000000"},
      {-1.0f, "-1.000000"},
      {0.5f, "5.000000E-01"},
      {0.1f, "1.000000E-01"},
      {0.8660254f, "8.660254E-01"},
      {123.456f, "123.456000"},
      {999.9999f, "999.999900"},
      {-999.9999f, "-999.999900"},
      {100.03125f, "100.031300"},  // a tie at the 8th digit goes up
      {1.0e7f, "1.000000E+07"},
      {0x1p-11f, "4.882813E-04"},
      {1.0e30f, "1.000000E+30"},
      {8.742278E-08f, "8.742278E-08"},
      {FLT_MAX, "3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      {FLT_TRUE_MIN, "1.401298E-45"},
      {FLT_MIN, "1.175494E-38"},
      {0.0099999998f, "1.000000E-02"},  // the carry raises the exponent
      {9999999.0f, "9999999.000000"},   // largest below 10^7: still fixed
      {-9999999.0f, "-9999999.000000"},
      {1234567.0f, "1234567.000000"},
      {1.0f, "1.000000"},
      {0.99999994f, "9.999999E-01"},  // the largest below 1
      {9.999999f, "9.999999"},
      {10.0f, "10.000000"},
      {1.0e-10f, "1.000000E-10"},
      {1.0e17f, "1.000000E+17"},
      {1.0e38f, "1.000000E+38"},
      {-4.371139e-08f, "-4.371139E-08"},
      {33554432.0f, "3.355443E+07"},  // 2^25
      {0x1p-33f, "1.164153E-10"},      // the smallest of the values found in 64 bits
      {from_bits(0x2effffffu), "1.164153E-10"},  // the largest below it
      {-0.0625f, "-6.250000E-02"},
  };
  for (const auto& c : cases) EXPECT_EQ(real_text(c.value), c.text) << c.text;
}

TEST(RealTextTest, RaisesNoFloatingPointFlag) {
  // Floating-point flags are sticky: cleared once here, a flag raised by any call in the loop is
  // still set at the final check.
  std::feclearexcept(FE_ALL_EXCEPT);
  for (float value : {FLT_TRUE_MIN, FLT_MIN, FLT_MAX, 0.1f, -3.0f, 1.0e-40f}) real_text(value);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

// The bits of the decimal digits of `text`, the first character's lowest.
unsigned digit_marks(const std::string& text) {
  unsigned marks = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') marks |= 1u << i;
  return marks;
}

bool e_layout(const std::string& text) {
  return text.size() == size_t(E_LAYOUT_LENGTH) && is_e_layout(text.data(), digit_marks(text));
}

// The E layout as a read takes it: what the writer puts in it, and the
// texts beside it.
TEST(RealTextTest, ELayoutIsTheWritersAsARead) {
  const struct {
    const char* text;
    bool e_layout;
  } cases[] = {
      {"2.673797E-02", true},  {"0.000000E+00", true},  {"9.999999E+99", true},
      {"2.673797e-02", true},  {"2.673797D-02", false}, {"2,673797E-02", false},
      {"2.673797E002", false}, {"2.673797EE02", false}, {"26.73797E-02", false},
      {"2.6737970E-2", false}, {"12345.678900", false}, {"2.67379xE-02", false},
  };
  for (const auto& c : cases) EXPECT_EQ(e_layout(c.text), c.e_layout) << c.text;
  std::mt19937 random(17);
  int e_layouts = 0;
  for (int i = 0; i < 20000; ++i) {
    const float value = from_bits(uint32_t(random()));
    if (!std::isfinite(value)) continue;
    std::string text = real_text(value);
    if (text[0] == '-') text.erase(0, 1);
    const bool written_in_e = text.find('E') != std::string::npos;
    e_layouts += written_in_e;
    EXPECT_EQ(e_layout(text), written_in_e) << text;
  }
  EXPECT_GT(e_layouts, 1000);
}

// Written fields read back: the digits as a read joins them, and whether
// the field is the writer's own text of them.
TEST(RealTextTest, WrittenFieldsReadBack) {
  const struct {
    const char* field;
    bool read;
    uint64_t significand;
    int scale;
    bool minus;
    bool writers_own;
  } cases[] = {
      {"    2.673797E-02", true, 2673797, -8, false, true},
      {"   -2.673797E+12", true, 2673797, 6, true, true},
      {"       -1.160032", true, 1160032, -6, true, true},
      {" 1234567.000000", false, 0, 0, false, false},  // one column short
      {" 1234567.000000 ", false, 0, 0, false, false},
      {"  1234567.000000", true, 1234567000000, -6, false, true},
      {"    0.000000E+00", true, 0, -6, false, true},
      {"   -0.000000E+00", true, 0, -6, true, false},
      {"    1.000000E-05", true, 1000000, -11, false, false},  // a power of ten
      {"    5.000000E+00", true, 5000000, -6, false, false},   // E where fixed goes
      {"       12.345678", true, 12345678, -6, false, false},  // an eighth digit
      {"    2.673797e-02", true, 2673797, -8, false, false},
      {"\t   2.673797E-02", true, 2673797, -8, false, false},
      {"   +2.673797E-02", false, 0, 0, false, false},
      {"    2.673797D-02", false, 0, 0, false, false},
      {"        1.16003 ", false, 0, 0, false, false},
      {"       -.1160032", false, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    const std::string field = c.field;
    if (field.size() != size_t(WRITTEN_REAL_FIELD_WIDTH)) {
      EXPECT_FALSE(c.read) << field;
      continue;
    }
    written_real_digits digits{};
    ASSERT_EQ(read_written_real_field(field.data(), digits), c.read) << field;
    if (!c.read) continue;
    EXPECT_EQ(digits.significand, c.significand) << field;
    EXPECT_EQ(digits.scale, c.scale) << field;
    EXPECT_EQ(digits.minus != 0, c.minus) << field;
    EXPECT_EQ(digits.writers_own, c.writers_own) << field;
  }
  // Every field a write puts reads back; all but powers of ten in the E
  // layout are the writer's own.
  std::mt19937 random(23);
  for (int i = 0; i < 20000; ++i) {
    const float value = from_bits(uint32_t(random()));
    if (!std::isfinite(value)) continue;
    std::string field(WRITTEN_REAL_FIELD_WIDTH, ' ');
    put_real_field(value, field.data() + field.size());
    written_real_digits digits{};
    ASSERT_TRUE(read_written_real_field(field.data(), digits)) << field;
    const bool power_of_ten = field.find("1.000000E") != std::string::npos;
    EXPECT_EQ(digits.writers_own, !power_of_ten) << field;
  }
}

// The reference: the exact decimal expansion of the value (in base 10^9
// limbs), then the rounding done on the digit string.
class decimal_expansion {
 public:
  explicit decimal_expansion(float magnitude) {
    int exponent;
    float fraction = std::frexp(magnitude, &exponent);
    // frexp gives a fraction in [1/2, 1), so m is a whole number below 2^24, for subnormals as
    // well. For 1.0f the fraction is 1/2 and the exponent 1, giving m = 2^23 and q = -23.
    uint32_t m = static_cast<uint32_t>(std::ldexp(fraction, 24));
    int q = exponent - 24;  // magnitude = m * 2^q
    limbs_.push_back(m % BASE);
    limbs_.push_back(m / BASE);
    // A factor must fit 32 bits, so the power of two is applied in steps of at most 2^29.
    for (int left = q; left > 0; left -= 29) multiply(uint32_t{1} << std::min(left, 29));
    // Dividing by 2^n equals multiplying by 5^n and moving the point n places, which keeps
    // everything whole. The steps are at most 5^13 = 1220703125, the largest power of five below
    // 2^32.
    for (int left = -q; left > 0; left -= 13) {
      uint32_t factor = 1;
      for (int i = 0; i < std::min(left, 13); ++i) factor *= 5;
      multiply(factor);
    }
    while (limbs_.size() > 1 && limbs_.back() == 0) limbs_.pop_back();
    digits_ = std::to_string(limbs_.back());
    // Limbs below the top one need their leading zeros: limbs 5 and 1, least significant first,
    // read 1000000005, not 15.
    for (size_t i = limbs_.size() - 1; i-- > 0;) {
      std::string part = std::to_string(limbs_[i]);
      digits_ += std::string(9 - part.size(), '0') + part;
    }
    // With q < 0 the digits are those of magnitude * 10^-q.
    decimal_exponent_ = static_cast<int>(digits_.size()) + std::min(q, 0);
  }
  const std::string& digits() const { return digits_; }
  int decimal_exponent() const { return decimal_exponent_; }

 private:
  static constexpr uint64_t BASE = 1000000000;
  void multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      // A limb below 10^9 times a 32-bit factor plus the carry stays under 2^64, so the product
      // cannot overflow.
      uint64_t product = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(product % BASE);
      carry = product / BASE;
    }
    while (carry) {
      limbs_.push_back(static_cast<uint32_t>(carry % BASE));
      carry /= BASE;
    }
  }
  std::vector<uint32_t> limbs_;
  std::string digits_;
  int decimal_exponent_;
};

// Rounds the digit string `digits` half up at position `keep`; gives true
// on a carry out of the first digit (the digits are then 1 and zeros).
bool round_half_up(std::string& digits, size_t keep) {
  // The string must be longer than `keep`, and the deciding digit has to be read before resize
  // cuts it off.
  bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (!up) return false;
  for (size_t i = keep; i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  // Reached only when every kept digit was 9 and is now 0: 9999999 becomes 1000000, and the caller
  // must raise its exponent by one.
  digits[0] = '1';
  return true;
}

std::string reference_text(float value) {
  if (value == 0) return "0.000000E+00";
  decimal_expansion exact(std::fabs(value));
  // Short expansions are padded with zeros so that 17 digits exist; longer ones are truncated, not
  // rounded, at the 17th.
  std::string digits = exact.digits() + std::string(17, '0');
  digits.resize(17);
  int e = exact.decimal_exponent();
  // The layout is chosen from the exact exponent, before rounding. 0.99999994f has e = 0 and so
  // takes the exponent layout.
  bool fixed = e >= 1 && e <= 7;
  // Two roundings can differ from one: 12345674999999995 becomes 1234567500000000 at 16 digits and
  // then 1234568 at 7, where a single rounding would give 1234567. The formatter has the same
  // rule, so both steps must stay.
  if (round_half_up(digits, 16)) ++e;
  if (round_half_up(digits, 7)) ++e;
  std::string text = std::signbit(value) ? "-" : "";
  if (fixed) {
    // Seven digits plus e - 1 zeros make e + 6 characters, the whole part and six decimals. For
    // 100.03125f, 1000313 with e = 3 becomes 100031300 and then 100.031300.
    digits += std::string(e - 1, '0');
    return text + digits.substr(0, e) + "." + digits.substr(e, 6);
  }
  int shown = e - 1;
  std::string exponent = std::to_string(std::abs(shown));
  if (exponent.size() < 2) exponent = "0" + exponent;
  return text + digits.substr(0, 1) + "." + digits.substr(1) + "E" + (shown < 0 ? "-" : "+") +
         exponent;
}

// Checks the reference itself against known texts, so that the large comparison does not rest on
// an untested yardstick.
TEST(RealTextTest, ReferenceAgreesWithTheLayouts) {
  EXPECT_EQ(reference_text(100.03125f), "100.031300");
  EXPECT_EQ(reference_text(FLT_TRUE_MIN), "1.401298E-45");
  EXPECT_EQ(reference_text(-FLT_MAX), "-3.402823E+38");
  EXPECT_EQ(reference_text(0.0099999998f), "1.000000E-02");
  EXPECT_EQ(reference_text(20.0f), "20.000000");
}

constexpr uint32_t LARGEST_FINITE = 0x7f7fffffu;

// Adds the bit patterns `centre - spread` to `centre + spread` that are
// positive finite values, and their negatives.
void add_around(std::vector<uint32_t>& patterns, uint32_t centre, uint32_t spread) {
  // Starting at 1 keeps zero out and stops the unsigned subtraction from wrapping when the centre
  // is small, as it is near 10^-45.
  uint32_t low = centre > spread ? centre - spread : 1;
  uint32_t high = std::min(centre + spread, LARGEST_FINITE);
  for (uint32_t bits = low; bits <= high; ++bits) {
    patterns.push_back(bits);
    patterns.push_back(bits | 0x80000000u);
  }
}

std::vector<uint32_t> cross_check_patterns() {
  std::vector<uint32_t> patterns;
  // The fixed seed and direct use of the engine's output give the same patterns on every run, so a
  // failure can be repeated.
  std::mt19937 random(20240607);
  // Every power of two and its neighbours.
  for (int n = -149; n <= 127; ++n)
    add_around(patterns, std::bit_cast<uint32_t>(std::ldexp(1.0f, n)), 4);
  // Around every power of ten.
  for (int n = -45; n <= 38; ++n) {
    float nearest = std::strtof(("1e" + std::to_string(n)).c_str(), nullptr);
    add_around(patterns, std::bit_cast<uint32_t>(nearest), 3000);
  }
  // Around the ties of 7-digit rounding: d.dddddd5 * 10^p.
  for (int i = 0; i < 100000; ++i) {
    int digits = 10000000 + static_cast<int>(random() % 90000000);
    // Replacing the eighth digit by 5 puts the decimal on a tie; the nearest float and its two
    // neighbours on each side then fall close around it.
    digits = digits / 10 * 10 + 5;
    int power = -52 + static_cast<int>(random() % 91);
    std::string text = std::to_string(digits) + "e" + std::to_string(power);
    float nearest = std::strtof(text.c_str(), nullptr);
    uint32_t bits = std::bit_cast<uint32_t>(nearest);
    if (bits != 0 && bits <= LARGEST_FINITE) add_around(patterns, bits, 2);
  }
  // Subnormals: the smallest ones whole, then every bit length.
  for (uint32_t m = 1; m <= 65536; ++m) patterns.push_back(m);
  for (int length = 17; length <= 23; ++length)
    for (int i = 0; i < 20000; ++i)
      patterns.push_back((1u << (length - 1)) | (random() & ((1u << (length - 1)) - 1)));
  add_around(patterns, 0x007fffffu, 4);  // the largest subnormal, the smallest normal
  add_around(patterns, LARGEST_FINITE, 1000);
  // Every integer up to 2^20, and random bit patterns.
  for (uint32_t n = 1; n <= (1u << 20); ++n) patterns.push_back(std::bit_cast<uint32_t>(float(n)));
  for (int i = 0; i < 2000000; ++i) {
    uint32_t bits = static_cast<uint32_t>(random());
    // An exponent field of all ones means infinity or NaN, which have no decimal expansion to
    // compare with.
    if ((bits & 0x7f800000u) != 0x7f800000u) patterns.push_back(bits);
  }
  return patterns;
}

TEST(RealTextTest, AgreesWithExactDecimalExpansion) {
  int failures = 0;
  size_t count = 0;
  for (uint32_t bits : cross_check_patterns()) {
    float value = from_bits(bits);
    std::string expected = reference_text(value);
    std::string got = real_text(value);
    ++count;
    if (got != expected && ++failures <= 20)
      ADD_FAILURE() << std::hex << "bits 0x" << bits << ": " << got << ", expected " << expected;
    if (got.size() > REAL_FIELD_WIDTH) ADD_FAILURE() << got;
  }
  EXPECT_EQ(failures, 0) << "of " << count;
}

}  // namespace
}  // namespace ftx
