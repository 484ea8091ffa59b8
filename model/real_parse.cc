#include "model/real_parse.h"

#include <charconv>
#include <cstdint>

#include "model/arith.h"
#include "model/number_chars.h"

namespace ftx {

namespace {

// Significant digits of a mantissa that count; later ones are passed over.
constexpr int COUNTED_DIGITS = 18;

// Exponent digits beyond this cannot change the outcome (the mantissa has at
// most MAX_REAL_TEXT_LENGTH digits); the exponent is held there.
constexpr int32_t EXPONENT_CAP = 100000;

// A value of at least 10^(MAX_DECIMAL_EXPONENT) is beyond the range; one
// below 10^(MIN_DECIMAL_EXPONENT) is less than half the smallest subnormal
// single (about 7.0E-46) and becomes zero.
constexpr int MAX_DECIMAL_EXPONENT = 39;
constexpr int MIN_DECIMAL_EXPONENT = -46;

// The largest single-precision value plus one unit in the last place of a
// double of that size (2^75): magnitudes beyond it are out of range, those
// up to it round to the largest single.
constexpr double RANGE_LIMIT = 0x1.fffffe0000001p127;

// Integers up to 2^53 are exact in double precision, and so are the
// powers of ten up to 10^22.
constexpr uint64_t MAX_EXACT_INTEGER = uint64_t{1} << 53;
constexpr int MAX_EXACT_POWER = 22;
constexpr double POWERS_OF_TEN[MAX_EXACT_POWER + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// One correctly rounded operation in double precision, when it finds the
// double nearest to significand * 10^scale.
bool exact_double(uint64_t significand, int scale, double* nearest) {
  if (significand > MAX_EXACT_INTEGER || scale < -MAX_EXACT_POWER || scale > MAX_EXACT_POWER)
    return false;
  double exact = static_cast<double>(significand);
  // Keep the arithmetic inside the caller's flag guard.
  asm volatile("" : "+x"(exact));
  *nearest = scale < 0 ? exact / POWERS_OF_TEN[-scale] : exact * POWERS_OF_TEN[scale];
  return true;
}

// The double nearest to significand * 10^scale (a significand of at most
// COUNTED_DIGITS digits, a scale well inside the range of a double).  When
// the significand and the power of ten are both exact, one correctly
// rounded multiplication or division gives it; otherwise the text of the
// digits and the scale is converted.
double nearest_double(uint64_t significand, int scale) {
  double nearest;
  if (exact_double(significand, scale, &nearest)) return nearest;
  char text[COUNTED_DIGITS + 16];
  char* end = std::to_chars(text, text + COUNTED_DIGITS, significand).ptr;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, scale).ptr;
  std::from_chars(text, end, nearest);
  return nearest;
}

}  // namespace

bool convert_exactly(uint64_t significand, int scale, float* value) {
  double nearest;
  if (significand == 0 || !exact_double(significand, scale, &nearest)) return false;
  *value = static_cast<float>(nearest);
  return true;
}

float parse_real(std::string_view text, line_source& source) {
  if (text.size() > static_cast<size_t>(MAX_REAL_TEXT_LENGTH))
    source.read_error(6103);
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p < end && is_sign(*p)) negative = *p++ == '-';

  // Mantissa: the value is 0.d1 d2 ... times 10^point_exponent, d1 != 0;
  // the counted digits d1 d2 ... make the significand.
  uint64_t significand = 0;
  int digit_count = 0;
  int point_exponent = 0;
  const char* const mantissa = p;
  // The whole part: leading zeros count for nothing.
  while (p < end && *p == '0') ++p;
  for (; p < end && is_digit(*p); ++p) {
    if (digit_count < COUNTED_DIGITS) {
      significand = significand * 10 + static_cast<unsigned>(*p - '0');
      ++digit_count;
    }
    ++point_exponent;
  }
  bool seen_digit = p > mantissa;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    // Zeros before the first significant digit only move the point.
    if (digit_count == 0)
      for (; p < end && *p == '0'; ++p) --point_exponent;
    for (; p < end && is_digit(*p); ++p) {
      if (digit_count < COUNTED_DIGITS) {
        significand = significand * 10 + static_cast<unsigned>(*p - '0');
        ++digit_count;
      }
    }
    seen_digit = seen_digit || p > fraction;
    if (p < end && *p == '.') source.read_error(seen_digit ? 6103 : 6102);
  }

  // Exponent: E or D and an optional sign, or a bare sign; then digits.
  int32_t exponent = 0;
  if (p < end) {
    char c = *p;
    bool exponent_negative = false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++p;
      if (p < end && is_sign(*p)) exponent_negative = *p++ == '-';
    } else if (is_sign(c)) {
      exponent_negative = c == '-';
      ++p;
    } else {
      source.read_error(6103);
    }
    if (p == end) source.read_error(6103);
    for (; p < end; ++p) {
      if (!is_digit(*p)) source.read_error(6103);
      exponent = exponent * 10 + (*p - '0');
      if (exponent > EXPONENT_CAP) exponent = EXPONENT_CAP;
    }
    if (exponent_negative) exponent = -exponent;
  }

  if (digit_count == 0) return 0.0f;
  const int32_t decimal_exponent = point_exponent + exponent;
  if (decimal_exponent > MAX_DECIMAL_EXPONENT) source.read_error(6104);
  if (decimal_exponent <= MIN_DECIMAL_EXPONENT) return negative ? -0.0f : 0.0f;

  double nearest;
  float value;
  {
    fp_flags_guard keep_flags;
    nearest = nearest_double(significand, decimal_exponent - digit_count);
    value = static_cast<float>(nearest);
    // Make the conversion happen before the flags are restored.
    asm volatile("" : "+m"(value));
  }
  if (nearest > RANGE_LIMIT) source.read_error(6104);
  return negative ? -value : value;
}

}  // namespace ftx
