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

// The platform, once every block written behind has reached it.  A block
// that could not be written ends the program here, with the stop its write
// would have given.  Every use of the platform goes through it, except the
// writing of blocks behind and the reading of ordinary files.
platform& settled_platform();

// Ends the writing behind and the reading ahead of the run (after its
// closing).
void finish_io_threads();

// Writes all of `data` to a standard stream, ignoring failures (the stops'
// own messages).
void write_quietly(int handle, std::string_view data);

// Writes all of `data` to standard output; a failure is an I/O error stop
// for a WRITE of CON.
void write_console_bytes(std::string_view data);

// Shows one record on standard output as a console record: CR LF first
// when the open-line mark is set, then the record without its first
// character; sets the mark.
void write_console_record(std::string_view record);

// End-of-program closing, step 1: every open file written out, closed and
// kept, in the order of opening.  A failure to write out is an I/O error
// stop for CLOSE, whose own closing goes on with the remaining files.
void close_all_files();

// The I/O error stop F6700 (out of memory) for memory that ran out outside
// the stream layer: it names the stream last read or written, and how.
[[noreturn]] void out_of_memory_stop();

// Forgets every open file without touching the platform (a new run).
void reset_file_table();

}  // namespace ftx
