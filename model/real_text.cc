#include "model/real_text.h"

#include <array>
#include <bit>
#include <cstring>
#include <iterator>

#include "model/digit_words.h"

namespace ftx {

namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr uint64_t TEN_TO_10 = 10000000000;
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

static_assert(std::endian::native == std::endian::little,
              "texts are put together in the bytes of 64-bit words");

constexpr uint64_t ASCII_ZEROS = 0x3030303030303030;
constexpr uint64_t BLANKS = 0x2020202020202020;
// '0' ^ ' ' in every byte: a '0' less this is a blank, and a digit's value
// with these bits set, XOR a blank, is the digit's character.
constexpr uint64_t ZERO_XOR_BLANK = ASCII_ZEROS ^ BLANKS;
constexpr uint64_t MINUS_XOR_BLANK = '-' ^ ' ';

// The two digits of 0 to 99, at twice the number.
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void store8(char* out, uint64_t bytes) { std::memcpy(out, &bytes, 8); }

// The eight decimal digits of n < 10^8 as byte values 0 to 9, the first
// in the lowest byte: the halves of four digits, each split into pairs,
// each pair into digits, all lanes at once.  Each step puts a lane's
// quotient q in its low half and its remainder r = lane - q d in its high
// half, as (lane << half) - q ((d << half) - 1).
uint64_t eight_digit_values(uint32_t n) {
  uint64_t high = (n * uint64_t{3518437209}) >> 45;  // n / 10000
  uint64_t lanes = (static_cast<uint64_t>(n) << 32) - high * ((uint64_t{10000} << 32) - 1);
  high = ((lanes * 10486) >> 20) & 0x0000007f0000007f;  // lane / 100
  lanes = (lanes << 16) - high * ((100 << 16) - 1);
  high = ((lanes * 103) >> 10) & 0x000f000f000f000f;  // lane / 10
  return (lanes << 8) - high * ((10 << 8) - 1);
}

// The same digits as characters.
uint64_t eight_digits(uint32_t n) { return eight_digit_values(n) + ASCII_ZEROS; }

// A text of up to 16 characters, right-aligned in a window of 16 with
// blanks in front: the first eight of the window in `front`, the last
// eight in `back`, each with its first character in its lowest byte.
struct text_window {
  uint64_t front;
  uint64_t back;
  int length;
};

// The first eight characters of `text`, as a window word.
constexpr uint64_t word_of(const char (&text)[9]) {
  uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(text[i]);
  return word;
}

// Turns the blank in front of the text into a minus sign.
void put_minus(text_window& text) {
  int at = 16 - text.length - 1;
  uint64_t flip = static_cast<uint64_t>(' ' ^ '-');
  if (at >= 8)
    text.back ^= flip << (8 * (at - 8));
  else
    text.front ^= flip << (8 * at);
  ++text.length;
}

// Writes the last `width` (9 to 15) columns of the window so that they end
// just before `field_end`; gives the length of the text.
int put_field(char* field_end, const text_window& text, int width) {
  store8(field_end - width, (text.front >> (8 * (16 - width))) | (text.back << (8 * (width - 8))));
  store8(field_end - 8, text.back);
  return text.length;
}

// The digits of n < 10^8 right-aligned in eight characters, blanks in
// front; `length` is set to their number.
[[gnu::always_inline]] inline uint64_t digits_behind_blanks(uint32_t n, int& length) {
  uint64_t values = eight_digit_values(n);
  // Leading zeros become blanks; the last digit stays.
  unsigned zero_bits = static_cast<unsigned>(std::countr_zero(values | (uint64_t{1} << 63))) & ~7u;
  uint64_t leading = (uint64_t{1} << zero_bits) - 1;
  length = 8 - static_cast<int>(zero_bits / 8);
  return values + ASCII_ZEROS - (leading & ZERO_XOR_BLANK);
}

text_window integer_text(int32_t value) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  text_window text{BLANKS, 0, 0};
  if (magnitude < 100000000) {
    text.back = digits_behind_blanks(magnitude, text.length);
  } else {
    text.back = eight_digits(magnitude % 100000000);
    uint32_t high = magnitude / 100000000;  // 1 to 42
    if (high >= 10) {
      uint16_t pair;
      std::memcpy(&pair, DIGIT_PAIRS + 2 * high, 2);
      text.front = (BLANKS >> 16) | (static_cast<uint64_t>(pair) << 48);
      text.length = 10;
    } else {
      text.front = (BLANKS >> 8) | (static_cast<uint64_t>('0' + high) << 56);
      text.length = 9;
    }
  }
  if (value < 0) put_minus(text);
  return text;
}

