// The console: the stream CON, which reads standard input and shows
// records on standard output.  Standard input is read a typed line at a
// time from a terminal, and in blocks like a file when redirected.  A
// record shown waits for the next output to end its line (the open-line
// mark), so that an answer typed at a shared console follows its question
// on one line.
#pragma once

#include <string_view>

namespace ftx {

class stream;

// The console stream.
stream& console();

// Writes all of `data` to a standard stream, ignoring failures (the stops'
// own messages and the device ERR).
void write_quietly(int handle, std::string_view data);

// Writes all of `data` to standard output; a failure is an I/O error stop
// for a WRITE of CON.
void write_console_bytes(std::string_view data);

// Shows one record on standard output as a console record: CR LF first
// when the open-line mark is set, then the record without its first
// character; sets the mark.
void write_console_record(std::string_view record);

// Shows a record on the error output written as the device ERR, under the
// device's own open-line mark.
void write_error_device_record(std::string_view record);

// Forgets what the console has read (a new run).
void reset_console();

}  // namespace ftx
