// The texts of numbers in free-form output records: the integer text and
// the single-precision real layout (7 significant digits, rounded half up;
// fixed notation with 6 decimals for 1 <= |x| < 10^7, otherwise
// d.ddddddE+xx; zero of either sign is 0.000000E+00), and the reader of
// the real fields as a write puts them.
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

// The field of a real item of a written record: the blank before the item
// and its REAL_FIELD_WIDTH columns.
inline constexpr int WRITTEN_REAL_FIELD_WIDTH = REAL_FIELD_WIDTH + 1;

// The digits of a real in a written field, as a read joins them.
struct written_real_digits {
  // The magnitude is significand * 10^scale; `minus` is all ones for a
  // minus sign, else zero.
  uint64_t significand;
  int scale;
  uint32_t minus;
  // The exponent of the first digit.
  int decimal_exponent;
  // Whether the field is, to the character, the text that a write puts
  // for these digits: only the blank ' ' where blanks stand, an upper-case
  // E, a first digit other than 0, the E layout only below 1 and from 10^7
  // on, the fixed layout only between, with zeros after the seventh
  // significant digit, zero only as 0.000000E+00, and not 1.000000 in the
  // E layout.
  bool writers_own;
};

// Reads the WRITTEN_REAL_FIELD_WIDTH characters from `field`: blanks, then
// a value that ends the field, in the E layout or the fixed layout (one to
// seven digits, a point and six digits), a minus sign or a blank before it.
// False for any other field.
bool read_written_real_field(const char* field, written_real_digits& digits);

// Whether `value`, converted from digits that are the writer's own (their
// first digit's exponent `decimal_exponent`), is written again as them.
bool written_again_as_read(float value, int decimal_exponent);

}  // namespace ftx