// The fixed layout of the seven digits `digits7` with e (1 to 7) digits
// before the point.
[[gnu::always_inline]] inline text_window fixed_text(uint32_t digits7, int e, uint64_t negative) {
  // A 0, then the seven digits.  The last eight characters are the last
  // whole digit, the point and the decimals (the digits after the whole
  // part, then zeros); the first eight are the other whole digits behind
  // blanks, with the minus sign in the last blank (the place of the 0).
  uint64_t values = eight_digit_values(digits7);
  text_window text;
  uint64_t whole = values | (ZERO_XOR_BLANK << 8) | (negative * MINUS_XOR_BLANK);
  text.front = (whole << (8 * (8 - e))) ^ BLANKS;
  uint64_t from_last_whole = (values >> (8 * e)) + ASCII_ZEROS;
  text.back = (from_last_whole & 0xff) | (uint64_t{'.'} << 8) |
              ((from_last_whole << 8) & ~uint64_t{0xffff});
  text.length = e + 7 + static_cast<int>(negative);
  return text;
}

// The four characters E+xx of the exponents MIN_EXPONENT to MAX_EXPONENT
// (e - 1 of every single-precision value lies within them), at the
// exponent less MIN_EXPONENT.
constexpr int MIN_EXPONENT = -46;
constexpr int MAX_EXPONENT = 38;
constexpr std::array<uint32_t, MAX_EXPONENT - MIN_EXPONENT + 1> exponent_marks() {
  std::array<uint32_t, MAX_EXPONENT - MIN_EXPONENT + 1> table{};
  for (int exponent = MIN_EXPONENT; exponent <= MAX_EXPONENT; ++exponent) {
    uint32_t magnitude = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
    uint32_t sign = exponent < 0 ? '-' : '+';
    table[exponent - MIN_EXPONENT] =
        'E' | (sign << 8) | (('0' + magnitude / 10) << 16) | (('0' + magnitude % 10) << 24);
  }
  return table;
}

constexpr std::array<uint32_t, MAX_EXPONENT - MIN_EXPONENT + 1> EXPONENT_MARKS = exponent_marks();

// The exponent layout d.ddddddE+xx of the seven digits `digits7` for the
// decimal exponent e.
[[gnu::always_inline]] inline text_window exponent_text(uint32_t digits7, int e,
                                                       uint64_t negative) {
  // A 0, then the seven digits: the first goes in front of the point.
  uint64_t digits = eight_digit_values(digits7) + ASCII_ZEROS;
  uint64_t mantissa =
      ((digits >> 8) & 0xff) | (uint64_t{'.'} << 8) | (digits & ~uint64_t{0xffff});
  text_window text;
  uint64_t mark = EXPONENT_MARKS[e - 1 - MIN_EXPONENT];
  text.back = (mantissa >> 32) | (mark << 32);
  // The minus sign in the blank in front of the text.
  text.front = ((mantissa << 32) | (BLANKS >> 32)) ^ ((negative * MINUS_XOR_BLANK) << 24);
  text.length = 12 + static_cast<int>(negative);
  return text;
}

