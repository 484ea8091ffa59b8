// The programs one after the other on the files they leave each other, as
// a user runs them: a frustum made, checked, rotated and checked again,
// and the largest dish that `modelfix` can take, and the next one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "tests/sample_models.h"

namespace ftx {
namespace {

using testing::copied_line;
using testing::file_of;
using testing::integer_record;
using testing::lines_of;
using testing::run_executable;
using testing::run_result;
using testing::scratch_directory;
using files = std::map<std::string, std::string>;

const char* const NORMAL_END = "Stop - Program terminated.\r\n\r\n";

// FRUSTRUM.FTX for the height 2, the radii 1 and 1 and 9 facets.
const std::vector<std::string>& FRUSTUM_LINES = testing::FRUSTRUM_LINES;

// Its nodes turned by 90 degrees about X: +Y goes to +Z and +Z to -Y, and
// the stored angle, a little more than a right angle, leaves no exact zero.
const std::vector<std::string>& ROTATED_NODES = testing::ROTATED_FRUSTRUM_NODES;

// The report of `modelfix` after its reversal messages; a record of a
// single blank shows as a line of one blank.
std::string report(int reversed, const char* area, const char* x, const char* y, const char* z) {
  std::ostringstream count;
  count.width(11);
  count << reversed;
  return " \r\nREVERSED VERTICES ON " + count.str() +
         " FACETS.\r\n \r\nFACETIZED SURFACE AREA = " + area + "\r\n \r\nX-EXTENT = " + x +
         "\r\nY-EXTENT = " + y + "\r\nZ-EXTENT = " + z + "\r\n" + NORMAL_END;
}

// A run that ended with `exit_status`, nothing on the error output and
// `console` on standard output.
void expect_end(const run_result& r, int exit_status, const std::string& console) {
  EXPECT_EQ(r.exit_status, exit_status);
  EXPECT_EQ(r.error_output, "");
  EXPECT_EQ(r.standard_output, console);
}

TEST(RoadTest, FrustumCheckedRotatedAndCheckedAgain) {
  scratch_directory dir;
  const std::string frustum = file_of(FRUSTUM_LINES);

  run_result r = run_executable("frustum", dir.path(), "2\n1 1\n9\n");
  expect_end(
      r, 0,
      "FRUSTRUM HEIGHT?\r\nBASE AND TOP RADII?\r\nNUMBER OF FACETS?\r\n" + std::string(NORMAL_END));
  EXPECT_EQ(frustum.size(), 827u);
  EXPECT_EQ(dir.entries(), (files{{"FRUSTRUM.FTX", frustum}}));

  // Every facet faces away from the origin or holds it in its plane:
  // nothing is reversed, and the corrected file goes again.
  r = run_executable("modelfix", dir.path(), "", {"FRUSTRUM", "OUT"});
  expect_end(r, 0,
             report(0, "      12.990380", "      -1.000000 TO    5.000001E-01",
                    "  -8.660254E-01 TO    8.660254E-01", "   0.000000E+00 TO        2.000000"));
  EXPECT_EQ(dir.entries(), (files{{"FRUSTRUM.FTX", frustum}}));

  r = run_executable("transform", dir.path(), "1 1 1\n0 0 0\n90\n", {"FRUSTRUM", "ROTATED"});
  expect_end(r, 0,
             "X, Y, AND Z DILATION FACTORS?\r\nX, Y, AND Z SHIFT AMOUNTS?\r\n"
             "ROTATION ANGLE (DEGREES) ABOUT X-AXIS?\r\n" +
                 std::string(NORMAL_END));
  std::string rotated;
  for (size_t i = 0; i < 4; ++i) rotated += copied_line(FRUSTUM_LINES[i]);
  rotated += file_of(ROTATED_NODES);
  for (size_t i = 12; i < FRUSTUM_LINES.size(); ++i) rotated += copied_line(FRUSTUM_LINES[i]);
  EXPECT_EQ(dir.entries(), (files{{"FRUSTRUM.FTX", frustum}, {"ROTATED.FTX", rotated}}));

  // The rotated base lies in a plane that holds the origin only within the
  // rounding of the rotation: the first two base triangles come out
  // facing it and are reversed.  Area and extents are read from the
  // rotated model's text.
  r = run_executable("modelfix", dir.path(), "", {"ROTATED", "OUT2"});
  expect_end(
      r, 0,
      "REVERSING VERTICES FOR FACET 1.\r\nREVERSING VERTICES FOR FACET           2.\r\n" +
          report(2, "      12.990380", "      -1.000000 TO    5.000001E-01",
                 "      -2.000000 TO    3.785517E-08", "  -8.660254E-01 TO    8.660254E-01"));
  std::string corrected;
  for (size_t i = 0; i < 4; ++i) corrected += copied_line(FRUSTUM_LINES[i]);
  corrected += copied_line(ROTATED_NODES[0]);
  for (size_t i = 1; i < ROTATED_NODES.size(); ++i) corrected += ROTATED_NODES[i] + "\r\n";
  corrected += integer_record({3, 1, 1, 2, 3}) + integer_record({3, 1, 1, 3, 4}) +
               integer_record({3, 1, 2, 4, 1}) + integer_record({4, 1, 6, 5, 2, 3}) +
               integer_record({4, 1, 7, 6, 3, 4}) + integer_record({4, 1, 5, 7, 4, 2}) +
               integer_record({3, 1, 8, 5, 6}) + integer_record({3, 1, 8, 6, 7}) +
               integer_record({3, 1, 8, 7, 5});
  EXPECT_EQ(dir.entries(),
            (files{{"FRUSTRUM.FTX", frustum}, {"ROTATED.FTX", rotated}, {"OUT2.FTX", corrected}}));
}

// A model written over files that are there already: a longer one is cut
// to the new model, an empty one (a second name keeps it) is written in
// full.
TEST(RoadTest, ModelWrittenOverLongerAndEmptyFiles) {
  scratch_directory dir;
  const std::string frustum = file_of(FRUSTUM_LINES);
  dir.write("FRUSTRUM.FTX", frustum);
  dir.write("ROTATED.FTX", frustum + frustum);
  dir.write("EMPTY.FTX", "");
  ASSERT_EQ(link(dir.file("EMPTY.FTX").c_str(), dir.file("TURNED.FTX").c_str()), 0);

  const std::string answers = "1 1 1\n0 0 0\n90\n";
  run_result r = run_executable("transform", dir.path(), answers, {"FRUSTRUM", "ROTATED"});
  EXPECT_EQ(r.exit_status, 0);
  r = run_executable("transform", dir.path(), answers, {"FRUSTRUM", "TURNED"});
  EXPECT_EQ(r.exit_status, 0);
  r = run_executable("transform", dir.path(), answers, {"FRUSTRUM", "FRESH"});
  EXPECT_EQ(r.exit_status, 0);

  std::string fresh, rotated, turned, empty;
  ASSERT_TRUE(dir.read("FRESH.FTX", &fresh));
  ASSERT_TRUE(dir.read("ROTATED.FTX", &rotated));
  ASSERT_TRUE(dir.read("TURNED.FTX", &turned));
  ASSERT_TRUE(dir.read("EMPTY.FTX", &empty));
  EXPECT_LT(fresh.size(), 2 * frustum.size());
  EXPECT_EQ(rotated, fresh);
  EXPECT_EQ(turned, fresh);
  EXPECT_EQ(empty, fresh);
}

// 187 rings and the horn give 187 * 187 + 9 = 34978 nodes and
// 187 * 187 + 5 = 34974 facets, within 35000 each; 188 rings give 35353
// nodes and 35349 facets, and the node limit is the first one tested.
TEST(RoadTest, LargestDishThatModelfixTakes) {
  const char* const questions =
      "DIAMETER AND FOCAL LENGTH OF PARABOLA?\r\nNUMBER OF FACETS IN PARABOLA?\r\n"
      "INPUT AN INTEGER 1 IF YOU WANT A PYRAMIDAL HORN AT THE FOCAL POINT.\r\n"
      "INPUT ANOTHER INTEGER 1 IF YOU WANT THE BACK OF THE HORN COVERED.\r\n";
  scratch_directory dir;
  run_result r = run_executable("dish", dir.path(), "10 4\n34969\n1\n1\n");
  expect_end(r, 0, questions + std::string(NORMAL_END));
  std::string dish;
  ASSERT_TRUE(dir.read("PARABOLA.FTX", &dish));
  std::vector<std::string> lines = lines_of(dish);
  ASSERT_EQ(lines.size(), 5 + 2 * 187 * 187 + 13 + 1u);
  EXPECT_EQ(lines[2], integer_record({2, 34978, 34974}).substr(0, 36) + " 4 2");

  // Every facet faces away from the origin (the fan triangles hold it):
  // nothing is reversed.
  r = run_executable("modelfix", dir.path(), "", {"PARABOLA", "OUT"});
  expect_end(r, 0,
             report(0, "      89.967490", "      -4.999294 TO        5.000000",
                    "      -4.999824 TO        4.999824", "   0.000000E+00 TO        5.500000"));
  EXPECT_EQ(dir.entries(), (files{{"PARABOLA.FTX", dish}}));

  r = run_executable("dish", dir.path(), "10 4\n35344\n1\n1\n");
  expect_end(r, 0, questions + std::string(NORMAL_END));
  ASSERT_TRUE(dir.read("PARABOLA.FTX", &dish));
  lines = lines_of(dish);
  EXPECT_EQ(lines[2], integer_record({2, 35353, 35349}).substr(0, 36) + " 4 2");
  // A refusal is a failure: the model was not processed.
  r = run_executable("modelfix", dir.path(), "", {"PARABOLA", "OUT"});
  expect_end(r, 1, "CAN'T HANDLE MORE THAN 35000 NODES.\r\n");
  // The corrected file is left as the refusal found it, with the lines
  // copied up to the counts line.
  EXPECT_EQ(
      dir.entries(),
      (files{{"PARABOLA.FTX", dish},
             {"OUT.FTX", copied_line(lines[0]) + copied_line(lines[1]) + copied_line(lines[2])}}));
}

}  // namespace
}  // namespace ftx
