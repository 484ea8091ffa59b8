// The standard streams closed when a program starts (`<&-`, `>&-`, `2>&-`),
// end to end with the built programs: no file the program opens takes the
// place of a closed stream, so no model file receives console or error
// text, and a closed stream fails as one that refuses its use.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::lines_of;
using testing::run_conditions;
using testing::run_executable;
using testing::run_result;
using testing::scratch_directory;
using files = std::map<std::string, std::string>;

// A run of one program that uses all three streams where it can: it asks
// on the console, reads answers, and ends in a stop with its files open
// (an error stop, or the normal end after console reports).
struct stream_case {
  const char* label;
  const char* program;
  const char* frustum_answers;  // the model FRUSTRUM.FTX, or none
  int broken_line;              // a line of the model made unreadable (from 1), or 0
  std::vector<std::string> arguments;
  std::string answers;
  int exit_status;  // with every stream open
};

const stream_case CASES[] = {
    {"frustum", "frustum", nullptr, 0, {}, "2\n1 1\n9\n", 0},
    // A focal length of 0 divides by 0 once the header is written.
    {"dish_divides_by_zero", "dish", nullptr, 0, {}, "2 0\n100\n0\n", 131},
    // Every side and top facet reversed, each shown on the console.
    {"modelfix_reversing", "modelfix", "-2\n1 1\n9\n", 0, {"FRUSTRUM", "OUT"}, "", 0},
    // A letter where facet 5 has a node number.
    {"modelfix_unreadable_facet", "modelfix", "2\n1 1\n9\n", 17, {"FRUSTRUM", "OUT"}, "", 1},
    // A letter where node 5 has a coordinate.
    {"transform_unreadable_node", "transform", "2\n1 1\n9\n", 9, {"FRUSTRUM", "MOVED"},
     "1 1 1\n0 0 0\n0\n0\n0\n", 1},
};

// FRUSTRUM.FTX of `c` written into `dir`; the files of `dir` after it.
files with_model(const scratch_directory& dir, const stream_case& c) {
  files made;
  if (!c.frustum_answers) return made;
  run_result r = run_executable("frustum", dir.path(), c.frustum_answers);
  EXPECT_EQ(r.exit_status, 0) << r.error_output;
  std::string model;
  EXPECT_TRUE(dir.read("FRUSTRUM.FTX", &model));
  if (c.broken_line > 0) {
    std::vector<std::string> lines = lines_of(model);
    lines[size_t(c.broken_line - 1)] = " 4 X 7 6 5 4";
    model.clear();
    for (const std::string& line : lines) model += line + "\r\n";
    dir.write("FRUSTRUM.FTX", model);
  }
  made["FRUSTRUM.FTX"] = model;
  return made;
}

std::string streams_label(const std::vector<int>& streams) {
  static const char* const NAMES[] = {"input", "output", "error output"};
  std::string text;
  for (int fd : streams) text += std::string(text.empty() ? "" : " and ") + NAMES[fd];
  return text;
}

// Each stream closed, alone and together: the run ends exactly as one whose
// streams are open but refuse their use (a read or write of them fails),
// the model is unchanged, and every output holds no more than the start of
// what a run with every stream open writes there.
TEST(ClosedStreamsTest, NoFileTakesAClosedStreamsPlace) {
  const std::vector<std::vector<int>> closings = {{0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}, {0, 1, 2}};
  for (const stream_case& c : CASES) {
    scratch_directory open_dir;
    files model = with_model(open_dir, c);
    run_result open_run = run_executable(c.program, open_dir.path(), c.answers, c.arguments);
    EXPECT_EQ(open_run.exit_status, c.exit_status) << c.label << open_run.error_output;
    files written = open_dir.entries();
    for (const std::vector<int>& closed : closings) {
      SCOPED_TRACE(std::string(c.label) + " with its " + streams_label(closed) + " closed");
      scratch_directory closed_dir, refusing_dir;
      with_model(closed_dir, c);
      with_model(refusing_dir, c);
      run_conditions closing, refusing;
      closing.closed_streams = refusing.refusing_streams = closed;
      closing.time_limit = refusing.time_limit = 20;
      run_result r = run_executable(c.program, closed_dir.path(), c.answers, c.arguments, closing);
      run_result expected =
          run_executable(c.program, refusing_dir.path(), c.answers, c.arguments, refusing);
      EXPECT_EQ(r.exit_status, expected.exit_status);
      EXPECT_EQ(r.standard_output, expected.standard_output);
      EXPECT_EQ(r.error_output, expected.error_output);
      files left = closed_dir.entries();
      EXPECT_EQ(left, refusing_dir.entries());
      for (const auto& [name, content] : model) EXPECT_EQ(left[name], content) << name;
      for (const auto& [name, content] : left) {
        if (model.count(name)) continue;
        ASSERT_TRUE(written.count(name)) << name;
        EXPECT_EQ(content, written[name].substr(0, content.size())) << name;
      }
    }
  }
}

}  // namespace
}  // namespace ftx
