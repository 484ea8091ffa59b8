// File names: as the programs that read a model file and write another
// take them (the command-line arguments, the questions asked for a
// missing name, and the default extension .FTX), and as an opening
// compares them.  A program's file name is a text of exactly
// FILE_NAME_WIDTH (44) characters, filled with blanks on the right.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/platform.h"

namespace ftx {

inline constexpr int FILE_NAME_WIDTH = 44;
// An opening takes at most this many characters of the name it is given.
inline constexpr int MAX_NAME_LENGTH = 81;

using file_name = std::array<char, FILE_NAME_WIDTH>;

// The extension given to a name without a '.' in its first
// EXTENDED_NAME_COLUMNS columns.
inline constexpr std::string_view DEFAULT_EXTENSION = ".FTX";
inline constexpr int EXTENDED_NAME_COLUMNS = FILE_NAME_WIDTH - 4;

// Copies command-line argument n (from 1) into `text`, at most text.size()
// characters, and fills the rest with blanks; gives the argument's full
// length (0 for an empty argument).  An absent argument copies nothing and
// gives nothing.
std::optional<int32_t> command_argument(int32_t n, std::span<char> text);

// Rewrites `name` as the non-blank characters of its first 40 columns
// followed by the non-blank characters of `extension`, blank-filled to 44,
// unless one of those 40 columns holds a '.' (then `name` stays as it is).
void add_default_extension(file_name& name, std::string_view extension);

// True when all 44 characters are blanks (a tab is not a blank).
bool is_blank_name(const file_name& name);

// The names of modelfix: argument 1 or the input question, asked again
// while the answer is blank; argument 2 or the corrected-file question,
// once; the default extension on the input name and on a non-blank
// corrected-file name; a corrected-file name equal to the input name
// becomes blank (no corrected file).
void modelfix_file_names(file_name& input_name, file_name& output_name);

// The names of transform, before its other questions: argument 1 or the
// input question, argument 2 or the output question, each asked once.
void transform_file_names(file_name& input_name, file_name& output_name);

// The names of transform, after its other questions: the default extension
// on both names, always (a blank name becomes .FTX).
void transform_extend_names(file_name& input_name, file_name& output_name);

// All 44 characters of a name, as the openings take it.
inline std::string_view name_text(const file_name& name) {
  return {name.data(), name.size()};
}

// True when `a` and `b` have the same letters, their case aside.
bool same_letters(std::string_view a, std::string_view b);

// The name an opening takes from the text given: its first
// MAX_NAME_LENGTH characters, without the blanks around them.
std::string_view opened_name(std::string_view given);

// True when two names denote the same file: the same last component
// (after the last ':', '\' or '/'), and the same full path with '.' and
// '..' resolved, their letter case aside.  Where a full path cannot be
// formed (the current directory of `sys` unknown, or a path longer than
// 80 characters) the names themselves are compared.
bool same_file_name(std::string_view a, std::string_view b, platform& sys);

}  // namespace ftx
