#include "model/file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_in_memory;

file_name make_name(std::string_view text) {
  file_name name;
  name.fill(' ');
  for (size_t i = 0; i < text.size() && i < name.size(); ++i) name[i] = text[i];
  return name;
}

// All 44 columns of the name made from `text`.
std::string full(std::string_view text) {
  file_name name = make_name(text);
  return std::string(name.begin(), name.end());
}

std::string shown(const file_name& name) {
  std::string text(name.begin(), name.end());
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string forty_without_dot() {
  return "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
}

struct extension_case {
  std::string given;
  std::string expected;
};

class default_extension_table : public ::testing::TestWithParam<extension_case> {};

TEST_P(default_extension_table, rewrites_the_name) {
  file_name name = make_name(GetParam().given);
  add_default_extension(name, default_extension);
  // The whole 44 columns: the result, then blanks only.
  EXPECT_EQ(std::string(name.begin(), name.end()), full(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    every_row, default_extension_table,
    ::testing::Values(
        extension_case{"FRUSTRUM", "FRUSTRUM.FTX"},
        extension_case{"MY MODEL", "MYMODEL.FTX"},
        extension_case{"  LEADING", "LEADING.FTX"},
        extension_case{"", ".FTX"},
        extension_case{"frustrum", "frustrum.FTX"},
        extension_case{"MODELS\\PART", "MODELS\\PART.FTX"},
        extension_case{"FRUSTRUM.FTX", "FRUSTRUM.FTX"},
        extension_case{"MODEL.", "MODEL."},
        extension_case{"MY MODEL.DAT", "MY MODEL.DAT"},
        extension_case{"..\\X", "..\\X"},
        extension_case{"V1.2\\PART", "V1.2\\PART"},
        extension_case{forty_without_dot(), forty_without_dot() + ".FTX"},
        extension_case{forty_without_dot() + "WXYZ", forty_without_dot() + ".FTX"},
        extension_case{forty_without_dot() + "Z.AB", forty_without_dot() + ".FTX"},
        extension_case{std::string(40, ' ') + "ABCD", ".FTX"},
        extension_case{"\tX", "\tX.FTX"},
        // A '.' after blanks still leaves the name as it was.
        extension_case{"  A B.C", "  A B.C"}));

TEST(default_extension, takes_only_the_non_blank_characters_of_the_extension) {
  file_name name = make_name("MODEL");
  add_default_extension(name, " .X ");
  EXPECT_EQ(shown(name), "MODEL.X");
}

TEST(blank_name, is_all_blanks_and_a_tab_is_not_blank) {
  EXPECT_TRUE(is_blank_name(make_name("")));
  EXPECT_FALSE(is_blank_name(make_name("\t")));
  EXPECT_FALSE(is_blank_name(make_name(std::string(43, ' ') + "X")));
}

// What a run of the name steps left behind.
file_name g_input, g_output;
std::optional<int32_t> g_lengths[3];

void fetch_arguments() {
  g_input = make_name("UNTOUCHED");
  g_output = make_name("UNTOUCHED");
  file_name third = make_name("UNTOUCHED");
  g_lengths[0] = command_argument(1, g_input);
  g_lengths[1] = command_argument(2, g_output);
  g_lengths[2] = command_argument(3, third);
}

TEST(command_argument, copies_cuts_and_fills_with_blanks) {
  memory_platform sys;
  std::string long_argument = forty_without_dot() + "0123456789";
  run_in_memory(sys, fetch_arguments, {long_argument, ""});
  EXPECT_EQ(g_lengths[0], 50);
  EXPECT_EQ(std::string(g_input.begin(), g_input.end()), long_argument.substr(0, 44));
  EXPECT_EQ(g_lengths[1], 0);
  EXPECT_TRUE(is_blank_name(g_output));
  EXPECT_FALSE(g_lengths[2].has_value());
}

TEST(command_argument, absent_argument_leaves_the_text_alone) {
  memory_platform sys;
  run_in_memory(sys, fetch_arguments, {"A"});
  EXPECT_EQ(g_lengths[0], 1);
  EXPECT_EQ(shown(g_input), "A");
  EXPECT_FALSE(g_lengths[1].has_value());
  EXPECT_EQ(shown(g_output), "UNTOUCHED");
}

void modelfix_names() { modelfix_file_names(g_input, g_output); }
void transform_names() {
  transform_file_names(g_input, g_output);
  transform_extend_names(g_input, g_output);
}

constexpr char INPUT_QUESTION[] = "FACETRIX INPUT FILE NAME?";
constexpr char CORRECTED_QUESTION[] = "NAME OF FILE TO STORE CORRECTED DATA?";
constexpr char STOP[] = "Stop - Program terminated.\r\n";

struct names_case {
  const char* what;
  std::vector<std::string> arguments;
  std::string answers;
  std::string questions;  // standard output before the stop text
  std::string input_name;
  std::string output_name;
};

class modelfix_names_table : public ::testing::TestWithParam<names_case> {};

TEST_P(modelfix_names_table, asks_and_extends) {
  const names_case& c = GetParam();
  memory_platform sys;
  sys.standard_input = c.answers;
  g_input = g_output = make_name("");
  testing::run_result result = run_in_memory(sys, modelfix_names, c.arguments);
  EXPECT_EQ(result.exit_status, 0);
  std::string stop = c.questions.empty() ? std::string(STOP)
                                         : "\r\n" + std::string(STOP) + "\r\n";
  EXPECT_EQ(result.standard_output, c.questions + stop);
  EXPECT_EQ(std::string(g_input.begin(), g_input.end()), full(c.input_name));
  EXPECT_EQ(std::string(g_output.begin(), g_output.end()), full(c.output_name));
}

std::string twice(const char* question, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i ? "\r\n" : "") + std::string(question);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    modelfix, modelfix_names_table,
    ::testing::Values(
        names_case{"no_arguments_blank_answers_asked_again", {},
                   "\n   \nMODEL\nOUT\n",
                   twice(INPUT_QUESTION, 3) + "\r\n" + CORRECTED_QUESTION,
                   "MODEL.FTX", "OUT.FTX"},
        names_case{"blank_corrected_file_answer", {},
                   "MODEL\n\n", std::string(INPUT_QUESTION) + "\r\n" + CORRECTED_QUESTION,
                   "MODEL.FTX", ""},
        names_case{"a_tab_is_an_answer", {}, "\t\nOUT\n",
                   std::string(INPUT_QUESTION) + "\r\n" + CORRECTED_QUESTION, "\t.FTX",
                   "OUT.FTX"},
        names_case{"one_argument", {"MODEL"},
                   "OUT.DAT\n", CORRECTED_QUESTION, "MODEL.FTX", "OUT.DAT"},
        names_case{"three_arguments", {"MODEL", "OUT", "THIRD"}, "", "",
                   "MODEL.FTX", "OUT.FTX"},
        names_case{"empty_first_argument", {"", "OUT"}, "", "",
                   ".FTX", "OUT.FTX"},
        names_case{"empty_second_argument", {"MODEL", ""}, "", "",
                   "MODEL.FTX", ""},
        names_case{"equal_names", {"MODEL", "MODEL"}, "", "", "MODEL.FTX", ""},
        names_case{"equal_once_extended", {"MODEL", "MODEL.FTX"}, "", "", "MODEL.FTX",
                   ""},
        names_case{"equal_once_extended_other_way", {"MODEL.FTX", "MODEL"}, "", "",
                   "MODEL.FTX", ""},
        names_case{"letter_case_counts", {"model", "MODEL"}, "", "", "model.FTX",
                   "MODEL.FTX"},
        names_case{"long_answer_counts_for_44_columns", {},
                   forty_without_dot() + "WXYZ.FTX\nOUT\n",
                   std::string(INPUT_QUESTION) + "\r\n" + CORRECTED_QUESTION,
                   forty_without_dot() + ".FTX", "OUT.FTX"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(modelfix_names, end_of_input_at_the_question_is_an_io_error) {
  memory_platform sys;
  sys.standard_input = "\n";
  testing::run_result result = run_in_memory(sys, modelfix_names);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.error_output.rfind("\r\nrun-time error F6501: READ(CON)\r\n- ", 0), 0u);
  EXPECT_EQ(result.standard_output,
            twice(INPUT_QUESTION, 2) + "\r\n");
}

TEST(transform_names, asks_each_name_once_and_extends_both_always) {
  memory_platform sys;
  sys.standard_input = "\n\n";
  testing::run_result result = run_in_memory(sys, transform_names);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output,
            std::string(INPUT_QUESTION) + "\r\nOUTPUT FILE NAME?\r\n" + STOP + "\r\n");
  EXPECT_EQ(shown(g_input), ".FTX");
  EXPECT_EQ(shown(g_output), ".FTX");
}

TEST(transform_names, equal_names_stay_equal) {
  memory_platform sys;
  testing::run_result result = run_in_memory(sys, transform_names, {"MODEL", "MODEL"});
  EXPECT_EQ(result.standard_output, STOP);
  EXPECT_EQ(shown(g_input), "MODEL.FTX");
  EXPECT_EQ(shown(g_output), "MODEL.FTX");
}

}  // namespace
}  // namespace ftx
