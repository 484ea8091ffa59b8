#include "model/dialogue.h"

#include <gtest/gtest.h>

#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

real first_real, second_real;
int32_t first_integer;

// Each question is written before its answer is read, and each answer is
// one free-form read: its values may go on over lines, and the rest of its
// last line is passed over.
TEST(DialogueTest, EachQuestionTakesOneReadOfTheConsole) {
  struct dialogue_case {
    const char* typed;
    float first;
    int32_t integer;
    float second;
  };
  const dialogue_case cases[] = {
      {"1.5 7\n2\n", 1.5f, 7, 2.0f},
      {"1.5 7 99\n2\n", 1.5f, 7, 2.0f},
      {"1.5\n7\n2 3\n", 1.5f, 7, 2.0f},
  };
  for (const dialogue_case& c : cases) {
    testing::memory_platform sys;
    sys.standard_input = c.typed;
    testing::run_result r = testing::run_in_memory(sys, [] {
      ask("FIRST?", first_real, first_integer);
      ask("SECOND?", second_real);
    });
    EXPECT_EQ(r.exit_status, 0) << c.typed;
    EXPECT_EQ(r.standard_output.rfind("FIRST?\r\nSECOND?\r\n", 0), 0u) << r.standard_output;
    EXPECT_EQ(first_real.value(), c.first) << c.typed;
    EXPECT_EQ(first_integer, c.integer) << c.typed;
    EXPECT_EQ(second_real.value(), c.second) << c.typed;
  }
}

}  // namespace
}  // namespace ftx
