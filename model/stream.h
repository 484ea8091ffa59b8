// Streams: the console (standard input and standard output, named CON) and
// the files a program opens by name.  Output to a file collects in a
// 1024-byte block buffer; input is fetched in blocks (1024 bytes from a
// file, 132 from standard input when it is not a terminal, one typed line
// when it is).  A line is read as a stream of bounded pieces, and a run of
// Ctrl-Z and NUL bytes as long as a block ends the input where it begins,
// so that reading holds bounded memory whatever the input.  No operation returns a failure: every failure ends the
// program with the I/O error stop.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/line_source.h"
#include "model/record_sink.h"

namespace ftx {

inline constexpr int FILE_BLOCK_SIZE = 1024;
inline constexpr int CONSOLE_BLOCK_SIZE = 132;
inline constexpr int MAX_TYPED_LINE_LENGTH = 130;
inline constexpr int MAX_NAME_LENGTH = 81;
inline constexpr int MODEL_LINE_WIDTH = 80;
inline constexpr int FILE_NAME_WIDTH = 44;

class stream;

// The console: free-form reads take standard input, records go to
// standard output as console records.
stream& console();

// A stream is a line source for free-form reads and a record sink for
// free-form writes.
line_source& as_source(stream& s);
record_sink& as_sink(stream& s);

// Opens an existing file for reading (and writing when allowed).
stream& open_must_exist(std::string_view name);
// Opens a file for writing: an existing one is cut at its first write, a
// missing one is created.
stream& open_create_or_overwrite(std::string_view name);

// Reads the next line as exactly text.size() characters: cut, or filled
// with blanks.  At the end of the input: F6501.
void read_text_line(stream& s, std::span<char> text);
// The same, but gives false at the end of the input instead of a stop.
bool read_text_line_or_end(stream& s, std::span<char> text);

// Reads the next line in pieces, giving each to take(piece, last), `last`
// for the piece that ends the line's data; false at the end of the input.
template <typename Take>
bool read_line_in_pieces(stream& s, Take&& take) {
  line_source& source = as_source(s);
  source.begin_read();
  std::string_view piece;
  if (!source.next_line(&piece)) return false;
  for (;;) {
    bool last = !source.line_goes_on();
    take(piece, last);
    if (last) break;
    source.next_piece(&piece);
  }
  source.end_read();
  return true;
}

// Writes `text` with all its characters and a line end.
void write_text_line(stream& s, std::string_view text);
// Writes a text line given in pieces: the first, any further ones, then
// its line end; the same bytes as write_text_line of the whole text.
void begin_text_line(stream& s, std::string_view first);
void continue_text_line(stream& s, std::string_view piece);
void end_text_line(stream& s);
// Writes a free-form output record (as stream's record_sink).
void write_record(stream& s, std::string_view record);

// Writes out pending output and closes; the file remains.
void close_file(stream& s);
// Closes without writing out pending output, then deletes the file.
void close_file_deleting(stream& s);

// The name as opened (shown in error stops).
std::string_view stream_name(const stream& s);

// True for a file on disk that is an ordinary file: reading it touches
// nothing that the program shows or writes (a device or a pipe under a
// file name is no ordinary file).
bool is_ordinary_file(const stream& s);


}  // namespace ftx
