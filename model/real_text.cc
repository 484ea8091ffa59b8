#include "model/real_text.h"

#include <array>
#include <bit>
#include <cstring>

namespace ftx {

namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr uint64_t TEN_TO_9 = 1000000000;
constexpr uint64_t TEN_TO_17 = 100000000000000000;

// Decimal exponents e of a nonzero single-precision value lie in -44..39,
// so the scale 10^(17 - e) runs from 10^-22 to 10^61.
constexpr int MAX_SCALE_UP = 62;

// 5^k in three 64-bit limbs, least significant first (5^62 < 2^144).
struct wide_power {
  uint64_t limb[3];
};

constexpr std::array<wide_power, MAX_SCALE_UP + 1> powers_of_five() {
  std::array<wide_power, MAX_SCALE_UP + 1> table{};
  table[0] = {{1, 0, 0}};
  for (int k = 1; k <= MAX_SCALE_UP; ++k) {
    uint64_t carry = 0;
    for (int i = 0; i < 3; ++i) {
      uint128 product = static_cast<uint128>(table[k - 1].limb[i]) * 5 + carry;
      table[k].limb[i] = static_cast<uint64_t>(product);
      carry = static_cast<uint64_t>(product >> 64);
    }
  }
  return table;
}

constexpr std::array<wide_power, MAX_SCALE_UP + 1> POWERS_OF_FIVE = powers_of_five();

// floor(m * 2^shift * 5^k) for k >= 0, when the result is below 2^64.
uint64_t scaled_up(uint32_t m, int shift, int k) {
  const uint64_t* p = POWERS_OF_FIVE[k].limb;
  if (p[1] == 0 && p[2] == 0) {
    // 5^k < 2^64: the product fits 128 bits.
    uint128 product = static_cast<uint128>(m) * p[0];
    if (shift >= 0) return static_cast<uint64_t>(product) << shift;
    return static_cast<uint64_t>(product >> -shift);
  }
  // Here the value is below 10^-10 and the shift is large and negative.
  uint64_t limb[4];
  uint128 part = static_cast<uint128>(m) * p[0];
  limb[0] = static_cast<uint64_t>(part);
  part = static_cast<uint128>(m) * p[1] + static_cast<uint64_t>(part >> 64);
  limb[1] = static_cast<uint64_t>(part);
  part = static_cast<uint128>(m) * p[2] + static_cast<uint64_t>(part >> 64);
  limb[2] = static_cast<uint64_t>(part);
  limb[3] = 0;
  int drop = -shift;
  int word = drop >> 6;
  int bit = drop & 63;
  uint64_t low = limb[word] >> bit;
  if (bit != 0) low |= limb[word + 1] << (64 - bit);
  return low;
}

// floor(m * 2^shift / 5^k) for k > 0 and shift > 0, when the result is
// below 2^64.
uint64_t scaled_down(uint32_t m, int shift, int k) {
  uint64_t divisor = POWERS_OF_FIVE[k].limb[0];
  return static_cast<uint64_t>((static_cast<uint128>(m) << shift) / divisor);
}

char* put_digits(char* out, uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + count;
}

int put_text(char* out, const char* text) {
  int length = static_cast<int>(std::strlen(text));
  std::memcpy(out, text, length);
  return length;
}

}  // namespace

int format_integer(int32_t value, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* p = out;
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *p++ = '-';
    magnitude = 0u - magnitude;
  }
  char digits[10];
  char* first = digits + sizeof digits;
  while (magnitude >= 100) {
    uint32_t pair = magnitude % 100;
    magnitude /= 100;
    first -= 2;
    std::memcpy(first, kPairs + 2 * pair, 2);
  }
  if (magnitude >= 10) {
    first -= 2;
    std::memcpy(first, kPairs + 2 * magnitude, 2);
  } else {
    *--first = static_cast<char>('0' + magnitude);
  }
  int count = static_cast<int>(digits + sizeof digits - first);
  std::memcpy(p, first, static_cast<size_t>(count));
  return static_cast<int>(p - out) + count;
}

// The digits are found from the bits alone, in integers, so formatting
// touches no floating-point flag.
int format_real(float value, char* out) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  bool negative = (bits >> 31) != 0;
  uint32_t magnitude = bits & 0x7fffffffu;
  if (magnitude == 0) return put_text(out, "0.000000E+00");
  uint32_t biased_exponent = magnitude >> 23;
  uint32_t m = magnitude & 0x7fffffu;
  if (biased_exponent == 0xff) {
    // Never held by the programs.
    if (m != 0) return put_text(out, "NaN");
    return put_text(out, negative ? "-Infinity" : "Infinity");
  }
  // |value| = m * 2^q.
  int q = -149;
  if (biased_exponent != 0) {
    m |= 0x800000u;
    q = static_cast<int>(biased_exponent) - 150;
  }

  // 2^b <= |value| < 2^(b+1); the decimal exponent e (10^(e-1) <= |value|
  // < 10^e) is then floor(b log10 2) + 1 or one more.
  int b = q + 31 - std::countl_zero(m);
  int e = ((b * 78913) >> 18) + 1;

  // The first 17 significant digits, truncated: floor(|value| * 10^(17-e)).
  int scale = 17 - e;
  uint64_t digits17 = scale >= 0 ? scaled_up(m, q + scale, scale)
                                 : scaled_down(m, q + scale, -scale);
  if (digits17 >= TEN_TO_17) {
    digits17 /= 10;  // floor of a floor: still the truncated digits
    ++e;
  }
  // 16 digits half up at the 17th, then 7 half up at the 8th.
  uint64_t digits16 = (digits17 + 5) / 10;
  uint32_t digits7 = static_cast<uint32_t>((digits16 + TEN_TO_9 / 2) / TEN_TO_9);
  bool fixed = e >= 1 && e <= 7;
  if (digits7 == 10000000) {
    digits7 = 1000000;
    ++e;
  }

  char* p = out;
  if (negative) *p++ = '-';
  char seven[7];
  put_digits(seven, digits7 / 10000, 3);  // two short chains run side by side
  put_digits(seven + 3, digits7 % 10000, 4);
  if (fixed) {
    std::memcpy(p, seven, e);
    p += e;
    *p++ = '.';
    std::memcpy(p, seven + e, 7 - e);
    p += 7 - e;
    std::memset(p, '0', e - 1);
    p += e - 1;
  } else {
    *p++ = seven[0];
    *p++ = '.';
    std::memcpy(p, seven + 1, 6);
    p += 6;
    *p++ = 'E';
    int exponent = e - 1;
    *p++ = exponent < 0 ? '-' : '+';
    p = put_digits(p, static_cast<uint32_t>(exponent < 0 ? -exponent : exponent), 2);
  }
  return static_cast<int>(p - out);
}

}  // namespace ftx
