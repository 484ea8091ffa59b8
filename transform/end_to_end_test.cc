// transform run as its executable, after frustum and before modelfix.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "tests/sample_models.h"

namespace ftx {
namespace {

using testing::run_executable;
using testing::run_executable_on_terminal;
using testing::run_result;
using testing::scratch_directory;

// Lines come back as 82 bytes: "TITLE" gains 75 blanks before its CR LF. A line longer than 80
// columns would be cut by the resize, so this suits only lines that transform is expected to pad.
std::string padded(const std::string& line) {
  std::string text = line;
  text.resize(80, ' ');
  return text + "\r\n";
}

// The lines of a file without their CR LF.
std::vector<std::string> lines_in(const std::string& text) {
  std::vector<std::string> lines;
  // Each pass takes one line and steps over its two end bytes. An empty text gives no lines, and
  // two CR LF in a row give an empty string.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// FRUSTRUM.FTX of height 2, radii 1 and 1, 9 facets, in `dir`.
std::vector<std::string> make_frustrum(const scratch_directory& dir) {
  run_result r = run_executable("frustum", dir.path(), "2\n1 1\n9\n");
  EXPECT_EQ(r.exit_status, 0) << r.error_output;
  std::string text;
  // EXPECT rather than ASSERT, because a gtest ASSERT can only stand in a function that returns
  // void.
  EXPECT_TRUE(dir.read("FRUSTRUM.FTX", &text));
  std::vector<std::string> lines = lines_in(text);
  // Four header lines, 8 node records and 9 facet records make 21; rotated_frustrum relies on this
  // split.
  EXPECT_EQ(lines.size(), 21u);
  return lines;
}

// ROTATED.FTX as the worked example has it: the frustum turned 90 degrees
// about X.
std::string rotated_frustrum(const std::vector<std::string>& frustrum) {
  std::string text;
  for (int k = 0; k < 4; ++k) text += padded(frustrum[k]);
  for (const std::string& node : testing::ROTATED_FRUSTRUM_NODES) text += node + "\r\n";
  for (size_t k = 12; k < frustrum.size(); ++k) text += padded(frustrum[k]);
  return text;
}

TEST(TransformExecutableTest, WorkedExampleThroughAPipe) {
  scratch_directory dir;
  std::vector<std::string> frustrum = make_frustrum(dir);
  // Both names come as arguments, so the first answer goes to the dilation question. The 90 about
  // X is not 0, so no Y or Z angle is asked and none is supplied.
  run_result r =
      run_executable("transform", dir.path(), "1 1 1\n0 0 0\n90\n", {"FRUSTRUM", "ROTATED"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.standard_output,
            "X, Y, AND Z DILATION FACTORS?\r\nX, Y, AND Z SHIFT AMOUNTS?\r\n"
            "ROTATION ANGLE (DEGREES) ABOUT X-AXIS?\r\nStop - Program terminated.\r\n\r\n");
  EXPECT_EQ(r.error_output, "");
  std::string rotated;
  ASSERT_TRUE(dir.read("ROTATED.FTX", &rotated));
  EXPECT_EQ(rotated, rotated_frustrum(frustrum));
  EXPECT_FALSE(std::filesystem::exists(dir.file("GARBAGE.FIL")));
}

TEST(TransformExecutableTest, WorkedExampleOnATerminal) {
  scratch_directory dir;
  std::vector<std::string> frustrum = make_frustrum(dir);
  // Without arguments the two names are typed first, and their questions join the expected output.
  // Here the output ends after the stop message's line end, without the further blank line seen
  // through a pipe.
  run_result r = run_executable_on_terminal("transform", dir.path(),
                                            "FRUSTRUM\nROTATED\n1 1 1\n0 0 0\n90\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.standard_output,
            "FACETRIX INPUT FILE NAME?\r\nOUTPUT FILE NAME?\r\nX, Y, AND Z DILATION FACTORS?\r\n"
            "X, Y, AND Z SHIFT AMOUNTS?\r\nROTATION ANGLE (DEGREES) ABOUT X-AXIS?\r\n"
            "Stop - Program terminated.\r\n");
  std::string rotated;
  ASSERT_TRUE(dir.read("ROTATED.FTX", &rotated));
  EXPECT_EQ(rotated, rotated_frustrum(frustrum));
}

TEST(TransformExecutableTest, FailuresThroughAPipe) {
  scratch_directory dir;
  // Three zeros are needed because each angle of 0 leads to the next question. All answers are
  // read before the input file is opened, and the input before the output, so a missing input
  // leaves no OUT.FTX.
  run_result r =
      run_executable("transform", dir.path(), "1 1 1\n0 0 0\n0\n0\n0\n", {"NONE", "OUT"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(r.error_output.starts_with("\r\nrun-time error F6416: OPEN(NONE.FTX)\r\n- "))
      << r.error_output;
  EXPECT_FALSE(std::filesystem::exists(dir.file("OUT.FTX")));

  // The counts announce one surface and one node, but the node record holds two of its three
  // values when the file ends.
  dir.write("MODEL.FTX", "TITLE\r\n3\r\n1 1 1 3 0\r\nSURFACE\r\n1 2\r\n");
  r = run_executable("transform", dir.path(), "1 1 1\n0 0 0\n0\n0\n0\n", {"MODEL", "OUT"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(r.error_output.starts_with("\r\nrun-time error F6501: READ(MODEL.FTX)\r\n- "))
      << r.error_output;
  EXPECT_FALSE(std::filesystem::exists(dir.file("GARBAGE.FIL")));
  std::string out;
  ASSERT_TRUE(dir.read("OUT.FTX", &out));
  // The header is copied as it is read, while a node is written only after it has been read and
  // transformed. The stop therefore leaves exactly the four header lines.
  EXPECT_EQ(out, padded("TITLE") + padded("3") + padded("1 1 1 3 0") + padded("SURFACE"));
}

// A facet record longer than 80 columns passes through transform whole, so
// that modelfix reads the transformed model as it reads the original.
TEST(TransformExecutableTest, ModelfixReadsTheLongFacetBack) {
  if (!std::filesystem::exists(testing::program_path("modelfix")))
    GTEST_SKIP() << "modelfix is not built";
  scratch_directory dir;
  // The second facet record is 3 + 100 + 5 = 108 columns long. Cut to 80 it would keep only "3 1"
  // and lose its node numbers 1 2 4.
  const std::string model =
      "TETRAHEDRON\r\n3\r\n1 4 4 3 0\r\n1. 1. 1. 1 1.\r\n0. 0. 0.\r\n1. 0. 0.\r\n0. 1. 0.\r\n"
      "0. 0. 1.\r\n3 1 1 3 2\r\n3 1" +
      std::string(100, ' ') + "1 2 4\r\n3 1 1 4 3\r\n3 1 2 4 3\r\n";
  dir.write("MODEL.FTX", model);
  // This run on the untransformed model supplies the reference output, so the test needs no copy
  // of modelfix's wording.
  run_result original = run_executable("modelfix", dir.path(), "", {"MODEL", "FIXED"});
  ASSERT_EQ(original.exit_status, 0) << original.error_output;

  // Factors of 1, shifts of 0 and angles of 0 leave the node values as they were, so any
  // difference modelfix reports must come from how the file was rewritten.
  run_result r =
      run_executable("transform", dir.path(), "1 1 1\n0 0 0\n0\n0\n0\n", {"MODEL", "MOVED"});
  ASSERT_EQ(r.exit_status, 0) << r.error_output;
  run_result moved = run_executable("modelfix", dir.path(), "", {"MOVED", "FIXED"});
  EXPECT_EQ(moved.exit_status, 0);
  EXPECT_EQ(moved.standard_output, original.standard_output);
  EXPECT_EQ(moved.error_output, "");
}

}  // namespace
}  // namespace ftx
