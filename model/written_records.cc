/*
 * Reads two forms of record line in one pass. The real reader checks the form of all three fields
 * before it converts any. The integer reader turns the line into bit masks, one bit for each
 * place, checks its form on them, then converts value by value.
 */
#include "model/written_records.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "model/arith.h"
#include "model/digit_words.h"
#include "model/real_parse.h"
#include "model/real_text.h"

namespace ftx {

bool read_written_reals(std::string_view line, float (&values)[3], bool* as_written) {
  constexpr size_t FIELD = WRITTEN_REAL_FIELD_WIDTH;
  if (line.size() != 3 * FIELD) return false;
  written_real_digits digits[3];
  for (size_t k = 0; k < 3; ++k)
    if (!read_written_real_field(line.data() + FIELD * k, digits[k])) return false;
  // Converted as a read converts them, the flags kept as they were.
  fp_flags_guard keep_flags;
  // Kept apart from `values`, so that a third field that fails to convert leaves the caller's
  // three untouched.
  float converted[3];
  for (size_t k = 0; k < 3; ++k) {
    converted[k] = 0.0f;  // zeros alone are +0.0
    // Skips the sign below as well, so -0.000000E+00 gives +0.0.
    if (digits[k].significand == 0) continue;
    if (!convert_exactly(digits[k].significand, digits[k].scale, &converted[k])) return false;
    converted[k] =
        std::bit_cast<float>(std::bit_cast<uint32_t>(converted[k]) ^ (digits[k].minus << 31));
  }
  std::copy(converted, converted + 3, values);
  if (as_written) {
    *as_written = true;
    for (size_t k = 0; k < 3; ++k)
      *as_written = *as_written && digits[k].writers_own &&
                    written_again_as_read(converted[k], digits[k].decimal_exponent);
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
  // At most 63 places keep this shift defined; an empty line gives an empty mask and a count of 0.
  const uint64_t in_line = (uint64_t{1} << size) - 1;
  blanks &= in_line;
  digits &= in_line;
  signs &= in_line;
  if ((blanks | digits | signs) != in_line) return -1;
  // A value's first place; a sign only there, and a digit after it.
  const uint64_t values_at = ~blanks & in_line;
  // For " -7 +8" the values cover places 1, 2, 4 and 5, and the starts are 1 and 4.
  const uint64_t starts = values_at & ~(values_at << 1);
  if ((signs & ~starts) != 0 || ((signs << 1) & ~digits) != 0) return -1;
  int count = 0;
  for (uint64_t left = starts; left != 0; left &= left - 1) {
    const int at = std::countr_zero(left);
    const int sign = int((signs >> at) & 1);
    const int n = std::countr_one(digits >> (at + sign));
    // Values before this one may already be stored when -1 is given here.
    if (n > 9) return -1;
    uint64_t word;
    std::memcpy(&word, text + at + sign, 8);
    uint64_t magnitude = digits_value(word, n < 8 ? n : 8);
    // The ninth digit lies beyond the eight-byte word: 123456789 is 12345678 * 10 + 9, and nine
    // digits always fit an int32_t.
    if (n == 9) magnitude = magnitude * 10 + uint64_t(text[at + sign + 8] - '0');
    const uint32_t minus = minus_mask(text[at]);
    // With all bits set in `minus` this negates: 7 becomes 0xFFFFFFF8, then 0xFFFFFFF9, which is
    // -7. Values past `room` are still checked and counted, so the count can exceed it.
    if (count < room)
      values[count] = static_cast<int32_t>((static_cast<uint32_t>(magnitude) ^ minus) - minus);
    ++count;
  }
  return count;
}

}  // namespace ftx
