// A measured figure: a built program run a few times as a user runs it,
// each run checked for how it ends, with the best wall time and the
// highest peak memory of the runs, and the floor of its file traffic
// measured beside them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bench/child_run.h"

namespace ftx {

// How a run must end: its exit status, and a text that its standard
// output or error output holds.
struct expected_end {
  int exit_status = 0;
  std::string message = "Stop - Program terminated.";
  // The time limit of the run's setting ends it as well as the message.
  bool time_limit_ends_it = false;
};

// What the runs of one program on one input gave.
struct measurement {
  bool built = false;
  std::string failure;  // why a run did not end as expected; empty if all did
  double seconds = 0;   // the best of the runs
  long peak_kb = 0;     // the highest of the runs
  double floor = -1;    // the best of the floors measured beside the runs
};

// The whole content of the file `path` ("" when it cannot be read).
std::string file_text(const std::string& path);

// Runs `program` `repeats` times in `directory`.  Before each run,
// outside the time, `prepare` runs and the disk is synced, so that no
// writing of an earlier run is left to this one; after each run that ends
// as `end` says the disk is synced again and `floor` (if given) is
// measured, so that the program and its floor meet the same state of the
// machine.  The first run that ends otherwise ends the measurement.
measurement measure(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& directory, const std::string& answers, int repeats,
                    const std::function<void()>& prepare,
                    const std::function<double()>& floor = nullptr,
                    const child_setting& setting = {}, const expected_end& end = {});

}  // namespace ftx
