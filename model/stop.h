// The four ways a run ends.  Each stop writes its message, runs the
// end-of-program closing (every open file written out, closed and kept;
// an open console line ended) and then ends the run: a program's
// executable exits there with the exit status; a run in process (under a
// test or a fuzzer) throws `program_end`, which run_program turns into
// the exit status.  None returns.
#pragma once

#include <string_view>

namespace ftx {

// Thrown by every stop once its closing is done.
struct program_end {
  int exit_status;
};

enum class io_operation { open, read, write, close };
enum class fp_error { invalid, divide_by_zero, overflow };

// "Stop - Program terminated." on standard output; exit status 0.
[[noreturn]] void stop_program();
// A stop with a message of the program's own, e.g. "WRONG FACETRIX
// VERSION."; exit status 0 unless the caller gives another.
[[noreturn]] void stop_program(std::string_view message, int exit_status = 0);

// What the system reported as the cause of an I/O failure, where it words
// the explanation line more closely than the error number alone.
enum class io_cause {
  unstated,
  broken_pipe,    // written to a pipe whose readers have all closed it
  not_open,       // the stream is not open for the operation
  dangling_link,  // the name is a symbolic link to a missing file
};

// "run-time error F<number>: <OP>(<name>)" and its explanation line for the
// number and the cause on the error output; exit status 1.
[[noreturn]] void io_error_stop(int number, io_operation operation, std::string_view name,
                                io_cause cause = io_cause::unstated);

// The I/O error stop of a write that failed with `error` (a negated errno
// value): F6422 for a full disk or file, F6421 for any other failure.
[[noreturn]] void write_error_stop(long error, io_operation operation, std::string_view name);

// M6201 (square root of a negative number, DOMAIN) or M6205 (sine or
// cosine of a huge argument, TLOSS) for the function "sqrt", "sin" or
// "cos"; exit status 1.
[[noreturn]] void math_error_stop(int number, std::string_view function);

// M6101 invalid (129), M6103 divide by 0 (131), M6104 overflow (132).
[[noreturn]] void floating_point_error_stop(fp_error kind);

// The explanation line of an I/O error number (free-form read numbers
// included) for the cause reported with it; never empty.
std::string_view io_error_explanation(int number, io_cause cause = io_cause::unstated);

}  // namespace ftx