// The single-precision values between 2^NEAR_LOW and 10^7 (those of the
// programs' coordinates), |value| = m 2^(b-23) with 2^b <= |value|: their
// seven digits are found in 64 bits with one product and one shift.
constexpr int NEAR_LOW = -33;
constexpr int NEAR_HIGH = 23;

// For each binade b: the decimal exponent of 2^b, and the least m from
// which the decimal exponent is one more (above 2^24 when there is none).
struct binade {
  uint32_t one_more_from;
  int e;
};

constexpr std::array<binade, NEAR_HIGH - NEAR_LOW + 1> near_binades() {
  std::array<binade, NEAR_HIGH - NEAR_LOW + 1> table{};
  for (int b = NEAR_LOW; b <= NEAR_HIGH; ++b) {
    // 10^(e-1) <= 2^b < 10^e; the least m with m 2^(b-23) >= 10^e.
    binade& range = table[b - NEAR_LOW];
    if (b >= 0) {
      uint64_t power = 1;
      range.e = 0;
      while (power <= (uint64_t{1} << b)) {
        power *= 10;
        ++range.e;
      }
      range.one_more_from = static_cast<uint32_t>(power << (23 - b));
    } else {
      uint64_t power = 1;  // 10^-e
      range.e = 0;
      while (power * 10 < (uint64_t{1} << -b)) {
        power *= 10;
        --range.e;
      }
      uint64_t scaled = uint64_t{1} << (23 - b);
      range.one_more_from = static_cast<uint32_t>((scaled + power - 1) / power);
    }
  }
  return table;
}

constexpr std::array<binade, NEAR_HIGH - NEAR_LOW + 1> NEAR_BINADES = near_binades();

// floor(2^t (1/2 + 5 10^-10)) for t = 0 to 63.
constexpr std::array<uint64_t, 64> rounding_addends() {
  std::array<uint64_t, 64> table{};
  for (int t = 0; t < 64; ++t)
    table[t] = static_cast<uint64_t>((static_cast<uint128>(1000000001) << t) / 2000000000);
  return table;
}

constexpr std::array<uint64_t, 64> ROUNDING_ADDENDS = rounding_addends();

struct seven_digits {
  uint32_t digits;
  int e;
};

// The seven digits of 2^NEAR_LOW <= |value| < 10^7 and its decimal
// exponent e, before any carry out of the first digit.  With k = 7 - e
// (0 to 16), y = |value| 10^k = m 5^k 2^-t (t = 23 - b - k, 0 to 41) lies
// in [10^6, 10^7), and m 5^k < 2^62.  The truncated 17 digits are
// floor(y 10^10); rounded half up to 16 and then to 7 they are
// floor((floor(y 10^10) + 5 + 5 10^9) / 10^10) = floor(y + 1/2 + 5 10^-10)
// (floor((floor(a) + j) / n) = floor((a + j) / n) for whole j and n), that
// is (m 5^k + floor(2^t (1/2 + 5 10^-10))) >> t.
[[gnu::always_inline]] inline seven_digits near_digits(uint32_t magnitude) {
  int b = static_cast<int>(magnitude >> 23) - 127;
  uint32_t m = (magnitude & 0x7fffffu) | 0x800000u;
  const binade& range = NEAR_BINADES[b - NEAR_LOW];
  int e = range.e + (m >= range.one_more_from);
  int k = 7 - e;
  int t = 23 - b - k;
  uint64_t scaled = static_cast<uint64_t>(m) * POWERS_OF_FIVE[k].limb[0];
  return {static_cast<uint32_t>((scaled + ROUNDING_ADDENDS[t]) >> t), e};
}

constexpr uint32_t ONE_BITS = std::bit_cast<uint32_t>(1.0f);
constexpr uint32_t TEN_TO_7_BITS = std::bit_cast<uint32_t>(1.0e7f);  // exact
constexpr uint32_t NEAR_LOW_BITS = static_cast<uint32_t>(127 + NEAR_LOW) << 23;

