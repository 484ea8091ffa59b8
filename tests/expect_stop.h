// Checks of how a run ended, shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/program_run.h"

namespace ftx::testing {

// Expects the I/O error stop `message` (such as "F6501: READ(MODEL.FTX)")
// as the first line of the error output, and exit status 1.
inline void expect_io_stop(const run_result& r, const std::string& message) {
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.error_output.substr(0, 2 + 15 + message.size() + 2),
            "\r\nrun-time error " + message + "\r\n")
      << r.error_output;
}

}  // namespace ftx::testing
