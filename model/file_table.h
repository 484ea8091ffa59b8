// The table of open files: the streams a program opens by name, at most
// 32 at a time.  An opening takes a device (device_names.h) or a file on
// disk, and refuses a file already open, by its name or by the file the
// name leads to.  The closings write out what is pending, or drop it and
// delete the file.
#pragma once

#include <string_view>

namespace ftx {

class stream;

// Opens an existing file for reading (and writing when allowed).
stream& open_must_exist(std::string_view name);
// Opens a file for writing: an existing one is cut at its first write, a
// missing one is created.
stream& open_create_or_overwrite(std::string_view name);

// Writes out pending output and closes; the file remains.
void close_file(stream& s);
// Closes without writing out pending output, then deletes the file.
void close_file_deleting(stream& s);

// End-of-program closing, step 1: every open file written out, closed and
// kept, in the order of opening.  A failure to write out is an I/O error
// stop for CLOSE, whose own closing goes on with the remaining files.
void close_all_files();

// Forgets every open file without touching the platform (a new run).
void reset_file_table();

}  // namespace ftx