// The digits are found from the bits alone, in integers, so formatting
// touches no floating-point flag.  This way for every value outside
// 2^NEAR_LOW <= |value| < 10^7, zero excepted.
[[gnu::noinline]] text_window far_real_text(uint32_t bits) {
  bool negative = (bits >> 31) != 0;
  uint32_t magnitude = bits & 0x7fffffffu;
  uint32_t biased_exponent = magnitude >> 23;
  uint32_t m = magnitude & 0x7fffffu;
  if (biased_exponent == 0xff) {
    // Never held by the programs.
    if (m != 0) return {BLANKS, word_of("     NaN"), 3};
    text_window infinity{BLANKS, word_of("Infinity"), 8};
    if (negative) put_minus(infinity);
    return infinity;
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
  // 16 digits half up at the 17th, then 7 half up at the 8th: the two
  // roundings together are one division, as in near_digits.
  uint32_t digits7 = static_cast<uint32_t>((digits17 + TEN_TO_10 / 2 + 5) / TEN_TO_10);
  if (digits7 == 10000000) {
    digits7 = 1000000;
    ++e;
  }
  return exponent_text(digits7, e, negative);
}

[[gnu::always_inline]] inline text_window real_text(float value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  uint32_t magnitude = bits & 0x7fffffffu;
  uint64_t negative = bits >> 31;
  if (magnitude - ONE_BITS < TEN_TO_7_BITS - ONE_BITS) {
    // Fixed notation.  No value here reaches the next power of ten.
    seven_digits near = near_digits(magnitude);
    return fixed_text(near.digits, near.e, negative);
  }
  if (magnitude - NEAR_LOW_BITS < ONE_BITS - NEAR_LOW_BITS) {
    seven_digits near = near_digits(magnitude);
    if (near.digits == 10000000) {
      // A carry out of the first digit.
      near.digits = 1000000;
      ++near.e;
    }
    return exponent_text(near.digits, near.e, negative);
  }
  if (magnitude == 0) return {word_of("    0.00"), word_of("0000E+00"), 12};
  return far_real_text(bits);
}

}  // namespace

int put_integer_field(int32_t value, char* field_end) {
  // The common case: no sign, and blanks in the first three columns.
  if (static_cast<uint32_t>(value) < 100000000) {
    int length;
    store8(field_end - INTEGER_FIELD_WIDTH, BLANKS);
    store8(field_end - 8, digits_behind_blanks(static_cast<uint32_t>(value), length));
    return length;
  }
  return put_field(field_end, integer_text(value), INTEGER_FIELD_WIDTH);
}

int put_real_field(float value, char* field_end) {
  return put_field(field_end, real_text(value), REAL_FIELD_WIDTH);
}

namespace {

// The largest binary exponent of a float whose unit in the last place is
// below the unit of the seventh significant digit of a decimal whose
// first digit has the exponent e (-37 to 38): 2^(E - 23) < 10^(e - 6).
// Such a float, the nearest to a decimal of seven digits, lies within
// less than half that decimal unit of it, and so is written as it.
constexpr int MIN_WRITTEN_EXPONENT = -37;
constexpr int MAX_WRITTEN_EXPONENT = 38;
constexpr int16_t LARGEST_BINARY_EXPONENT[] = {
    -120, -117, -114, -110, -107, -104, -100, -97, -94, -90, -87, -84, -80, -77, -74, -71,
    -67,  -64,  -61,  -57,  -54,  -51,  -47,  -44, -41, -37, -34, -31, -27, -24, -21, -17,
    -14,  -11,  -7,   -4,   -1,   3,    6,    9,   13,  16,  19,  22,  26,  29,  32,  36,
    39,   42,   46,   49,   52,   56,   59,   62,  66,  69,  72,  76,  79,  82,  86,  89,
    92,   96,   99,   102,  106,  109,  112,  116, 119, 122, 125, 129};
static_assert(std::size(LARGEST_BINARY_EXPONENT) ==
              MAX_WRITTEN_EXPONENT - MIN_WRITTEN_EXPONENT + 1);

}  // namespace

