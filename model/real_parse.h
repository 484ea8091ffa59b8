// The conversion of the text of a real value of free-form input to single
// precision.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/line_source.h"

namespace ftx {

inline constexpr int MAX_REAL_TEXT_LENGTH = 100;

// Converts `text` (an optional sign; decimal digits with at most one point;
// optionally an exponent after E or D in either case, or after a bare
// sign) to the nearest single-precision value.  Only the first 18
// significant digits count; the value goes to the nearest double first and
// from there to the nearest single, ties to even.  A mantissa without
// digits or of zeros alone reads as +0.0; a value too small for single
// precision becomes a subnormal value or a zero of its sign.  A text
// that is no real value, longer than MAX_REAL_TEXT_LENGTH, or beyond the
// single-precision range ends the read through `source` (F6102, F6103,
// F6104).  Leaves the floating-point flags as they were.
float parse_real(std::string_view text, line_source& source);

// The value parse_real gives for a text of at most 18 digits that stand
// for significand * 10^scale (without its sign), when one correctly
// rounded operation in double precision finds it: a significand from 1 to
// 2^53 and a scale from -22 to 22.  Such values lie far inside the normal
// single-precision range, so the conversion may raise the inexact flag
// and no other: keeping the flags is the caller's.  False, with `value`
// untouched, otherwise.
bool convert_exactly(uint64_t significand, int scale, float* value);

}  // namespace ftx
