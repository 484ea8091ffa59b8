#include "model/written_records.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "model/arith.h"
#include "model/real_parse.h"
#include "model/real_text.h"

namespace ftx {

namespace {

// Lines are scanned sixteen characters at a time: SSE2 compares give a bit
// for each character, the first in the lowest, and digits are joined eight
// at a time in a 64-bit word (the first character in its lowest byte).

// The value of the first `n` (0 to 8) characters of `word`, all decimal
// digits: the digits are moved up to end the word, behind zeros (in two
// shifts, so that none is by 64), then joined in pairs, fours and the
// whole eight.
[[gnu::always_inline]] inline uint64_t digits_value(uint64_t word, int n) {
  constexpr uint64_t LOW_NIBBLES = 0x0F0F0F0F0F0F0F0F;
  word = ((word & LOW_NIBBLES) << (32 - 4 * n)) << (32 - 4 * n);
  word = word * 10 + (word >> 8);
  constexpr uint64_t PAIRS = 0x000000FF000000FF;
  word = ((word & PAIRS) * (100 + (uint64_t{1000000} << 32)) +
          ((word >> 16) & PAIRS) * (1 + (uint64_t{10000} << 32))) >> 32;
  return word;
}

// All ones for a minus sign, else zero: signs are taken without a branch,
// as they come in no order.
uint32_t minus_mask(char c) { return 0u - static_cast<uint32_t>(c == '-'); }

// What sixteen characters of a line are.
struct line_window {
  unsigned blanks;  // blanks and tabs
  unsigned digits;  // decimal digits
};

// The blanks and tabs, and the digits, of sixteen characters.
[[gnu::always_inline]] inline line_window classify(__m128i chars) {
  __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8(' ')),
                               _mm_cmpeq_epi8(chars, _mm_set1_epi8('\t')));
  // A digit less '0' is at most 9 as an unsigned byte.
  __m128i offset = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
  __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
  return {static_cast<unsigned>(_mm_movemask_epi8(blank)),
          static_cast<unsigned>(_mm_movemask_epi8(digit))};
}

// One field of 16 characters of a line as the programs write reals: blanks,
// then a value that ends the field, in the E layout (a digit, a point, six
// digits, E, a sign and two digits, a minus sign or a blank before it) or
// the fixed layout (one to seven digits, a point and six digits, a minus
// sign or a blank before it).  Gives its digits, the power of ten they are
// scaled by and its sign, as a read joins them; false for any other field.
//
// It also tells whether the field is the writer's own text of its
// value's digits (`writers_own`): only the blank ' ' where blanks stand, an
// upper-case E, a first digit other than 0, the E layout only below 1 and
// from 10^7 on, the fixed layout only between, with zeros after the
// seventh significant digit, and zero only as 0.000000E+00, and not
// 1.000000 in the E layout.  `decimal_exponent` is that of the first digit.
[[gnu::always_inline]] inline bool read_written_field(const char* f, uint64_t& significand,
                                                      int& scale, uint32_t& minus,
                                                      int& decimal_exponent, bool& writers_own) {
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

// Whether a value converted from a field that is as written (see
// read_written_field) is written again as the same digits.
bool written_again_as_read(float value, int decimal_exponent) {
  if (value == 0.0f) return true;
  if (decimal_exponent < MIN_WRITTEN_EXPONENT || decimal_exponent > MAX_WRITTEN_EXPONENT)
    return false;
  const int biased = int((std::bit_cast<uint32_t>(value) >> 23) & 0xFF);
  if (biased == 0) return false;  // subnormal
  return biased - 127 <= LARGEST_BINARY_EXPONENT[decimal_exponent - MIN_WRITTEN_EXPONENT];
}

}  // namespace

bool read_written_reals(std::string_view line, float (&values)[3], bool* as_written) {
  constexpr size_t FIELD = 16;
  if (line.size() != 3 * FIELD) return false;
  uint64_t significands[3];
  int scales[3];
  uint32_t minus[3];
  int decimal_exponents[3];
  bool writers_own[3];
  for (size_t k = 0; k < 3; ++k)
    if (!read_written_field(line.data() + FIELD * k, significands[k], scales[k], minus[k],
                            decimal_exponents[k], writers_own[k]))
      return false;
  // Converted as a read converts them, the flags kept as they were.
  fp_flags_guard keep_flags;
  float converted[3];
  for (size_t k = 0; k < 3; ++k) {
    converted[k] = 0.0f;  // zeros alone are +0.0
    if (significands[k] == 0) continue;
    if (!convert_exactly(significands[k], scales[k], &converted[k])) return false;
    converted[k] = std::bit_cast<float>(std::bit_cast<uint32_t>(converted[k]) ^ (minus[k] << 31));
  }
  std::copy(converted, converted + 3, values);
  if (as_written) {
    *as_written = true;
    for (size_t k = 0; k < 3; ++k)
      *as_written = *as_written && writers_own[k] &&
                    written_again_as_read(converted[k], decimal_exponents[k]);
  }
  return true;
}

int read_plain_integers(std::string_view line, int32_t* values, int room) {
  // Lines shorter than the 64 places of a word.
  constexpr size_t MAX_LINE = 63;
  const size_t size = line.size();
  if (size > MAX_LINE) return -1;
  // The line, zeros after it, so that every load stays in the copy.
  alignas(16) char text[MAX_LINE + 17] = {};
  std::memcpy(text, line.data(), size);
  uint64_t blanks = 0, digits = 0, signs = 0;
  for (size_t at = 0; at < size; at += 16) {
    __m128i chars = _mm_load_si128(reinterpret_cast<const __m128i*>(text + at));
    line_window w = classify(chars);
    __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8('+')),
                                _mm_cmpeq_epi8(chars, _mm_set1_epi8('-')));
    blanks |= uint64_t{w.blanks} << at;
    digits |= uint64_t{w.digits} << at;
    signs |= uint64_t(unsigned(_mm_movemask_epi8(sign))) << at;
  }
  const uint64_t in_line = (uint64_t{1} << size) - 1;
  blanks &= in_line;
  digits &= in_line;
  signs &= in_line;
  if ((blanks | digits | signs) != in_line) return -1;
  // A value's first place; a sign only there, and a digit after it.
  const uint64_t values_at = ~blanks & in_line;
  const uint64_t starts = values_at & ~(values_at << 1);
  if ((signs & ~starts) != 0 || ((signs << 1) & ~digits) != 0) return -1;
  int count = 0;
  for (uint64_t left = starts; left != 0; left &= left - 1) {
    const int at = std::countr_zero(left);
    const int sign = int((signs >> at) & 1);
    const int n = std::countr_one(digits >> (at + sign));
    if (n > 9) return -1;
    uint64_t word;
    std::memcpy(&word, text + at + sign, 8);
    uint64_t magnitude = digits_value(word, n < 8 ? n : 8);
    if (n == 9) magnitude = magnitude * 10 + uint64_t(text[at + sign + 8] - '0');
    const uint32_t minus = minus_mask(text[at]);
    if (count < room)
      values[count] = static_cast<int32_t>((static_cast<uint32_t>(magnitude) ^ minus) - minus);
    ++count;
  }
  return count;
}

}  // namespace ftx
