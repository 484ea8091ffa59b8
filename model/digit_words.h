// Decimal texts read a word at a time: SSE2 compares give a bit for each
// of sixteen characters, the first in the lowest, and digits are joined
// eight at a time in a 64-bit word (the first character in its lowest
// byte).
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace ftx {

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
inline uint32_t minus_mask(char c) { return 0u - static_cast<uint32_t>(c == '-'); }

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

}  // namespace ftx
