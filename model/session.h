// The state of the run in progress, shared by the stream layer and the
// stops: the platform, the console test made at start-up, the open-line
// marks and the command-line arguments.  Only the layer itself uses it.
#pragma once

#include <span>
#include <string_view>

#include "model/platform.h"

namespace ftx {

struct session {
  platform* sys = nullptr;
  // The run is the whole process (a program's executable), not a run in
  // process under a test or a fuzzer.
  bool whole_process = false;
  std::span<const std::string_view> arguments;
  bool input_is_terminal = false;
  // Standard input and standard output are both terminals.
  bool console_shared = false;
  // The line last written to standard output has not been ended yet.
  bool open_line_mark = false;
  // The same for the error output written as the device ERR.
  bool error_line_mark = false;
};

// The run in progress (run_program sets it up).
session& current_session();

}  // namespace ftx
