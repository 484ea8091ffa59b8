#include "model/real_parse.h"

#include <charconv>
#include <cstdint>

#include "model/arith.h"
#include "model/free_form_read.h"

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

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }

}  // namespace

float parse_real(std::string_view text, line_source& source) {
  if (text.size() > static_cast<size_t>(MAX_REAL_TEXT_LENGTH))
    source.read_error(6103);
  const size_t n = text.size();
  size_t i = 0;
  bool negative = false;
  if (i < n && is_sign(text[i])) negative = text[i++] == '-';

  // Mantissa: the value is 0.d1 d2 ... times 10^point_exponent, d1 != 0.
  char digits[COUNTED_DIGITS + 16];
  int digit_count = 0;
  int point_exponent = 0;
  bool seen_digit = false, seen_nonzero = false, seen_point = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (is_digit(c)) {
      seen_digit = true;
      if (!seen_nonzero && c == '0') {
        if (seen_point) --point_exponent;
        continue;
      }
      seen_nonzero = true;
      if (digit_count < COUNTED_DIGITS) digits[digit_count++] = c;
      if (!seen_point) ++point_exponent;
    } else if (c == '.') {
      if (seen_point) source.read_error(seen_digit ? 6103 : 6102);
      seen_point = true;
    } else {
      break;
    }
  }

  // Exponent: E or D and an optional sign, or a bare sign; then digits.
  int32_t exponent = 0;
  if (i < n) {
    char c = text[i];
    bool exponent_negative = false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      if (i < n && is_sign(text[i])) exponent_negative = text[i++] == '-';
    } else if (is_sign(c)) {
      exponent_negative = c == '-';
      ++i;
    } else {
      source.read_error(6103);
    }
    if (i == n) source.read_error(6103);
    for (; i < n; ++i) {
      if (!is_digit(text[i])) source.read_error(6103);
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > EXPONENT_CAP) exponent = EXPONENT_CAP;
    }
    if (exponent_negative) exponent = -exponent;
  }

  if (digit_count == 0) return 0.0f;
  const int32_t decimal_exponent = point_exponent + exponent;
  if (decimal_exponent > MAX_DECIMAL_EXPONENT) source.read_error(6104);
  if (decimal_exponent <= MIN_DECIMAL_EXPONENT) return negative ? -0.0f : 0.0f;

  // The counted digits as an integer text with its exponent, well inside
  // the range of a double.
  int length = digit_count;
  digits[length++] = 'e';
  length = static_cast<int>(
      std::to_chars(digits + length, digits + sizeof digits,
                    decimal_exponent - digit_count)
          .ptr -
      digits);
  double nearest;
  float value;
  {
    fp_flags_guard keep_flags;
    std::from_chars(digits, digits + length, nearest);
    value = static_cast<float>(nearest);
    // Make the conversion happen before the flags are restored.
    asm volatile("" : "+m"(value));
  }
  if (nearest > RANGE_LIMIT) source.read_error(6104);
  return negative ? -value : value;
}

}  // namespace ftx
