/*
 * Builds the 44-character names of the programs from arguments or console answers, and compares
 * names as openings do. modelfix_file_names does all its steps in one call. The names of transform
 * take two: transform_file_names first, then transform_extend_names once the other questions are
 * answered. same_file_name works on resolved full paths and falls back on the names as given.
 */
#include "model/file_names.h"

#include <algorithm>
#include <string>

#include "model/dialogue.h"
#include "model/runtime.h"
#include "model/stream.h"

namespace ftx {

namespace {

constexpr std::string_view INPUT_QUESTION = "FACETRIX INPUT FILE NAME?";
constexpr std::string_view CORRECTED_FILE_QUESTION =
    "NAME OF FILE TO STORE CORRECTED DATA?";
constexpr std::string_view OUTPUT_QUESTION = "OUTPUT FILE NAME?";

// The longest full path that a name comparison forms.
constexpr size_t MAX_FULL_PATH_LENGTH = 80;

// Changes the ASCII letters alone, whatever the locale.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// The last component of a name: after its last ':', '\' or '/'.
std::string_view last_component(std::string_view name) {
  size_t cut = name.find_last_of(":\\/");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// The full path of a name in '\' form with '.' and '..' resolved, or ""
// when it cannot be formed.
std::string full_path(std::string_view name, platform& sys) {
  std::string path;
  // A drive letter does not make a name absolute: C:MODEL.FTX in /work becomes \work\C:MODEL.FTX.
  if (name.empty() || (name[0] != '/' && name[0] != '\\')) {
    path = sys.current_directory();
    if (path.empty()) return "";
    path += '/';
  }
  path += name;
  // In /work, sub/../MODEL.FTX grows as \work, \work\sub, \work, \work\MODEL.FTX. Empty parts, as
  // from a doubled separator, are skipped.
  std::string result;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find_first_of("/\\", i);
    if (j == std::string::npos) j = path.size();
    std::string_view part(path.data() + i, j - i);
    if (part == "..") {
      size_t cut = result.find_last_of('\\');
      // A '..' at the root leaves the result empty, so it stays at the root.
      result.resize(cut == std::string::npos ? 0 : cut);
    } else if (!part.empty() && part != ".") {
      result += '\\';
      result += part;
    }
    i = j + 1;
  }
  if (result.empty()) result = "\\";
  if (result.size() > MAX_FULL_PATH_LENGTH) return "";
  return result;
}

// Writes the question as a console record and reads the answer as a
// 44-character line.
void ask_name(std::string_view question, file_name& name) {
  write_question(question);
  read_text_line(console(), name);
}

// Argument n into `name`, or the answer to `question` when it is absent.
void argument_or_answer(int32_t n, std::string_view question, file_name& name) {
  // An empty argument counts as given: the optional then holds 0, and holding a value is what is
  // tested.
  if (!command_argument(n, name)) ask_name(question, name);
}

}  // namespace

std::optional<int32_t> command_argument(int32_t n, std::span<char> text) {
  std::optional<std::string_view> argument = program_argument(n);
  if (!argument) return std::nullopt;
  size_t copied = std::min(argument->size(), text.size());
  std::copy_n(argument->begin(), copied, text.begin());
  std::fill(text.begin() + copied, text.end(), ' ');
  // The full length lets a caller see a cut: 50 for an argument of 50 characters of which 44 were
  // copied.
  return static_cast<int32_t>(argument->size());
}

void add_default_extension(file_name& name, std::string_view extension) {
  file_name rebuilt;
  size_t length = 0;
  for (int column = 0; column < EXTENDED_NAME_COLUMNS; ++column) {
    char c = name[column];
    // name is not written before all 40 columns have been looked at, so leaving here keeps it
    // whole, blanks included.
    if (c == '.') return;
    if (c != ' ') rebuilt[length++] = c;
  }
  // 40 characters and .FTX just fill the 44 columns; the bound cuts a longer extension.
  for (char c : extension)
    if (c != ' ' && length < rebuilt.size()) rebuilt[length++] = c;
  // rebuilt starts uninitialized, so the columns after the text must be filled.
  std::fill(rebuilt.begin() + length, rebuilt.end(), ' ');
  name = rebuilt;
}

bool is_blank_name(const file_name& name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; });
}

void modelfix_file_names(file_name& input_name, file_name& output_name) {
  if (!command_argument(1, input_name)) {
    // A blank answer is asked for again, but an empty first argument is not: it becomes .FTX
    // below.
    do ask_name(INPUT_QUESTION, input_name);
    while (is_blank_name(input_name));
  }
  argument_or_answer(2, CORRECTED_FILE_QUESTION, output_name);
  add_default_extension(input_name, DEFAULT_EXTENSION);
  // A blank name means no corrected file and must stay blank; extended, it would name the file
  // .FTX.
  if (!is_blank_name(output_name))
    add_default_extension(output_name, DEFAULT_EXTENSION);
  // Compared after both extensions, so MODEL and MODEL.FTX are equal. Letter case counts here:
  // model and MODEL stay two names.
  if (output_name == input_name) output_name.fill(' ');
}

void transform_file_names(file_name& input_name, file_name& output_name) {
  argument_or_answer(1, INPUT_QUESTION, input_name);
  argument_or_answer(2, OUTPUT_QUESTION, output_name);
}

void transform_extend_names(file_name& input_name, file_name& output_name) {
  add_default_extension(input_name, DEFAULT_EXTENSION);
  add_default_extension(output_name, DEFAULT_EXTENSION);
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

std::string_view opened_name(std::string_view given) {
  // The cut comes before the trimming, so leading blanks use up the length: 80 blanks and AB give
  // A. The result is a view into the given text and must not outlive it.
  if (given.size() > size_t(MAX_NAME_LENGTH)) given = given.substr(0, MAX_NAME_LENGTH);
  size_t first = given.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return given.substr(first, given.find_last_not_of(' ') - first + 1);
}

bool same_file_name(std::string_view a, std::string_view b, platform& sys) {
  if (!same_letters(last_component(a), last_component(b))) return false;
  std::string full_a = full_path(a, sys), full_b = full_path(b, sys);
  // One path that cannot be formed is enough to compare the names as given. Without this, two
  // failures would look like equal paths.
  if (full_a.empty() || full_b.empty()) return same_letters(a, b);
  return same_letters(full_a, full_b);
}

}  // namespace ftx
