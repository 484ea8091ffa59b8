// The conversion of the text of an integer value of free-form input.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/line_source.h"

namespace ftx {

// Converts `text`: an optional sign and decimal digits of magnitude at most
// 2147483647, or an optional sign, an optional decimal radix (2 to 36; none
// or 0 means 16), '#' and digits of that radix making a 32-bit pattern.  An
// empty text or a sign alone reads as 0.  A text that is no such integer
// ends the read through `source` (F6100, F6101, F6302, F6303).
int32_t parse_integer(std::string_view text, line_source& source);

}  // namespace ftx
