/*
 * Checks how names are extended, fetched, asked for and compared. The helpers make names of 44
 * columns from short texts, so that a comparison covers the blanks as well. The steps that need
 * arguments or a console run inside an in-memory program and leave their names in g_input and
 * g_output, which the tests read afterwards. The tables of cases drive the default extension and
 * the whole of modelfix_file_names.
 */
#include "model/file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_in_memory;

// Cuts the text to 44 characters, as a long argument or answer would be.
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

// For a name of blanks find_last_not_of gives npos, and npos + 1 is 0, so the text is empty.
std::string shown(const file_name& name) {
  std::string text(name.begin(), name.end());
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// 26 letters, 10 digits and 4 letters: the 40 columns that add_default_extension looks at, all
// filled and without a point.
std::string forty_without_dot() {
  return "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
}

// given and expected are written without their trailing blanks; the test fills both to 44 columns.
struct extension_case {
  const char* name;
  std::string given;
  std::string expected;
};

// GoogleTest finds this function by its name and shows the case by its label in place of its
// bytes.
void PrintTo(const extension_case& c, std::ostream* os) { *os << c.name; }

class DefaultExtensionTest : public ::testing::TestWithParam<extension_case> {};

TEST_P(DefaultExtensionTest, RewritesTheName) {
  file_name name = make_name(GetParam().given);
  add_default_extension(name, DEFAULT_EXTENSION);
  // The whole 44 columns: the result, then blanks only.
  EXPECT_EQ(std::string(name.begin(), name.end()), full(GetParam().expected));
}

// Columns 41 to 44 are lost when a name is extended: forty characters and WXYZ become the forty
// and .FTX. A point in column 42 is not seen and is lost too. Where a point is found in the first
// forty columns, even in a directory as in V1.2\PART, the name keeps its blanks. The labels become
// parts of test names, so they hold letters alone.
INSTANTIATE_TEST_SUITE_P(
    Names, DefaultExtensionTest,
    ::testing::Values(
        extension_case{"Plain", "FRUSTRUM", "FRUSTRUM.FTX"},
        extension_case{"InnerBlank", "MY MODEL", "MYMODEL.FTX"},
        extension_case{"LeadingBlanks", "  LEADING", "LEADING.FTX"},
        extension_case{"Empty", "", ".FTX"},
        extension_case{"LowerCase", "frustrum", "frustrum.FTX"},
        extension_case{"Directory", "MODELS\\PART", "MODELS\\PART.FTX"},
        extension_case{"Extended", "FRUSTRUM.FTX", "FRUSTRUM.FTX"},
        extension_case{"EmptyExtension", "MODEL.", "MODEL."},
        extension_case{"BlankAndExtension", "MY MODEL.DAT", "MY MODEL.DAT"},
        extension_case{"ParentDirectory", "..\\X", "..\\X"},
        extension_case{"PointInDirectory", "V1.2\\PART", "V1.2\\PART"},
        extension_case{"FortyColumns", forty_without_dot(), forty_without_dot() + ".FTX"},
        extension_case{"PastFortyColumns", forty_without_dot() + "WXYZ",
                       forty_without_dot() + ".FTX"},
        extension_case{"PointPastFortyColumns", forty_without_dot() + "Z.AB",
                       forty_without_dot() + ".FTX"},
        extension_case{"OnlyPastFortyColumns", std::string(40, ' ') + "ABCD", ".FTX"},
        extension_case{"Tab", "\tX", "\tX.FTX"},
        // A '.' after blanks still leaves the name as it was.
        extension_case{"PointAfterBlanks", "  A B.C", "  A B.C"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterized tests are registered as Names/DefaultExtensionTest, so this plain test does
// not share a suite with them.
TEST(DefaultExtensionTest, TakesOnlyTheNonBlankCharactersOfTheExtension) {
  file_name name = make_name("MODEL");
  add_default_extension(name, " .X ");
  EXPECT_EQ(shown(name), "MODEL.X");
}

TEST(BlankNameTest, IsAllBlanksAndATabIsNotBlank) {
  EXPECT_TRUE(is_blank_name(make_name("")));
  EXPECT_FALSE(is_blank_name(make_name("\t")));
  // The last of the 44 columns counts as well.
  EXPECT_FALSE(is_blank_name(make_name(std::string(43, ' ') + "X")));
}

// What a run of the name steps left behind.
file_name g_input, g_output;
// The results of command_argument for arguments 1 to 3; no value means the argument was absent.
std::optional<int32_t> g_lengths[3];

void fetch_arguments() {
  // The filling text shows later whether a call wrote to the name: an absent argument must leave
  // it, an empty one must blank it.
  g_input = make_name("UNTOUCHED");
  g_output = make_name("UNTOUCHED");
  // Local, as the tests look at the length of the third argument and not at its text.
  file_name third = make_name("UNTOUCHED");
  g_lengths[0] = command_argument(1, g_input);
  g_lengths[1] = command_argument(2, g_output);
  g_lengths[2] = command_argument(3, third);
}

TEST(CommandArgumentTest, CopiesCutsAndFillsWithBlanks) {
  memory_platform sys;
  std::string long_argument = forty_without_dot() + "0123456789";
  run_in_memory(sys, fetch_arguments, {long_argument, ""});
  // 40 and 10 characters: the full length is given though 44 are copied.
  EXPECT_EQ(g_lengths[0], 50);
  EXPECT_EQ(std::string(g_input.begin(), g_input.end()), long_argument.substr(0, 44));
  // An empty argument is present with length 0 and blanks the name, while the absent third gives
  // no value.
  EXPECT_EQ(g_lengths[1], 0);
  EXPECT_TRUE(is_blank_name(g_output));
  EXPECT_FALSE(g_lengths[2].has_value());
}

TEST(CommandArgumentTest, AbsentArgumentLeavesTheTextAlone) {
  memory_platform sys;
  run_in_memory(sys, fetch_arguments, {"A"});
  EXPECT_EQ(g_lengths[0], 1);
  EXPECT_EQ(shown(g_input), "A");
  EXPECT_FALSE(g_lengths[1].has_value());
  EXPECT_EQ(shown(g_output), "UNTOUCHED");
}

// The name steps wrapped as functions without arguments, as the runs take them.
void modelfix_names() { modelfix_file_names(g_input, g_output); }
// Joins the two halves of the transform names, with no other questions between them.
void transform_names() {
  transform_file_names(g_input, g_output);
  transform_extend_names(g_input, g_output);
}

constexpr char INPUT_QUESTION[] = "FACETRIX INPUT FILE NAME?";
constexpr char CORRECTED_QUESTION[] = "NAME OF FILE TO STORE CORRECTED DATA?";
constexpr char STOP[] = "Stop - Program terminated.\r\n";

// answers is the standard input of the run. The expected names are written without trailing
// blanks, and an empty output_name stands for no corrected file.
struct names_case {
  const char* what;
  std::vector<std::string> arguments;
  std::string answers;
  std::string questions;  // standard output before the stop text
  std::string input_name;
  std::string output_name;
};

void PrintTo(const names_case& c, std::ostream* os) { *os << c.what; }

class ModelfixNamesTest : public ::testing::TestWithParam<names_case> {};

TEST_P(ModelfixNamesTest, AsksAndExtends) {
  const names_case& c = GetParam();
  memory_platform sys;
  sys.standard_input = c.answers;
  // Cleared, so that names left by an earlier case cannot satisfy this one.
  g_input = g_output = make_name("");
  testing::run_result result = run_in_memory(sys, modelfix_names, c.arguments);
  EXPECT_EQ(result.exit_status, 0);
  // With no question asked, the output is the stop text alone. After a question its open line is
  // ended first, and one more line end follows the stop text, as input is not a terminal here.
  std::string stop = c.questions.empty() ? std::string(STOP)
                                         : "\r\n" + std::string(STOP) + "\r\n";
  EXPECT_EQ(result.standard_output, c.questions + stop);
  EXPECT_EQ(std::string(g_input.begin(), g_input.end()), full(c.input_name));
  EXPECT_EQ(std::string(g_output.begin(), g_output.end()), full(c.output_name));
}

// Joins the question `times` times with line ends between the copies and none after the last,
// which is still open when the next text comes.
std::string twice(const char* question, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i ? "\r\n" : "") + std::string(question);
  return text;
}

// An empty line and a line of three blanks are both blank answers, so the first case asks for the
// input name three times; the corrected-file question takes a blank answer at once. An empty
// argument is not replaced by a question. The long answer is cut to 44 columns, the forty
// characters and WXYZ, so its own .FTX is lost; the default extension then takes the place of
// WXYZ.
INSTANTIATE_TEST_SUITE_P(
    Runs, ModelfixNamesTest,
    ::testing::Values(
        names_case{"NoArgumentsBlankAnswersAskedAgain", {},
                   "\n   \nMODEL\nOUT\n",
                   twice(INPUT_QUESTION, 3) + "\r\n" + CORRECTED_QUESTION,
                   "MODEL.FTX", "OUT.FTX"},
        names_case{"BlankCorrectedFileAnswer", {},
                   "MODEL\n\n", std::string(INPUT_QUESTION) + "\r\n" + CORRECTED_QUESTION,
                   "MODEL.FTX", ""},
        names_case{"ATabIsAnAnswer", {}, "\t\nOUT\n",
                   std::string(INPUT_QUESTION) + "\r\n" + CORRECTED_QUESTION, "\t.FTX",
                   "OUT.FTX"},
        names_case{"OneArgument", {"MODEL"},
                   "OUT.DAT\n", CORRECTED_QUESTION, "MODEL.FTX", "OUT.DAT"},
        names_case{"ThreeArguments", {"MODEL", "OUT", "THIRD"}, "", "",
                   "MODEL.FTX", "OUT.FTX"},
        names_case{"EmptyFirstArgument", {"", "OUT"}, "", "",
                   ".FTX", "OUT.FTX"},
        names_case{"EmptySecondArgument", {"MODEL", ""}, "", "",
                   "MODEL.FTX", ""},
        names_case{"EqualNames", {"MODEL", "MODEL"}, "", "", "MODEL.FTX", ""},
        names_case{"EqualOnceExtended", {"MODEL", "MODEL.FTX"}, "", "", "MODEL.FTX",
                   ""},
        names_case{"EqualOnceExtendedOtherWay", {"MODEL.FTX", "MODEL"}, "", "",
                   "MODEL.FTX", ""},
        names_case{"LetterCaseCounts", {"model", "MODEL"}, "", "", "model.FTX",
                   "MODEL.FTX"},
        names_case{"LongAnswerCountsFor44Columns", {},
                   forty_without_dot() + "WXYZ.FTX\nOUT\n",
                   std::string(INPUT_QUESTION) + "\r\n" + CORRECTED_QUESTION,
                   forty_without_dot() + ".FTX", "OUT.FTX"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ModelfixNamesTest, EndOfInputAtTheQuestionIsAnIoError) {
  memory_platform sys;
  // One blank answer: the question is asked a second time, and that read meets the end of the
  // input.
  sys.standard_input = "\n";
  testing::run_result result = run_in_memory(sys, modelfix_names);
  EXPECT_EQ(result.exit_status, 1);
  // rfind from position 0 tests for a prefix; the explanation after the dash is left open.
  EXPECT_EQ(result.error_output.rfind("\r\nrun-time error F6501: READ(CON)\r\n- ", 0), 0u);
  EXPECT_EQ(result.standard_output,
            twice(INPUT_QUESTION, 2) + "\r\n");
}

TEST(TransformNamesTest, AsksEachNameOnceAndExtendsBothAlways) {
  memory_platform sys;
  // Two blank answers are taken as they are, and each name becomes the bare extension. modelfix
  // would have asked for the input name again.
  sys.standard_input = "\n\n";
  testing::run_result result = run_in_memory(sys, transform_names);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output,
            std::string(INPUT_QUESTION) + "\r\nOUTPUT FILE NAME?\r\n" + STOP + "\r\n");
  EXPECT_EQ(shown(g_input), ".FTX");
  EXPECT_EQ(shown(g_output), ".FTX");
}

// Unlike modelfix, transform does not blank an output name equal to the input name.
TEST(TransformNamesTest, EqualNamesStayEqual) {
  memory_platform sys;
  testing::run_result result = run_in_memory(sys, transform_names, {"MODEL", "MODEL"});
  EXPECT_EQ(result.standard_output, STOP);
  EXPECT_EQ(shown(g_input), "MODEL.FTX");
  EXPECT_EQ(shown(g_output), "MODEL.FTX");
}

TEST(FileNamesTest, OpenedNameIsCutThenTrimmed) {
  EXPECT_EQ(opened_name("  MODEL.FTX  "), "MODEL.FTX");
  EXPECT_EQ(opened_name("    "), "");
  // The 81 characters kept are the 80 blanks and the A; the B is already cut off.
  EXPECT_EQ(opened_name(std::string(80, ' ') + "AB"), "A");
  EXPECT_EQ(opened_name(std::string(90, 'N')), std::string(81, 'N'));
}

TEST(FileNamesTest, SameFileName) {
  struct same_case {
    std::string a;
    std::string b;
    bool same;
  };
  // 80 characters of directory alone put any full path below it past the limit.
  const std::string long_directory(80, 'D');
  // C:MODEL.FTX has the same last component as MODEL.FTX, but its full path is \work\C:MODEL.FTX.
  // In the two long cases the texts are compared as given, so a leading ./ makes a difference and
  // letter case does not.
  const same_case cases[] = {
      {"MODEL.FTX", "model.ftx", true},
      {"MODEL.FTX", ".\\MODEL.FTX", true},
      {"MODEL.FTX", "/work/MODEL.FTX", true},
      {"MODEL.FTX", "sub/../MODEL.FTX", true},
      {"MODEL.FTX", "C:MODEL.FTX", false},
      {"MODEL.FTX", "sub/MODEL.FTX", false},
      {"MODEL.FTX", "OTHER.FTX", false},
      // Past 80 characters of full path the names themselves are compared.
      {long_directory + "/MODEL.FTX", "./" + long_directory + "/MODEL.FTX", false},
      {long_directory + "/MODEL.FTX", long_directory + "/model.ftx", true},
  };
  memory_platform sys;  // its current directory is /work
  for (const same_case& c : cases) {
    EXPECT_EQ(same_file_name(c.a, c.b, sys), c.same) << c.a << " and " << c.b;
    // The answer must not depend on the order of the names.
    EXPECT_EQ(same_file_name(c.b, c.a, sys), c.same) << c.b << " and " << c.a;
  }
}

}  // namespace
}  // namespace ftx
