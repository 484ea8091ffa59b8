// One-pass readers of the records that the programs write: a node line of
// three reals, and a line of plain integers.  Each takes its line whole and
// gives what a free-form read of the same targets takes from it, or leaves
// a line of any other form to that read.
#pragma once

#include <cstdint>
#include <string_view>

namespace ftx {

// A line of three reals as the programs write them: three fields of 16
// characters, each blanks and a value in the E layout or the fixed layout
// that ends the field.  Gives the values that a free-form read of three
// real targets takes from the line; false, with nothing given, for any
// other line or a value that the conversion of the layout's digits cannot
// take exactly.  The flags stay as they were.  With `as_written`, also
// tells whether the line is, to the character, the record of these three
// reals that a free-form write gives.
bool read_written_reals(std::string_view line, float (&values)[3], bool* as_written = nullptr);

// A line of plain integers: values of a sign or none and one to nine
// decimal digits, separated by blanks and tabs, nothing else, at most 63
// characters.  Gives the first `room` of its values in `values` (those a
// free-form read of integer targets takes from it, in order) and how many
// it holds; -1 for any other line.
int read_plain_integers(std::string_view line, int32_t* values, int room);

}  // namespace ftx
