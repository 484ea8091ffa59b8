// One run of a built program as a user starts it: in a scratch directory,
// with the typed answers on standard input through a pipe and standard
// output and the error output kept in files there; measured by its wall
// time (monotonic clock, from the fork to the end of the wait) and its
// peak resident memory (as wait4 reports it for the child).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bench/generated_stream.h"

namespace ftx {

struct child_result {
  bool started = false;  // the program could be executed
  int exit_status = -1;  // the exit status, or 128 + the signal number
  double seconds = 0;
  long peak_kb = 0;
};

// Names of the files in `directory` that keep the program's standard
// output and error output.
inline constexpr const char* CHILD_OUTPUT_FILE = "bench.out";
inline constexpr const char* CHILD_ERROR_FILE = "bench.err";

// What a run is given beyond its arguments and typed answers.
struct child_setting {
  // Standard input made as it is read, in place of the answers: a writer
  // process feeds it through the pipe.
  const generated_stream* generated_input = nullptr;
  // A named pipe in the directory (its name) and the stream that a writer
  // process feeds into it while the program runs.
  std::string named_pipe;
  const generated_stream* named_pipe_stream = nullptr;
  // Seconds after which the program is ended by SIGALRM (exit status
  // 128 + SIGALRM); 0 for none.
  unsigned time_limit = 0;
};

// Runs `program` with `arguments` in `directory`, `answers` being all of
// its standard input.
child_result run_child(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& directory, std::string_view answers,
                       const child_setting& setting = {});

// Whether `program` exists and may be executed.
bool program_built(const std::string& program);

}  // namespace ftx
