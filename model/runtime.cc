#include "model/runtime.h"

#include <fpu_control.h>

#include <new>
#include <vector>

#include "model/arith.h"
#include "model/session.h"
#include "model/stop.h"
#include "model/stream.h"

namespace ftx {

namespace {
session the_session;
}  // namespace

session& current_session() { return the_session; }

namespace {

// A run whose memory ran out ends in the I/O error stop F6700, its files
// closed and its output kept; should the stop itself find no memory, the
// run still ends with the exit status of an I/O error stop.
int out_of_memory_end() {
  try {
    out_of_memory_stop();
  } catch (const program_end& end) {
    return end.exit_status;
  } catch (const std::bad_alloc&) {
  }
  return 1;
}

int run(platform& sys, std::span<const std::string_view> arguments, void (*body)(),
        bool whole_process) {
  // Extended precision, rounding to nearest, every exception masked: the
  // stores check the flags of the exceptions that end a program.
  fpu_control_t control = _FPU_DEFAULT;
  _FPU_SETCW(control);
  std::fesetround(FE_TONEAREST);
  fp_reset();

  the_session = session{};
  the_session.sys = &sys;
  the_session.whole_process = whole_process;
  the_session.arguments = arguments;
  the_session.input_is_terminal = sys.is_terminal(platform::STANDARD_INPUT);
  the_session.console_shared =
      the_session.input_is_terminal && sys.is_terminal(platform::STANDARD_OUTPUT);
  reset_file_table();
  reset_console();
  reset_last_use();

  int exit_status = 0;
  try {
    body();
    stop_program();
  } catch (const program_end& end) {
    exit_status = end.exit_status;
  } catch (const std::bad_alloc&) {
    exit_status = out_of_memory_end();
  }
  finish_io_threads();
  fp_reset();
  return exit_status;
}

}  // namespace

int run_program(platform& sys, std::span<const std::string_view> arguments,
                void (*body)()) {
  return run(sys, arguments, body, false);
}

namespace {
// Lies outside the session, so the setting persists from run to run.
bool second_threads = true;
}  // namespace

void allow_second_threads(bool allowed) { second_threads = allowed; }
bool second_threads_allowed() { return second_threads; }

std::optional<std::string_view> program_argument(int n) {
  // Zero must be caught by the first test: it would pass the second, and n - 1 would then index
  // far out of range.
  if (n < 1 || size_t(n) > the_session.arguments.size()) return std::nullopt;
  return the_session.arguments[size_t(n - 1)];
}

int program_main(int argc, char** argv, void (*body)()) {
  // Before anything is opened: a closed standard stream is held, so that
  // no model file takes its place.
  platform& sys = posix_platform();
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return run(sys, arguments, body, true);
}

}  // namespace ftx
