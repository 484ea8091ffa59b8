// The texts of numbers in free-form output records: the integer text and
// the single-precision real layout (7 significant digits, rounded half up;
// fixed notation with 6 decimals for 1 <= |x| < 10^7, otherwise
// d.ddddddE+xx; zero of either sign is 0.000000E+00).
#pragma once

#include <cstdint>

#include "model/number_chars.h"

namespace ftx {

// The fields of the texts: as wide as the longest text.
inline constexpr int INTEGER_FIELD_WIDTH = 11;  // -2147483648
inline constexpr int REAL_FIELD_WIDTH = 15;     // -1234567.000000

// The integer text (decimal digits, a minus sign in front when negative)
// or the real layout of a finite value (8 to 15 characters) right-aligned
// in its field: the INTEGER_FIELD_WIDTH (or REAL_FIELD_WIDTH) columns that
// end just before `field_end` are filled with blanks and the text; nothing
// outside them is touched.  Both give the length of the text.
int put_integer_field(int32_t value, char* field_end);
int put_real_field(float value, char* field_end);

// The real layout d.ddddddE+xx after its sign, as a read takes it (e for E
// too): E_LAYOUT_LENGTH characters with decimal digits where
// E_LAYOUT_DIGITS has its bits, the first character in the lowest bit.
inline constexpr int E_LAYOUT_LENGTH = 12;
inline constexpr unsigned E_LAYOUT_DIGITS = 0b1100'1111'1101;

// Whether the E_LAYOUT_LENGTH characters from `text` are in the E layout;
// `digits` marks their decimal digits, the first in the lowest bit.
inline bool is_e_layout(const char* text, unsigned digits) {
  return (digits & ((1u << E_LAYOUT_LENGTH) - 1)) == E_LAYOUT_DIGITS && text[1] == '.' &&
         (text[8] | 0x20) == 'e' && is_sign(text[9]);
}

}  // namespace ftx
