#include "model/file_names.h"

#include <algorithm>

#include "model/free_form_write.h"
#include "model/runtime.h"

namespace ftx {

namespace {

constexpr std::string_view INPUT_QUESTION = "FACETRIX INPUT FILE NAME?";
constexpr std::string_view CORRECTED_FILE_QUESTION =
    "NAME OF FILE TO STORE CORRECTED DATA?";
constexpr std::string_view OUTPUT_QUESTION = "OUTPUT FILE NAME?";

// Writes the question as a console record and reads the answer as a
// 44-character line.
void ask_name(std::string_view question, file_name& name) {
  free_form_write(as_sink(console()), {question});
  read_text_line(console(), name);
}

// Argument n into `name`, or the answer to `question` when it is absent.
void argument_or_answer(int32_t n, std::string_view question, file_name& name) {
  if (!command_argument(n, name)) ask_name(question, name);
}

}  // namespace

std::optional<int32_t> command_argument(int32_t n, std::span<char> text) {
  std::optional<std::string_view> argument = program_argument(n);
  if (!argument) return std::nullopt;
  size_t copied = std::min(argument->size(), text.size());
  std::copy_n(argument->begin(), copied, text.begin());
  std::fill(text.begin() + copied, text.end(), ' ');
  return static_cast<int32_t>(argument->size());
}

void add_default_extension(file_name& name, std::string_view extension) {
  file_name rebuilt;
  size_t length = 0;
  for (int column = 0; column < EXTENDED_NAME_COLUMNS; ++column) {
    char c = name[column];
    if (c == '.') return;
    if (c != ' ') rebuilt[length++] = c;
  }
  for (char c : extension)
    if (c != ' ' && length < rebuilt.size()) rebuilt[length++] = c;
  std::fill(rebuilt.begin() + length, rebuilt.end(), ' ');
  name = rebuilt;
}

bool is_blank_name(const file_name& name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; });
}

void modelfix_file_names(file_name& input_name, file_name& output_name) {
  if (!command_argument(1, input_name)) {
    do ask_name(INPUT_QUESTION, input_name);
    while (is_blank_name(input_name));
  }
  argument_or_answer(2, CORRECTED_FILE_QUESTION, output_name);
  add_default_extension(input_name, default_extension);
  if (!is_blank_name(output_name))
    add_default_extension(output_name, default_extension);
  if (output_name == input_name) output_name.fill(' ');
}

void transform_file_names(file_name& input_name, file_name& output_name) {
  argument_or_answer(1, INPUT_QUESTION, input_name);
  argument_or_answer(2, OUTPUT_QUESTION, output_name);
}

void transform_extend_names(file_name& input_name, file_name& output_name) {
  add_default_extension(input_name, default_extension);
  add_default_extension(output_name, default_extension);
}

}  // namespace ftx
