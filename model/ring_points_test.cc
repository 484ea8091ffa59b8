#include "model/ring_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

// The records written, in order.
struct collected_records final : record_sink {
  void write_record(std::string_view record) override { records.emplace_back(record); }
  std::vector<std::string> records;
};

collected_records written;
volatile float zero_divisor = 0.0f;
// The point whose x is divided by zero_divisor, or 0 for none.
int32_t failing_point = 0;

// Points 1 to 40 of a ring of 40 (two runs): point j at (j / 3, -j / 7),
// point `failing_point` with its x divided by zero.
void write_ring() {
  for (int32_t first = 1; first <= 40; first += POINTS_PER_RUN) {
    write_ring_points(written, 2.0f, first, std::min(40, first + POINTS_PER_RUN - 1),
                      []<class S>(int32_t j, ring_point<S>& p) {
                        extended divisor = j == failing_point ? zero_divisor : 1.0f;
                        p.x = j / 3.0f / divisor;
                        p.y = -j / 7.0f;
                      });
  }
}

struct ring_outcome {
  testing::run_result run;
  std::vector<std::string> records;
};

ring_outcome ring_with(int32_t failing, bool deferred) {
  failing_point = failing;
  written.records.clear();
  allow_deferred_steps(deferred);
  testing::memory_platform sys;
  ring_outcome outcome{testing::run_in_memory(sys, write_ring), {}};
  allow_deferred_steps(true);
  outcome.records = written.records;
  return outcome;
}

// Whichever point stops, the run writes the records of the points before
// it and stops with the stop of the checked stores.
TEST(RingPointsTest, RunsWriteWhatTheCheckedStepsWrite) {
  for (int32_t failing : {0, 1, 5, 32, 33, 40}) {
    SCOPED_TRACE(failing);
    ring_outcome deferred = ring_with(failing, true);
    ring_outcome checked = ring_with(failing, false);
    EXPECT_EQ(deferred.run.exit_status, failing ? 131 : 0);
    EXPECT_EQ(deferred.run.exit_status, checked.run.exit_status);
    EXPECT_EQ(deferred.run.error_output, checked.run.error_output);
    EXPECT_EQ(deferred.records, checked.records);
    EXPECT_EQ(deferred.records.size(), size_t(failing ? failing - 1 : 40));
  }
  ring_outcome plain = ring_with(0, true);
  ASSERT_EQ(plain.records.size(), 40u);
  EXPECT_EQ(plain.records[2], "        1.000000   -4.285714E-01        2.000000");
}

}  // namespace
}  // namespace ftx
