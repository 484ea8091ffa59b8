/*
 * Runs modelfix on small models, either inside the test process on a memory platform or as a built
 * executable in a scratch directory, and checks exit status, console and files. A test stores a
 * model text, runs with the two file names as arguments or typed input, and reads the corrected
 * file back. The expected texts come from a few builders that repeat the column layout of the
 * records, so a change of layout must be made there too. Runs inside the process share the
 * program's static storage, and the frustum tests share one generated file.
 */
#include "modelfix/modelfix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "model/runtime.h"
#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_result;

// --- Building model files and the texts modelfix writes -----------------

std::string field(const std::string& text, size_t width) {
  // Right-justifies the text. It must not be longer than the width: the difference is unsigned and
  // would wrap to a huge count of blanks.
  return std::string(width - text.size(), ' ') + text;
}

// Lines of a model file as typed, each ended by CR LF.
std::string typed(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A line copied to the corrected file: 80 columns and CR LF.
std::string copied(const std::string& line) {
  // Pads with trailing blanks, so an empty line becomes 80 blanks. A line of more than 80
  // characters must be cut by the caller first, as the subtraction is unsigned.
  return line + std::string(80 - line.size(), ' ') + "\r\n";
}

// A node record written again: three reals in 15-column fields.
std::string node(const char* x, const char* y, const char* z) {
  // One leading blank and a blank between the fields make 48 columns before the CR LF. "1.000000"
  // has 8 characters, so 7 blanks fill its field.
  return " " + field(x, 15) + " " + field(y, 15) + " " + field(z, 15) + "\r\n";
}

// A record of integers, 11-column fields, one blank between them; the
// record ends after 79 columns of room and goes on in the next.
std::string integers(std::initializer_list<int> values) {
  // The leading blank and the first field take 12 columns, and every further item adds 12. Six
  // integers therefore end at column 72, and a seventh would need 84, so it starts the next
  // record.
  std::string text, record = " ";
  for (int v : values) {
    std::string item = field(std::to_string(v), 11);
    // A record longer than its leading blank already holds an item, so a separating blank is
    // needed.
    if (record.size() > 1) item = " " + item;
    if (record.size() + item.size() > 80) {
      text += record + "\r\n";
      record = " ";
      // The item is built again without the separating blank, because it is now the first one of
      // its record.
      item = field(std::to_string(v), 11);
    }
    record += item;
  }
  return text + record + "\r\n";
}

// Zero is written with an exponent, as are fractions such as 5.000000E-01 in these tests, while
// 1.000000 or 12.990380 stand without one. The expected texts must follow the same choice.
const char ZERO[] = "0.000000E+00";
// Ends the console of a run that reaches its report. A refusal prints its own message in place of
// this text.
const char STOP[] = "Stop - Program terminated.\r\n";

// The reversed count of a run that writes no corrected file.
constexpr int NO_CORRECTED_FILE = -1;

// The console after the facets: the report and the stop, the report's
// first record at the start of a line.
std::string report(int reversed_count, const char* area, const char* x_min,
                   const char* x_max, const char* y_min, const char* y_max,
                   const char* z_min, const char* z_max) {
  // A count of 0 still prints the reversed line, since a corrected file was being written. Only a
  // negative count leaves that line and the blank record before it out, as report in the program
  // does when it has no corrected file.
  std::string text;
  if (reversed_count >= 0)
    text += " \r\nREVERSED VERTICES ON " + field(std::to_string(reversed_count), 11) +
            " FACETS.\r\n";
  text += " \r\nFACETIZED SURFACE AREA = " + field(area, 15) + "\r\n \r\n";
  text += "X-EXTENT = " + field(x_min, 15) + " TO " + field(x_max, 15) + "\r\n";
  text += "Y-EXTENT = " + field(y_min, 15) + " TO " + field(y_max, 15) + "\r\n";
  text += "Z-EXTENT = " + field(z_min, 15) + " TO " + field(z_max, 15);
  // The stop text brings its own CR LF and one more follows, so the console ends with an empty
  // line.
  return text + "\r\n" + STOP + "\r\n";
}

// Facet 1 has its number inside the text, without padding. Other numbers are items of the record
// and take 11 columns, so facet 4 is printed with ten more blanks before the 4.
std::string reversing(int facet_number) {
  if (facet_number == 1) return "REVERSING VERTICES FOR FACET 1.\r\n";
  return "REVERSING VERTICES FOR FACET " + field(std::to_string(facet_number), 11) + ".\r\n";
}

// The arguments are the input name and the corrected name. With an empty list the program asks for
// both and reads them from sys.standard_input.
run_result run(memory_platform& sys, const std::vector<std::string>& arguments) {
  return testing::run_in_memory(sys, modelfix_main, arguments);
}

// The corrected file is there, and nothing else was left behind.
void expect_files(const memory_platform& sys, std::initializer_list<const char*> names) {
  // The files are visited in ascending order of name, so the expected names must be listed in that
  // order too. Looking up a missing name with [] would add an empty entry, which this comparison
  // would then count as a file.
  std::vector<std::string> present;
  for (const auto& [name, content] : sys.files) present.push_back(name);
  EXPECT_EQ(present, std::vector<std::string>(names.begin(), names.end()));
  EXPECT_EQ(sys.open_handles(), 0);
}

// --- The tetrahedron of the model-file format ---------------------------

std::string tetrahedron(const std::string& second_line = "*   FOUR NODES AND FOUR FACETS",
                        const std::string& version = "3",
                        const std::string& counts = "1 4 4 3 0") {
  // Node 3 and facet 3 are split over two lines, which the reader must join. Facet 4 runs 2, 4, 3,
  // that is (1,0,0), (0,0,1), (0,1,0): its normal points along (-1,-1,-1), toward the origin, so
  // it is the one to reverse. The other facets begin at node 1, the origin itself, where the dot
  // product is zero and nothing is reversed. The last line lies after the counted facets.
  return typed({"*   EXAMPLE MODEL", second_line, "TETRAHEDRON", "", version, counts,
                "1. 1. 1. 1 1.", "*   NODES", "0. 0. 0.", "1. 0. 0.", "0. 1.", "0.",
                "0. 0. 1.", "3 1 1 3 2", "3 1 1 2 4", "3 1", "1 4 3", "3 1 2 4 3",
                "END OF MODEL"});
}

std::string corrected_tetrahedron(const std::string& second_line, const std::string& version,
                                  const std::string& counts) {
  // The lines up to and including node 1 are copied as typed. Nodes 2 to 4 and the facets are
  // formatted again, which joins the split ones into one record. Facet 4 comes out as 3, 4, 2, the
  // typed order 2, 4, 3 read backwards.
  return copied("*   EXAMPLE MODEL") + copied(second_line) + copied("TETRAHEDRON") +
         copied("") + copied(version) + copied(counts) + copied("1. 1. 1. 1 1.") +
         copied("*   NODES") + copied("0. 0. 0.") + node("1.000000", ZERO, ZERO) +
         node(ZERO, "1.000000", ZERO) + node(ZERO, ZERO, "1.000000") +
         integers({3, 1, 1, 3, 2}) + integers({3, 1, 1, 2, 4}) + integers({3, 1, 1, 4, 3}) +
         integers({3, 1, 3, 4, 2});
}

std::string tetrahedron_report(int reversed_count) {
  // Three right triangles of area 0.5 and a slanted one of 0.866025 add up to 2.366025. Reversing
  // a facet does not change its area, so the sum is the same with and without a corrected file.
  return report(reversed_count, "2.366025", ZERO, "1.000000", ZERO, "1.000000", ZERO,
                "1.000000");
}

// One way to type the header of the same tetrahedron. The lines are used both for the model and
// for the expected copy.
struct layout_case {
  const char* what;
  std::string second_line, version, counts;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in
// place of the raw bytes of the struct.
void PrintTo(const layout_case& c, std::ostream* os) { *os << c.what; }

class TetrahedronTest : public ::testing::TestWithParam<layout_case> {};

TEST_P(TetrahedronTest, ReversesTheInwardFacet) {
  const layout_case& c = GetParam();
  memory_platform sys;
  sys.files["TETRA.FTX"] = tetrahedron(c.second_line, c.version, c.counts);
  run_result result = run(sys, {"TETRA", "FIXED"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  EXPECT_EQ(result.standard_output, reversing(4) + tetrahedron_report(1));
  std::string expected = corrected_tetrahedron(c.second_line, c.version, c.counts);
  EXPECT_EQ(sys.files["FIXED.FTX"], expected);
  // Nine copied lines, three node records and four facet records make 16. The count is taken from
  // the expected text, so it guards the builder and not the program.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 16);
  expect_files(sys, {"FIXED.FTX", "TETRA.FTX"});
}

// The layout of the counts line depends on the version: four values for version 1, six for version
// 2 and five for versions 3 and 4. Each line here must yield four nodes and four facets. The extra
// 99 and 77 in the last case must be ignored as values, yet copied with their lines.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TetrahedronTest,
    ::testing::Values(
        layout_case{"Version3", "*   FOUR NODES AND FOUR FACETS", "3", "1 4 4 3 0"},
        layout_case{"StarOneBlankAndText", "* FOUR NODES AND FOUR FACETS", "3",
                    "1 4 4 3 0"},
        layout_case{"Version1", "*   FOUR NODES AND FOUR FACETS", "1", "1 4 3 4"},
        layout_case{"Version2", "*   FOUR NODES AND FOUR FACETS", "2", "1 4 4 0 3 0"},
        layout_case{"Version4WithMoreValues", "*", "4 99", "1 4 4 3 0 77"}),
    [](const auto& info) { return std::string(info.param.what); });

// The empty second answer is a blank name, so no corrected file is opened. The orientation is then
// never computed, and the inward facet 4 draws no message, while area and extents are reported as
// usual.
TEST(ModelfixTest, WithoutACorrectedFileTestsNoFacet) {
  memory_platform sys;
  sys.files["TETRA.FTX"] = tetrahedron();
  sys.standard_input = "TETRA\n\n";
  run_result result = run(sys, {});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output,
            "FACETRIX INPUT FILE NAME?\r\nNAME OF FILE TO STORE CORRECTED DATA?\r\n" +
                tetrahedron_report(NO_CORRECTED_FILE));
  expect_files(sys, {"TETRA.FTX"});
}

// TETRA gets the extension .FTX and so names the input itself. The run must go on as if no second
// name had been given, because opening that file for writing would destroy the model.
TEST(ModelfixTest, EqualNamesWriteNoCorrectedFile) {
  memory_platform sys;
  sys.files["TETRA.FTX"] = tetrahedron();
  run_result result = run(sys, {"TETRA.FTX", "TETRA"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output, tetrahedron_report(NO_CORRECTED_FILE));
  EXPECT_EQ(sys.files["TETRA.FTX"], tetrahedron());
}

// The names differ in letter case, so they do not count as equal and the second open is attempted.
// The platform finds the same file already open and the run ends with an error. The comparison
// with rfind at position 0 checks just the start of the error text.
TEST(ModelfixTest, OneFileInOtherLetterCaseIsAlreadyOpen) {
  memory_platform sys;
  sys.files["tetra.FTX"] = tetrahedron();
  run_result result = run(sys, {"tetra", "TETRA"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.error_output.rfind("\r\nrun-time error F6413: OPEN(TETRA.FTX)\r\n", 0), 0u);
  expect_files(sys, {"tetra.FTX"});
}

// --- The frustum that frustum writes ------------------------------------

// FRUSTRUM.FTX as the frustum program writes it for height 2, radii 1 and
// 1 and 9 facets.
const std::string& frustum_file() {
  // The frustum executable runs once, at the first call, and later calls in the process get the
  // same text. Keeping the static inside the function delays that run until a test needs the file.
  static const std::string content = [] {
    testing::scratch_directory dir;
    run_result made = testing::run_executable("frustum", dir.path(), "2\n1 1\n9\n");
    EXPECT_EQ(made.exit_status, 0);
    std::string file;
    EXPECT_TRUE(dir.read("FRUSTRUM.FTX", &file));
    return file;
  }();
  return content;
}

// The same with its line 16 (facet 4) typed with its corners the other way
// round.
std::string frustum_with_facet_4_reversed() {
  std::string file = frustum_file();
  size_t start = 0;
  for (int line = 1; line < 16; ++line) start = file.find('\n', start) + 1;
  size_t end = file.find('\n', start) + 1;
  // Read backwards, the corners 3, 2, 5, 6 give 6, 5, 2, 3, which is the facet 4 that
  // corrected_frustum expects.
  return file.substr(0, start) + "4 1 3 2 5 6\r\n" + file.substr(end);
}

// Takes each line up to its CR and pads it to 80 columns, as the program does with copied lines.
// The text must hold at least count lines ended by CR LF.
std::string first_lines(const std::string& file, int count) {
  std::string lines;
  size_t start = 0;
  for (int line = 0; line < count; ++line) {
    size_t end = file.find('\r', start);
    lines += copied(file.substr(start, end - start));
    start = file.find('\n', start) + 1;
  }
  return lines;
}

// The body is a prism of height 2 over a triangle with sides of 1.732051. Its three side faces
// have 10.392305 in all and its two ends 2.598076, which gives 12.990380 in single precision.
std::string frustum_report(int reversed_count) {
  return report(reversed_count, "12.990380", "-1.000000", "5.000001E-01", "-8.660254E-01",
                "8.660254E-01", ZERO, "2.000000");
}

// The five lines are the header with its surface record and node 1. The seven other nodes and the
// nine facets follow as records written again. 5.000001E-01 and 4.999999E-01 are single-precision
// neighbours of one half and must keep their digits.
std::string corrected_frustum() {
  return first_lines(frustum_file(), 5) + node("-1.000000", ZERO, ZERO) +
         node("5.000001E-01", "-8.660254E-01", ZERO) +
         node("4.999999E-01", "8.660254E-01", ZERO) + node("-1.000000", ZERO, "2.000000") +
         node("5.000001E-01", "-8.660254E-01", "2.000000") +
         node("4.999999E-01", "8.660254E-01", "2.000000") + node(ZERO, ZERO, "2.000000") +
         integers({3, 1, 3, 2, 1}) + integers({3, 1, 4, 3, 1}) + integers({3, 1, 2, 4, 1}) +
         integers({4, 1, 6, 5, 2, 3}) + integers({4, 1, 7, 6, 3, 4}) +
         integers({4, 1, 5, 7, 4, 2}) + integers({3, 1, 8, 5, 6}) + integers({3, 1, 8, 6, 7}) +
         integers({3, 1, 8, 7, 5});
}

TEST(FrustumFileTest, IsTheOneOfTheWorkedExample) {
  EXPECT_EQ(frustum_file().size(), 827u);
  EXPECT_EQ(frustum_file().substr(0, 11), " FRUSTRUM\r\n");
}

// The second name is given, so the report contains a reversed count of 0. The program opens
// OUT.FTX over the earlier file and deletes it at the end, because no facet was reversed.
TEST(ModelfixTest, FrustumWithNothingToReverse) {
  memory_platform sys;
  sys.files["FRUSTRUM.FTX"] = frustum_file();
  sys.files["OUT.FTX"] = "an earlier corrected file\r\n";
  run_result result = run(sys, {"FRUSTRUM", "OUT"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  EXPECT_EQ(result.standard_output, frustum_report(0));
  // Nothing reversed: the corrected file is gone, and the earlier one too.
  expect_files(sys, {"FRUSTRUM.FTX"});
}

TEST(ModelfixTest, FrustumWithOneFacetToReverse) {
  memory_platform sys;
  sys.files["FRUSTRUM.FTX"] = frustum_with_facet_4_reversed();
  run_result result = run(sys, {"FRUSTRUM", "OUT"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  EXPECT_EQ(result.standard_output, reversing(4) + frustum_report(1));
  EXPECT_EQ(sys.files["OUT.FTX"], corrected_frustum());
  expect_files(sys, {"FRUSTRUM.FTX", "OUT.FTX"});
}

// The same two models go through the real executable. The first run gets its names as arguments
// and prints no questions; the second reads them from the pipe and does. The first run must delete
// its output, so the second starts with no OUT.FTX in the directory.
TEST(ModelfixProgramTest, WorkedExamplesWithInputFromAPipe) {
  testing::scratch_directory dir;
  dir.write("FRUSTRUM.FTX", frustum_file());
  run_result first = testing::run_executable("modelfix", dir.path(), "", {"FRUSTRUM", "OUT"});
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_EQ(first.error_output, "");
  EXPECT_EQ(first.standard_output, frustum_report(0));
  std::string file;
  // A failed read is the sign that the file does not exist.
  EXPECT_FALSE(dir.read("OUT.FTX", &file));

  dir.write("FRUSTRUM.FTX", frustum_with_facet_4_reversed());
  run_result second = testing::run_executable("modelfix", dir.path(), "FRUSTRUM\nOUT\n");
  EXPECT_EQ(second.exit_status, 0);
  EXPECT_EQ(second.error_output, "");
  EXPECT_EQ(second.standard_output,
            "FACETRIX INPUT FILE NAME?\r\nNAME OF FILE TO STORE CORRECTED DATA?\r\n" +
                reversing(4) + frustum_report(1));
  ASSERT_TRUE(dir.read("OUT.FTX", &file));
  EXPECT_EQ(file, corrected_frustum());
  // The run must not leave a file of this name beside the model and its corrected copy.
  EXPECT_FALSE(dir.read("GARBAGE.FIL", &file));
}

TEST(ModelfixProgramTest, WorkedExampleAtATerminal) {
  testing::scratch_directory dir;
  dir.write("FRUSTRUM.FTX", frustum_with_facet_4_reversed());
  run_result typed_run =
      testing::run_executable_on_terminal("modelfix", dir.path(), "FRUSTRUM\nOUT\n");
  EXPECT_EQ(typed_run.exit_status, 0);
  EXPECT_EQ(typed_run.error_output, "");
  // Each read ends the open question line; the report's first record
  // then needs no break before it.
  std::string after_questions = reversing(4) + frustum_report(1);
  // The expected text is the same as for names read from a pipe, so a terminal must not add or
  // lose a line break.
  EXPECT_EQ(typed_run.standard_output,
            "FACETRIX INPUT FILE NAME?\r\nNAME OF FILE TO STORE CORRECTED DATA?\r\n" +
                after_questions);
  std::string file;
  ASSERT_TRUE(dir.read("OUT.FTX", &file));
  EXPECT_EQ(file, corrected_frustum());
}

// A refusal prints its message and ends with status 1, with nothing on the error output. The
// corrected file stays, holding the lines up to and including the version, since each line is
// copied as it is read and the version is checked afterwards.
TEST(ModelfixProgramTest, RefusalAndFailureStatuses) {
  testing::scratch_directory dir;
  dir.write("V5.FTX", tetrahedron("*", "5"));
  run_result refused = testing::run_executable("modelfix", dir.path(), "", {"V5", "OUT"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.standard_output, "WRONG FACETRIX VERSION.\r\n");
  EXPECT_EQ(refused.error_output, "");
  std::string file;
  ASSERT_TRUE(dir.read("OUT.FTX", &file));
  EXPECT_EQ(file, copied("*   EXAMPLE MODEL") + copied("*") + copied("TETRAHEDRON") +
                      copied("") + copied("5"));

  // The input is opened before the corrected file. When it is missing, the run ends there and
  // NEW.FTX must not have been created.
  run_result missing = testing::run_executable("modelfix", dir.path(), "", {"NONE", "NEW"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.error_output.rfind("\r\nrun-time error F6416: OPEN(NONE.FTX)\r\n- ", 0),
            0u);
  EXPECT_FALSE(dir.read("NEW.FTX", &file));
}

// --- The cube away from the origin --------------------------------------

TEST(ModelfixTest, CubeAwayFromTheOriginLosesThreeOrientations) {
  // Every facet faces outward; the three in the planes x = 1, y = 1 and
  // z = 1 point toward the origin all the same.
  memory_platform sys;
  // The check takes the dot product of the normal with the position of the first corner. For facet
  // 1 the normal is (0,0,-1) and the corner (1,1,1), which gives -1, so the facet is reversed
  // although it faces out of the cube. Facet 2 has the normal (0,0,1) and the corner (1,1,2),
  // which gives 2, and is kept.
  sys.files["CUBE.FTX"] = typed({
      "CUBE", "4", "1 8 6 4 0", "1. 1. 1. 1 1.",
      "1. 1. 1.", "2. 1. 1.", "2. 2. 1.", "1. 2. 1.",
      "1. 1. 2.", "2. 1. 2.", "2. 2. 2.", "1. 2. 2.",
      "4 1 1 4 3 2",  // z = 1, facing -z
      "4 1 5 6 7 8",  // z = 2
      "4 1 1 2 6 5",  // y = 1
      "4 1 4 8 7 3",  // y = 2
      "4 1 1 5 8 4",  // x = 1
      "4 1 2 3 7 6",  // x = 2
  });
  run_result result = run(sys, {"CUBE", "CUBE2"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output,
            reversing(1) + reversing(3) + reversing(5) +
                report(3, "6.000000", "1.000000", "2.000000", "1.000000", "2.000000",
                       "1.000000", "2.000000"));
  // Facets 1, 3 and 5 appear last to first, the others in the order typed. The six unit faces
  // still add up to an area of 6.
  std::string facets = integers({4, 1, 2, 3, 4, 1}) + integers({4, 1, 5, 6, 7, 8}) +
                       integers({4, 1, 5, 6, 2, 1}) + integers({4, 1, 4, 8, 7, 3}) +
                       integers({4, 1, 4, 8, 5, 1}) + integers({4, 1, 2, 3, 7, 6});
  const std::string& out = sys.files["CUBE2.FTX"];
  // The size is asserted first because the subtraction below is unsigned: with a shorter file it
  // would wrap, and substr would throw.
  ASSERT_GE(out.size(), facets.size());
  EXPECT_EQ(out.substr(out.size() - facets.size()), facets);
}

// --- Comment lines and blank lines --------------------------------------

TEST(ModelfixTest, CopiesTheSkippedLinesBeforeNode1AndNoOthers) {
  // Comment and blank lines are copied up to node 1. After that, the blank line between nodes, the
  // comment before facet 1 and the blank line between facets are skipped without being copied.
  // Facet 2 names the corners of facet 1 in the opposite order, so it is reversed and the
  // corrected file is kept for comparison.
  memory_platform sys;
  sys.files["M.FTX"] = typed({
      "*", "**", "TITLE", "", "* before the version", "3", "*no blank", "  ",
      "1 3 2 3 0", "", "*", "SURFACE", "* before node 1", "", "0 0 1", "1 0 1", "",
      "0 1 1", "* between the nodes and facet 1", "", "3 1 1 2 3", "", "3 1 1 3 2",
      "* trailing text, not read", "",
  });
  run_result result = run(sys, {"M", "C"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(sys.files["C.FTX"],
            copied("*") + copied("**") + copied("TITLE") + copied("") +
                copied("* before the version") + copied("3") + copied("*no blank") +
                copied("  ") + copied("1 3 2 3 0") + copied("") + copied("*") +
                copied("SURFACE") + copied("* before node 1") + copied("") +
                copied("0 0 1") + node("1.000000", ZERO, "1.000000") +
                node(ZERO, "1.000000", "1.000000") + integers({3, 1, 1, 2, 3}) +
                integers({3, 1, 2, 3, 1}));
  EXPECT_EQ(result.standard_output,
            reversing(2) + report(1, "1.000000", ZERO, "1.000000", ZERO, "1.000000",
                                  "1.000000", "1.000000"));
}

TEST(ModelfixTest, SurfaceRecordsAfterTheFirstAreTakenWhateverTheyHold) {
  memory_platform sys;
  // The counts ask for three surfaces, one node and one facet. The star line and the empty line
  // are therefore surfaces 2 and 3. If they were skipped as comments, "5 5 5" and the facet line
  // would be taken as surfaces and the node would be missing. The facet names node 1 three times
  // and has no area.
  sys.files["M.FTX"] = typed({"T", "3", "3 1 1 3 0", "FIRST", "*", "", "5 5 5", "3 1 1 1 1"});
  run_result result = run(sys, {"M", "C"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output,
            report(0, ZERO, "5.000000", "5.000000", "5.000000", "5.000000", "5.000000",
                   "5.000000"));
}

// --- Records as written again -------------------------------------------

TEST(ModelfixTest, WritesNodesWithSevenDigitsAndLongFacetsOnSeveralLines) {
  memory_platform sys;
  // Nodes 1 and 2 are typed alike to show the difference: node 1 keeps its nine digits because its
  // line is copied, while node 2 is written again as 1.234568E-01. Facet 2 is gathered from three
  // lines and written on two, as its seven integers do not fit on one.
  sys.files["M.FTX"] = typed({
      "T", "4", "1 6 2 5 0", "S",
      "0.123456789 0 1",  // node 1: the line itself is copied
      "0.123456789 0 1", "1 1 1", "0 1 1", "1 0 1", "0 0.5 -1",
      "3 1 1 4 3",  // reversed, so that the corrected file remains
      "5 1", "2 3", "4 5 6",  // one record over three lines
  });
  run_result result = run(sys, {"M", "C"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(sys.files["C.FTX"],
            copied("T") + copied("4") + copied("1 6 2 5 0") + copied("S") +
                copied("0.123456789 0 1") + node("1.234568E-01", ZERO, "1.000000") +
                node("1.000000", "1.000000", "1.000000") + node(ZERO, "1.000000", "1.000000") +
                node("1.000000", ZERO, "1.000000") + node(ZERO, "5.000000E-01", "-1.000000") +
                integers({3, 1, 3, 4, 1}) + integers({5, 1, 2, 3, 4, 5, 6}));
  // Seven integers take more than one record.
  EXPECT_EQ(integers({5, 1, 2, 3, 4, 5, 6}).substr(72), "\r\n " + field("6", 11) + "\r\n");
}

// A node line is copied only when it is to the byte the record written for
// its values: a lower-case e, or tabs where the record has blanks, are read
// as the values they stand for and written again.
TEST(ModelfixProgramTest, WritesAgainNodeLinesThatOnlyReadAsWritten) {
  // Both altered node lines have the columns of a written record and differ from it by the
  // lower-case e in node 2 and by the tabs in node 3. A comparison of values alone would wrongly
  // copy them.
  const std::string model = typed({
      "*   EXAMPLE MODEL", "*   FOUR NODES AND FOUR FACETS", "TETRAHEDRON", "", "3",
      "1 4 4 3 0", "1. 1. 1. 1 1.", "*   NODES", "0. 0. 0.",
      "    5.000000e-01    0.000000E+00    0.000000E+00",
      "\t\t\t 0.000000E+00    2.500000E-01    0.000000E+00", "0. 0. 1.", "3 1 1 3 2",
      "3 1 1 2 4", "3 1", "1 4 3", "3 1 2 4 3", "END OF MODEL"});
  testing::scratch_directory dir;
  dir.write("node-lines-not-written.FTX", model);
  run_result result =
      testing::run_executable("modelfix", dir.path(), "", {"node-lines-not-written", "OUT"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  // The three facets at the origin have the areas 0.0625, 0.25 and 0.125, and the slanted one has
  // 0.286411, which gives 0.723911. The area thus shows that both altered lines were read with the
  // right values.
  EXPECT_EQ(result.standard_output,
            reversing(4) + report(1, "7.239110E-01", ZERO, "5.000000E-01", ZERO,
                                  "2.500000E-01", ZERO, "1.000000"));
  std::string file;
  ASSERT_TRUE(dir.read("OUT.FTX", &file));
  EXPECT_EQ(file, copied("*   EXAMPLE MODEL") + copied("*   FOUR NODES AND FOUR FACETS") +
                      copied("TETRAHEDRON") + copied("") + copied("3") + copied("1 4 4 3 0") +
                      copied("1. 1. 1. 1 1.") + copied("*   NODES") + copied("0. 0. 0.") +
                      node("5.000000E-01", ZERO, ZERO) + node(ZERO, "2.500000E-01", ZERO) +
                      node(ZERO, ZERO, "1.000000") + integers({3, 1, 1, 3, 2}) +
                      integers({3, 1, 1, 2, 4}) + integers({3, 1, 1, 4, 3}) +
                      integers({3, 1, 3, 4, 2}));
  // The input must come through the run unchanged.
  ASSERT_TRUE(dir.read("node-lines-not-written.FTX", &file));
  EXPECT_EQ(file, model);
}

TEST(ModelfixTest, WritesReversedFacetsOfFourAndMoreCornersLastToFirst) {
  memory_platform sys;
  // The first triangle of both facets is 3, 2, 4, with the normal (0,0,-1). With corner 3 at
  // (0,1,1) the dot product is -1, so both are reversed. Four corners take the writer's fixed form
  // and five its general loop, and the two must agree on order and layout.
  sys.files["M.FTX"] = typed({
      "T", "4", "1 6 2 5 0", "S", "0 0 0", "1 1 1", "0 1 1", "1 0 1", "0 0.5 -1", "2 2 2",
      "4 1 3 2 4 5",    // facing the origin: one record, last to first
      "5 1 3 2 4 5 6",  // the same, over two records
  });
  run_result result = run(sys, {"M", "C"});
  EXPECT_EQ(result.exit_status, 0);
  std::string file = sys.files["C.FTX"];
  std::string facets = integers({4, 1, 5, 4, 2, 3}) + integers({5, 1, 6, 5, 4, 2, 3});
  ASSERT_GE(file.size(), facets.size());
  EXPECT_EQ(file.substr(file.size() - facets.size()), facets);
}

// --- Refusals: versions and limits --------------------------------------

// A version 4 model with the given counts line and enough lines after it
// for the checks to pass on to the node block, where the file ends.
std::string with_counts(const std::string& counts) {
  // The text stops after node 1. A model that passes the limits then fails for want of data, at
  // node 2 or, with a negative node count, at the line of facet 1.
  return typed({"T", "4", counts, "S", "0 0 0"});
}

struct refusal_case {
  const char* what;
  std::string model;
  std::string message;  // "" when the checks pass
  // The lines copied before the stop. The line that causes a refusal is among them, since it is
  // copied before its values are checked.
  std::string corrected;
};

void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.what; }

class RefusalTest : public ::testing::TestWithParam<refusal_case> {};

TEST_P(RefusalTest, StopsWithStatus1) {
  const refusal_case& c = GetParam();
  memory_platform sys;
  sys.files["M.FTX"] = c.model;
  run_result result = run(sys, {"M", "C"});
  if (c.message.empty()) {
    // Past the checks: the file ends in the node block.
    EXPECT_EQ(result.exit_status, 1);
    // The report is never reached, so the console stays empty.
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(result.error_output.rfind("\r\nrun-time error F6501: READ(M.FTX)\r\n", 0), 0u);
  } else {
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, c.message + "\r\n");
    EXPECT_EQ(result.error_output, "");
  }
  EXPECT_EQ(sys.files["C.FTX"], c.corrected);
  EXPECT_EQ(sys.open_handles(), 0);
}

const std::string HEADER = copied("T") + copied("4");

// Each limit is tried at its last accepted value and one above it. The checks run in a fixed
// order, nodes per facet, then nodes, then facets, and the first one that fails ends the run:
// 40000 nodes, 40000 facets and 9001 corners give just the message about corners. The surface line
// is copied after these checks and is therefore absent from the refused files.
INSTANTIATE_TEST_SUITE_P(
    Limits, RefusalTest,
    ::testing::Values(
        refusal_case{"Version0", typed({"T", "0", "1 1 1 3 0"}), "WRONG FACETRIX VERSION.",
                     copied("T") + copied("0")},
        refusal_case{"Version5", typed({"T", "", "5", "1 1 1 3 0"}),
                     "WRONG FACETRIX VERSION.", copied("T") + copied("") + copied("5")},
        refusal_case{"VersionNegative", typed({"T", "-1"}), "WRONG FACETRIX VERSION.",
                     copied("T") + copied("-1")},
        refusal_case{"NodesPerFacet9000", with_counts("1 2 1 9000 0"), "",
                     HEADER + copied("1 2 1 9000 0") + copied("S") + copied("0 0 0")},
        refusal_case{"NodesPerFacet9001", with_counts("1 2 1 9001 0"),
                     "CAN'T HANDLE MORE THAN 9000 NODES PER FACET.",
                     HEADER + copied("1 2 1 9001 0")},
        refusal_case{"Nodes35000", with_counts("1 35000 1 3 0"), "",
                     HEADER + copied("1 35000 1 3 0") + copied("S") + copied("0 0 0")},
        refusal_case{"Nodes35001", with_counts("1 35001 1 3 0"),
                     "CAN'T HANDLE MORE THAN 35000 NODES.", HEADER + copied("1 35001 1 3 0")},
        refusal_case{"Facets35000", with_counts("1 2 35000 3 0"), "",
                     HEADER + copied("1 2 35000 3 0") + copied("S") + copied("0 0 0")},
        refusal_case{"Facets35001", with_counts("1 2 35001 3 0"),
                     "CAN'T HANDLE MORE THAN 35000 FACETS.", HEADER + copied("1 2 35001 3 0")},
        refusal_case{"FirstLimitOnly", with_counts("1 40000 40000 9001 0"),
                     "CAN'T HANDLE MORE THAN 9000 NODES PER FACET.",
                     HEADER + copied("1 40000 40000 9001 0")},
        refusal_case{"NodesBeforeFacets", with_counts("1 40000 40000 3 0"),
                     "CAN'T HANDLE MORE THAN 35000 NODES.",
                     HEADER + copied("1 40000 40000 3 0")},
        refusal_case{"NegativeCountsPass", with_counts("1 -2 -3 -4 0"), "",
                     HEADER + copied("1 -2 -3 -4 0") + copied("S") + copied("0 0 0")}),
    [](const auto& info) { return std::string(info.param.what); });

// A model at every limit: 35000 nodes, 35000 facets, one of them with 9000
// corners (not facet 1, which must stand on one line of 80 columns).
TEST(ModelfixTest, HoldsAModelAtEveryLimit) {
  // Node k gets X from 0 to 99, Y from 0 to 350 and Z from 0 to 6. Node 35000 alone has the Y
  // value 350, so the expected maximum proves that the last entry of the tables was filled and
  // used.
  std::string model = typed({"BIG", "4", "1 35000 35000 9000 0", "S"});
  for (int k = 1; k <= 35000; ++k)
    model += std::to_string(k % 100) + " " + std::to_string(k / 100) + " " +
             std::to_string(k % 7) + "\r\n";
  model += "3 1 1 2 3\r\n9000 1";
  for (int k = 1; k <= 9000; ++k) model += " " + std::to_string(k);
  model += "\r\n";
  // Facets 3 to 35000 all name node 35000, the highest number allowed, and bring the total to the
  // 35000 facets of the counts line.
  for (int j = 3; j <= 35000; ++j)
    model += "3 1 " + std::to_string(j) + " 35000 " + std::to_string(j - 1) + "\r\n";
  memory_platform sys;
  sys.files["BIG.FTX"] = model;
  run_result result = run(sys, {"BIG", ""});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  EXPECT_NE(result.standard_output.find("X-EXTENT =    0.000000E+00 TO       99.000000"),
            std::string::npos);
  EXPECT_NE(result.standard_output.find("Y-EXTENT =    0.000000E+00 TO      350.000000"),
            std::string::npos);
}

// --- The values of a run that end it ------------------------------------

struct failure_case {
  // A model that ends its run early, with what must be seen and kept afterwards. error_start is
  // compared with the beginning of the error output, so the text after it may vary.
  const char* what;
  std::string model;
  int exit_status;
  std::string standard_output;
  std::string error_start;
  std::string corrected;  // what the corrected file C.FTX holds afterwards
};

void PrintTo(const failure_case& c, std::ostream* os) { *os << c.what; }

class FailureTest : public ::testing::TestWithParam<failure_case> {};

// A run that stops early leaves the corrected file with everything written up to that point. The
// file is deleted just at the normal end, when no facet was reversed.
TEST_P(FailureTest, KeepsWhatWasWritten) {
  const failure_case& c = GetParam();
  memory_platform sys;
  sys.files["M.FTX"] = c.model;
  run_result result = run(sys, {"M", "C"});
  EXPECT_EQ(result.exit_status, c.exit_status);
  EXPECT_EQ(result.standard_output, c.standard_output);
  EXPECT_EQ(result.error_output.rfind(c.error_start, 0), 0u) << result.error_output;
  EXPECT_EQ(sys.files["C.FTX"], c.corrected);
  // count looks for the name without adding it to the files, which [] would do.
  EXPECT_EQ(sys.files.count("GARBAGE.FIL"), 0u);
  EXPECT_EQ(sys.open_handles(), 0);
}

// The start of the error for a read that runs out of data, be it at the end of the file or at the
// end of a line that has to hold all its values.
const std::string READ_M = "\r\nrun-time error F6501: READ(M.FTX)\r\n- ";
// A header of one surface and two nodes, as typed and as copied.
const std::string TWO_NODES = typed({"T", "3", "1 2 3 3 0", "S", "0 0 1", "1 0 1"});
// Node 1 is here as its copied line and node 2 as a record written again. The counts line promises
// three facets, so a case may add up to three before the end of the file matters.
const std::string TWO_NODES_COPIED = copied("T") + copied("3") + copied("1 2 3 3 0") +
                                    copied("S") + copied("0 0 1") +
                                    node("1.000000", ZERO, "1.000000");
// The cases put the faulty number in facet 2, after a good facet 1, to show that facet 1 is
// already written when the run stops.
const std::string NODE_MESSAGE = "FACET 2 NAMES NODE ";

// The counts, node 1 and facet 1 must each stand on one line of 80 columns. In Node1BeyondColumn80
// the third value is in column 81 and is cut off, so it counts as missing. Node numbers are
// checked in file order before a facet is written: -7 is reported and 35001 is never reached. With
// a node count of 0, node 1 is still read and may be named, but node 2 may not.
INSTANTIATE_TEST_SUITE_P(
    Models, FailureTest,
    ::testing::Values(
        failure_case{"CountsLineShortOfValues", typed({"T", "3", "1 4 4 3"}), 1, "", READ_M,
                     copied("T") + copied("3") + copied("1 4 4 3")},
        failure_case{"CountsLineSplit", typed({"T", "3", "1 4 4", "3 0", "S"}), 1, "", READ_M,
                     copied("T") + copied("3") + copied("1 4 4")},
        failure_case{"VersionLineOfATab", typed({"T", "\t", "3"}), 1, "", READ_M,
                     copied("T") + copied("\t")},
        failure_case{"Node1BeyondColumn80",
                     typed({"T", "3", "1 1 1 3 0", "S", std::string(76, ' ') + "0 0 1"}), 1, "",
                     READ_M,
                     copied("T") + copied("3") + copied("1 1 1 3 0") + copied("S") +
                         copied(std::string(76, ' ') + "0 0")},
        failure_case{"Facet1Split", TWO_NODES + typed({"3 1 1", "2 1"}), 1, "", READ_M,
                     TWO_NODES_COPIED},
        failure_case{"Facet1OfText", TWO_NODES + typed({"FACET"}), 1, "",
                     "\r\nrun-time error F6101: READ(M.FTX)\r\n- ", TWO_NODES_COPIED},
        failure_case{"EndInTheFacetBlock", TWO_NODES + typed({"3 1 1 2 1", "3 1"}), 1, "",
                     READ_M, TWO_NODES_COPIED + integers({3, 1, 1, 2, 1})},
        failure_case{"FacetBeyondTheStorage",
                     TWO_NODES + typed({"3 1 1 2 1", "9001 1 1 2"}), 1,
                     "CAN'T HANDLE MORE THAN 9000 NODES PER FACET.\r\n", "",
                     TWO_NODES_COPIED + integers({3, 1, 1, 2, 1})},
        failure_case{"Facet1BeyondTheStorage", TWO_NODES + typed({"9001 1 1 2"}), 1,
                     "CAN'T HANDLE MORE THAN 9000 NODES PER FACET.\r\n", "", TWO_NODES_COPIED},
        failure_case{"Node0", TWO_NODES + typed({"3 1 1 2 1", "3 1 1 0 2"}), 1,
                     NODE_MESSAGE + "0, WHICH THE MODEL DOES NOT HAVE.\r\n", "",
                     TWO_NODES_COPIED + integers({3, 1, 1, 2, 1})},
        failure_case{"NodeBeyondTheCount", TWO_NODES + typed({"3 1 1 2 1", "3 1 1 2 3"}), 1,
                     NODE_MESSAGE + "3, WHICH THE MODEL DOES NOT HAVE.\r\n", "",
                     TWO_NODES_COPIED + integers({3, 1, 1, 2, 1})},
        failure_case{"NegativeNode", TWO_NODES + typed({"3 1 1 2 1", "3 1 -7 35001 1"}), 1,
                     NODE_MESSAGE + "-7, WHICH THE MODEL DOES NOT HAVE.\r\n", "",
                     TWO_NODES_COPIED + integers({3, 1, 1, 2, 1})},
        failure_case{"Node2WithoutANodeCount",
                     typed({"T", "3", "1 0 1 3 0", "S", "0 0 1", "2 1 1 2"}), 1,
                     "FACET 1 NAMES NODE 2, WHICH THE MODEL DOES NOT HAVE.\r\n", "",
                     copied("T") + copied("3") + copied("1 0 1 3 0") + copied("S") +
                         copied("0 0 1")},
        failure_case{"TriangleBeyondTheRange",
                     typed({"T", "3", "1 3 1 3 0", "S", "0 0 0", "2E38 0 0", "0 2E38 0",
                            "3 1 1 2 3"}),
                     132, "", "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow",
                     copied("T") + copied("3") + copied("1 3 1 3 0") + copied("S") +
                         copied("0 0 0") + node("2.000000E+38", ZERO, ZERO) +
                         node(ZERO, "2.000000E+38", ZERO)},
        // The facet's arithmetic fails as a whole; run again step by step,
        // the record is written before its second triangle stops.
        failure_case{"SecondTriangleBeyondTheRange",
                     typed({"T", "3", "1 4 1 4 0", "S", "0 0 0", "1 0 0", "0 2E38 0",
                            "-2E38 0 0", "4 1 1 2 3 4"}),
                     132, "", "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow",
                     copied("T") + copied("3") + copied("1 4 1 4 0") + copied("S") +
                         copied("0 0 0") + node("1.000000", ZERO, ZERO) +
                         node(ZERO, "2.000000E+38", ZERO) +
                         node("-2.000000E+38", ZERO, ZERO) + integers({4, 1, 1, 2, 3, 4})}),
    [](const auto& info) { return std::string(info.param.what); });

// --- Long models, with and without second threads ----------------------

// A model of 700 facets over a grid of 800 nodes in the plane z = 1 and
// four nodes after them for the facets of the cases: quadrilaterals, every
// seventh facet a triangle, every third one listed clockwise (so that it
// faces the origin and is reversed).  Its node lines fill 80 columns, so
// that the facets are read ahead and the corrected file is written behind.
// `facets` may be changed, by facet number, before the text is made;
// `claimed` is the facet count of the counts line (0: as many as there
// are).
struct grid_model {
  // The nodes form 39 by 19 cells. The 700 facets use one cell each and end in the eighteenth row
  // of cells, so no corner lies outside the grid.
  static constexpr int COLUMNS = 40, ROWS = 20, FACETS = 700;
  std::vector<std::string> facets;
  int claimed = 0;

  // Numbers the nodes row by row from 1: column 0 of row 0 is node 1, column 1 of row 1 is node
  // 42, and the last one is node 800.
  static int node_at(int column, int row) { return row * COLUMNS + column + 1; }

  grid_model() {
    facets.push_back("");  // facet numbers from 1
    for (int k = 0; k < FACETS; ++k) {
      int column = k % (COLUMNS - 1), row = k / (COLUMNS - 1);
      std::vector<int> corners = {node_at(column, row), node_at(column + 1, row),
                                  node_at(column + 1, row + 1), node_at(column, row + 1)};
      // Facet number k + 1 loses its last corner when k leaves 3 on division by 7. This happens
      // before the order is turned, so a triangle keeps the same three corners either way.
      if (k % 7 == 3) corners.pop_back();
      // The first corner stays in place and the others are turned round: 1, 2, 42, 41 would become
      // 1, 41, 42, 2. The normal then points to -z and, with the grid at z = 1, toward the origin.
      if (k % 3 == 1) std::reverse(corners.begin() + 1, corners.end());
      std::string line = std::to_string(corners.size()) + " 1";
      for (int n : corners) line += " " + std::to_string(n);
      facets.push_back(line);
    }
  }

  std::string text() const {
    const int nodes = COLUMNS * ROWS + 4;
    // Entry 0 of the list is a placeholder and is not counted.
    int count = claimed ? claimed : int(facets.size()) - 1;
    std::string t = typed({"GRID", "3", "1 " + std::to_string(nodes) + " " +
                                             std::to_string(count) + " 5 0",
                           "S"});
    for (int row = 0; row < ROWS; ++row)
      for (int column = 0; column < COLUMNS; ++column) {
        // std::to_string writes six decimals, as in "0.250000 0.500000 1", so each line is far
        // shorter than 80 columns before it is padded.
        std::string line = std::to_string(column * 0.25) + " " + std::to_string(row * 0.5) + " 1";
        t += line + std::string(80 - line.size(), ' ') + "\r\n";
      }
    // Nodes 801 to 804: a quadrilateral whose second triangle is beyond
    // the range.
    t += typed({"0 0 0", "1 0 0", "0 2E38 0", "-2E38 0 0"});
    for (size_t k = 1; k < facets.size(); ++k) t += facets[k] + "\r\n";
    return t;
  }
};

struct grid_case {
  // One variation of the grid run. A null change leaves the model as built, and the functions must
  // be lambdas without captures to fit the plain pointer. With disk_space and read_failure_at both
  // at -1, the grid runs to its normal end.
  const char* what;
  void (*change)(grid_model&);
  std::vector<std::string> arguments = {"GRID", "OUT"};
  long disk_space = -1;
  long read_failure_at = -1;
};

struct grid_record {
  run_result result;
  std::map<std::string, std::string> files;
};

// Builds the model and the memory platform anew for every run, so two runs of one case differ just
// in the thread setting.
grid_record run_grid(const grid_case& c, bool second_threads) {
  grid_model model;
  if (c.change) c.change(model);
  memory_platform sys;
  sys.files["GRID.FTX"] = model.text();
  sys.disk_space = c.disk_space;
  sys.read_failure_at = c.read_failure_at;
  allow_second_threads(second_threads);
  grid_record record{run(sys, c.arguments), {}};
  // The setting outlives the run, so it is put back before other tests in the process start.
  allow_second_threads(true);
  record.files = sys.files;
  EXPECT_EQ(sys.open_handles(), 0) << c.what;
  return record;
}

// Whatever a run meets, reading the model ahead and writing the corrected
// file behind change nothing: the same console, error output, exit status
// and files.
TEST(ModelfixTest, LongModelsEndEveryRunAlikeWithAndWithoutSecondThreads) {
  // The text of the unchanged grid is needed for its length: facet lines have about 20 bytes, so a
  // failure 3000 bytes before the end falls well inside the facets.
  const std::string size_of_the_grid = grid_model().text();
  // The checks after the loop pick cases by position, so new cases belong at the end. Claiming 720
  // facets where 700 exist makes the reader run out of data. The facet on two lines is valid input
  // and must be joined.
  const grid_case cases[] = {
      {"the grid", nullptr},
      {"without a corrected file", nullptr, {"GRID", ""}},
      {"a node that the model does not have",
       [](grid_model& m) { m.facets[500] = "4 1 1 2 805 3"; }},
      {"too many corners for the storage", [](grid_model& m) { m.facets[450] = "9001 1 1 2"; }},
      {"a first triangle beyond the range",
       [](grid_model& m) { m.facets[400] = "3 1 801 803 804"; }},
      {"a second triangle beyond the range",
       [](grid_model& m) { m.facets[400] = "4 1 801 802 803 804"; }},
      {"facets of five and of two corners",
       [](grid_model& m) {
         m.facets[300] = "5 1 1 2 42 41 40";
         m.facets[301] = "2 1 5 6";
         m.facets[650] = "5 1 41 40 1 2 42";
       }},
      {"facet values on two lines", [](grid_model& m) { m.facets[333] = "4 1 1 2\r\n42 41"; }},
      {"a text among the facets", [](grid_model& m) { m.facets[620] = "4 1 1 TWO 42 41"; }},
      {"the model ending among its facets", [](grid_model& m) { m.claimed = 720; }},
      {"a disk that fills among the facets", nullptr, {"GRID", "OUT"}, 40000},
      {"a disk that fills with blocks written behind", nullptr, {"GRID", "OUT"}, 80000},
      {"a read that fails among the facets", nullptr, {"GRID", "OUT"}, -1,
       long(size_of_the_grid.size()) - 3000},
  };
  // The run without second threads gives the reference, and the other must match it in all four
  // results. The case name is added to a failure, since the loop does not show which case was
  // running.
  for (const grid_case& c : cases) {
    grid_record alone = run_grid(c, false);
    grid_record threads = run_grid(c, true);
    EXPECT_EQ(threads.result.exit_status, alone.result.exit_status) << c.what;
    EXPECT_EQ(threads.result.standard_output, alone.result.standard_output) << c.what;
    EXPECT_EQ(threads.result.error_output, alone.result.error_output) << c.what;
    EXPECT_EQ(threads.files, alone.files) << c.what;
  }

  // What the runs agree on, for some of them: the grid reverses every third
  // facet, and each stop comes with the facets before it written.
  grid_record grid = run_grid(cases[0], true);
  // Facets 2, 5, 8 and so on up to 698 are listed clockwise, which makes 233.
  EXPECT_EQ(grid.result.exit_status, 0);
  EXPECT_NE(grid.result.standard_output.find("REVERSED VERTICES ON         233 FACETS."),
            std::string::npos);
  grid_record node = run_grid(cases[2], true);
  const std::string& console = node.result.standard_output;
  const std::string refusal = "FACET 500 NAMES NODE 805, WHICH THE MODEL DOES NOT HAVE.\r\n";
  // Facet 497 is the last one reversed before the stop. Facet 500 would have been next, but its
  // replacement names node 805 and is refused before its orientation is looked at.
  EXPECT_EQ(console.rfind(reversing(2) + reversing(5), 0), 0u);
  EXPECT_NE(console.find(reversing(497) + refusal), std::string::npos);
  grid_record second = run_grid(cases[5], true);
  EXPECT_EQ(second.result.exit_status, 132);
  // Facet 400 begins at node 801, the origin, so its dot product is zero and it is written as
  // typed. Its record must be the last in the file, because the second triangle stops the run just
  // after that write.
  const std::string& out = second.files["OUT.FTX"];
  const std::string last = integers({4, 1, 801, 802, 803, 804});
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

// The program opens the corrected file before it looks for the title line, but the read fails
// before anything is written. Opening alone must therefore not empty the earlier file.
TEST(ModelfixTest, AnEmptyInputLeavesAnEarlierCorrectedFileAlone) {
  memory_platform sys;
  sys.files["M.FTX"] = "";
  sys.files["C.FTX"] = "earlier\r\n";
  run_result result = run(sys, {"M", "C"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.error_output.rfind(READ_M, 0), 0u);
  EXPECT_EQ(sys.files["C.FTX"], "earlier\r\n");
}

// A name that already has an extension is used as it stands, without .FTX, and the model must
// still be there after the run.
TEST(ModelfixTest, AModelFileNamedGarbageFilIsReadLikeAnyOther) {
  memory_platform sys;
  sys.files["GARBAGE.FIL"] = tetrahedron();
  run_result result = run(sys, {"GARBAGE.FIL", "FIXED"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output, reversing(4) + tetrahedron_report(1));
  EXPECT_EQ(sys.files["GARBAGE.FIL"], tetrahedron());
}

TEST(ModelfixTest, EveryRunStartsWithItsStorageAtZero) {
  // A null value leaves a coordinate as it was: zero, whatever an earlier
  // run in the same process read there.
  struct {
    const char* node_2;
    const char* maximum_x_and_z;
    const char* maximum_y;
  } runs[] = {{"5 5 5", "5.000000", "5.000000"}, {"1,,1", "1.000000", ZERO}};
  // The order of the two runs matters: the first leaves 5 in the Y of node 2, and the second types
  // nothing between its commas. Without clearing the tables at the start, the second run would
  // report a maximum Y of 5 and not 0.
  for (const auto& r : runs) {
    memory_platform sys;
    sys.files["M.FTX"] = typed({"T", "3", "1 2 1 3 0", "S", "0 0 0", r.node_2, "3 1 1 2 2"});
    run_result result = run(sys, {"M", ""});
    EXPECT_EQ(result.standard_output,
              report(NO_CORRECTED_FILE, ZERO, ZERO, r.maximum_x_and_z, ZERO, r.maximum_y,
                     ZERO, r.maximum_x_and_z));
  }
}

// --- Facets the geometry has no triangle for ----------------------------

TEST(ModelfixTest, FacetsOfFewerThanThreeCornersAreKeptAndAddNothing) {
  // Every facet faces the origin; the short ones follow a facet whose
  // corners they would otherwise borrow.
  memory_platform sys;
  // Facet 1 is reversed and adds 0.5, which also keeps the corrected file. The four short facets
  // have no normal, so they cause no message and stay in their order. A vertex count of -1 is
  // treated as no corners when the node numbers are taken, but is written back as -1.
  sys.files["M.FTX"] = typed({"T", "3", "1 3 5 3 0", "S", "0 0 1", "0 1 1", "1 0 1",
                              "3 1 1 2 3", "2 1 1 2", "1 1 3", "0 1", "-1 1"});
  run_result result = run(sys, {"M", "C"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output,
            reversing(1) + report(1, "5.000000E-01", ZERO, "1.000000", ZERO, "1.000000",
                                  "1.000000", "1.000000"));
  const std::string& out = sys.files["C.FTX"];
  std::string facets = integers({3, 1, 3, 2, 1}) + integers({2, 1, 1, 2}) +
                       integers({1, 1, 3}) + integers({0, 1}) + integers({-1, 1});
  ASSERT_GE(out.size(), facets.size());
  EXPECT_EQ(out.substr(out.size() - facets.size()), facets);
}

TEST(ModelfixTest, ThreeCornersOnOneLineGiveAZeroNormalAndKeepTheirArea) {
  memory_platform sys;
  // The three nodes lie on the X axis, so the exact area is zero and 1.035801E-04 is what rounding
  // leaves of it. The program must report that value, raise no arithmetic error over the missing
  // normal, and count the facet as not reversed.
  sys.files["M.FTX"] = typed({"T", "3", "1 3 1 3 0", "S", "0 0 0", "-0.3 0 0", "1 0 0",
                              "3 1 1 2 3"});
  run_result result = run(sys, {"M", "C"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  EXPECT_EQ(result.standard_output,
            report(0, "1.035801E-04", "-3.000000E-01", "1.000000", ZERO, ZERO, ZERO,
                   ZERO));
}

}  // namespace
}  // namespace ftx