static_assert(WRITTEN_REAL_FIELD_WIDTH == 16, "a written field is read in one load of 16 bytes");

bool read_written_real_field(const char* f, written_real_digits& digits) {
  uint64_t& significand = digits.significand;
  int& scale = digits.scale;
  uint32_t& minus = digits.minus;
  int& decimal_exponent = digits.decimal_exponent;
  bool& writers_own = digits.writers_own;
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
  const line_window w = classify(chars);
  // The blanks that are tabs: a read takes them as blanks, a write puts none.
  const unsigned spaces =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8(' '))));
  const bool no_tabs = (w.blanks & ~spaces) == 0;
  // E layout: digits at 4, 6 to 11, 14 and 15.
  constexpr unsigned E_DIGITS = E_LAYOUT_DIGITS << 4;
  if (w.digits == E_DIGITS) {
    if ((w.blanks & 0b111) != 0b111 || (f[3] != ' ' && f[3] != '-') ||
        !is_e_layout(f + 4, w.digits >> 4))
      return false;
    uint64_t fraction;
    std::memcpy(&fraction, f + 6, 8);
    significand = uint64_t(f[4] - '0') * 1000000 + digits_value(fraction, 6);
    const uint32_t exponent_minus = minus_mask(f[13]);
    const int exponent = (f[14] - '0') * 10 + (f[15] - '0');
    decimal_exponent =
        static_cast<int>((static_cast<uint32_t>(exponent) ^ exponent_minus) - exponent_minus);
    scale = decimal_exponent - 6;
    minus = minus_mask(f[3]);
    // A power of ten (1.000000) is left out: the float nearest to it may
    // lie below it and be written with the exponent below.
    if (significand == 0)
      writers_own = f[3] == ' ' && f[13] == '+' && exponent == 0;
    else
      writers_own = f[4] != '0' && significand != 1000000 &&
                  (decimal_exponent < 0 || decimal_exponent >= 7);
    writers_own = writers_own && no_tabs && f[12] == 'E';
    return true;
  }
  // Fixed layout: six digits at 10 to 15 after the point at 9, and one to
  // seven before it, from `first` on.
  constexpr unsigned FRACTION = 0b1111'1100'0000'0000;
  const unsigned whole = w.digits & 0x1FF;
  if ((w.digits & ~0x1FFu) != FRACTION || whole == 0 || f[9] != '.') return false;
  const int first = std::countr_zero(whole);
  if (first < 2 || whole != (0x1FFu >> first) << first) return false;
  // Blanks before the digits, but for a minus sign just before them.
  const unsigned before = (1u << (first - 1)) - 1;
  if ((w.blanks & before) != before || (f[first - 1] != ' ' && f[first - 1] != '-')) return false;
  uint64_t whole_digits, fraction = 0;
  std::memcpy(&whole_digits, f + first, 8);
  std::memcpy(&fraction, f + 10, 6);
  significand = digits_value(whole_digits, 9 - first) * 1000000 + digits_value(fraction, 6);
  scale = -6;
  minus = minus_mask(f[first - 1]);
  decimal_exponent = 8 - first;
  // The digits after the seventh significant one are zeros.
  writers_own = no_tabs && f[first] != '0';
  for (int at = 16 - decimal_exponent; at < 16 && writers_own; ++at) writers_own = f[at] == '0';
  return true;
}


bool written_again_as_read(float value, int decimal_exponent) {
  if (value == 0.0f) return true;
  if (decimal_exponent < MIN_WRITTEN_EXPONENT || decimal_exponent > MAX_WRITTEN_EXPONENT)
    return false;
  const int biased = int((std::bit_cast<uint32_t>(value) >> 23) & 0xFF);
  if (biased == 0) return false;  // subnormal
  return biased - 127 <= LARGEST_BINARY_EXPONENT[decimal_exponent - MIN_WRITTEN_EXPONENT];
}


}  // namespace ftx
