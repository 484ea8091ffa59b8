// The frame of a run: start-up (the console test, clear floating-point
// flags, no file open), the program's body, and the end that one of the
// stops gives it.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "model/platform.h"

namespace ftx {

// Runs `body` as a whole program on `sys` with the command-line arguments
// `arguments` (without the program name) and returns its exit status.  A
// body that returns ends like stop_program().  Runs may follow each other
// in one process; they may not nest.
int run_program(platform& sys, std::span<const std::string_view> arguments,
                void (*body)());

// Whether a run may give work to second threads (long files written
// behind and read ahead).  Nothing that a run shows or writes depends on
// it; it is on unless a test compares a run without.
void allow_second_threads(bool allowed);
bool second_threads_allowed();

// The n-th command-line argument (from 1), or nothing when it is absent.
std::optional<std::string_view> program_argument(int n);

// The entry of a program's executable: runs `body` on the real operating
// system with argv[1..]; the process ends in the stop that ends the run.
int program_main(int argc, char** argv, void (*body)());

}  // namespace ftx
