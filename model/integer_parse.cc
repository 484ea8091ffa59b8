#include "model/integer_parse.h"

#include "model/number_chars.h"

namespace ftx {

namespace {

// The value of `c` as a digit of radix up to 36, or 36 when it is none.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 36;
}

}  // namespace

int32_t parse_integer(std::string_view text, line_source& source) {
  const size_t length = text.size();
  size_t i = 0;
  bool negative = false;
  if (i < length && is_sign(text[i])) negative = text[i++] == '-';
  size_t radix_end = i;
  while (radix_end < length && text[radix_end] != '#') ++radix_end;

  if (radix_end == length) {
    int64_t magnitude = 0;
    for (; i < length; ++i) {
      char c = text[i];
      if (!is_digit(c)) source.read_error(6101);
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > INT32_MAX) source.read_error(6100);
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
  }

  // Radix form.  An empty radix and a radix of 0 mean 16.
  int radix = 0;
  for (; i < radix_end; ++i) {
    char c = text[i];
    if (!is_digit(c)) source.read_error(6101);
    radix = radix * 10 + (c - '0');
    if (radix > 36) radix = 37;  // out of range already; held there
  }
  if (radix == 0) radix = 16;
  if (radix < 2 || radix > 36) source.read_error(6303);
  const uint64_t limit = radix == 10 ? INT32_MAX : UINT32_MAX;
  uint64_t pattern = 0;
  for (i = radix_end + 1; i < length; ++i) {
    char c = text[i];
    if (c == '#') source.read_error(6302);
    int digit = digit_value(c);
    if (digit >= radix) source.read_error(6101);
    pattern = pattern * radix + digit;
    if (pattern > limit) source.read_error(6100);
  }
  uint32_t bits = static_cast<uint32_t>(pattern);
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

}  // namespace ftx
