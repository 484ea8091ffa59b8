#include "model/single_line_source.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "model/free_form_read.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

// single_line_source, in a run: its errors are I/O error stops of a READ of
// the file the line came from.
int32_t line_values[3];

void read_three_from_line() {
  single_line_source line("4 2,1", "GARBAGE.FIL");
  free_form_read(line, line_values[0], line_values[1], line_values[2]);
}

void read_four_from_line() {
  single_line_source line("4 2,1", "GARBAGE.FIL");
  int32_t fourth = 0;
  free_form_read(line, line_values[0], line_values[1], line_values[2], fourth);
}

TEST(SingleLineSourceTest, ReadsItsLineAsAWholeInput) {
  testing::memory_platform sys;
  testing::run_result result = testing::run_in_memory(sys, read_three_from_line);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(line_values[0], 4);
  EXPECT_EQ(line_values[1], 2);
  EXPECT_EQ(line_values[2], 1);

  testing::memory_platform short_sys;
  result = testing::run_in_memory(short_sys, read_four_from_line);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.error_output.find("run-time error F6501: READ(GARBAGE.FIL)"),
            std::string::npos)
      << result.error_output;
}

}  // namespace
}  // namespace ftx
