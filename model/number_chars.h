// The characters of numbers in free-form texts.
#pragma once

namespace ftx {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_sign(char c) { return c == '+' || c == '-'; }

}  // namespace ftx
