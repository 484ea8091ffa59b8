// Streams: the console (standard input and standard output, named CON),
// the devices and the files a program opens by name.  Output to a file
// collects in a 1024-byte block buffer; input is fetched in blocks (1024
// bytes from a file, 132 from standard input when it is not a terminal,
// one typed line when it is).  A line is read as a stream of bounded
// pieces, and a run of Ctrl-Z and NUL bytes as long as a block ends the
// input where it begins, so that reading holds bounded memory whatever
// the input.  No operation returns a failure: every failure ends the
// program with the I/O error stop.
//
// A stream is opened and closed through the table of open files
// (file_table.h); the console is a stream of its own (console.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/console.h"
#include "model/file_table.h"
#include "model/line_source.h"
#include "model/platform.h"
#include "model/record_sink.h"
#include "model/stop.h"

namespace ftx {

inline constexpr int FILE_BLOCK_SIZE = 1024;
inline constexpr int CONSOLE_BLOCK_SIZE = 132;
inline constexpr int MAX_TYPED_LINE_LENGTH = 130;
inline constexpr int MODEL_LINE_WIDTH = 80;
// The longest piece of a line's data given at once.  A longer line is
// given in pieces, so that a line of any length is read in bounded memory.
inline constexpr int LINE_PIECE_SIZE = 4096;

// What a stream reads and writes: the console, the error output (the
// device ERR), nothing (the device NUL), or a file on disk.
enum class stream_kind { console, error_output, null, disk };

// One stream: a line source for free-form reads and a record sink for
// free-form writes.  The table of open files sets it up; the functions
// below read and write it.
class stream final : public line_source, public record_sink {
 public:
  stream_kind kind = stream_kind::disk;
  bool in_use = false;
  std::string name;
  // Disk files.
  int handle = -1;
  file_access access = file_access::read_write;
  file_identity identity;
  bool has_identity = false;
  // An ordinary file on disk: its full blocks may be written behind, and
  // it is read while blocks of another file are on their way.
  bool ordinary = false;
  bool writing = false;
  // A read found the end of the file: reading or writing on is F6405.
  bool end_of_file_read = false;
  // The block buffer: while writing, `length` bytes pending from file
  // offset `block_start`; while reading, `length` bytes fetched from
  // `block_start`, of which `cursor` have been used.
  char buffer[FILE_BLOCK_SIZE];
  int64_t block_start = 0;
  int length = 0;
  int cursor = 0;
  bool input_ended = false;
  // The data of a line that spans blocks, collected here piece by piece.
  // A run of Ctrl-Z and NUL bytes at the end of a piece is held back
  // (`held` bytes from `held_from`) until what follows it shows whether
  // it belongs to the line.
  char piece[LINE_PIECE_SIZE];
  int held_from = 0;
  int held = 0;
  // Whether the data of the current line may go on past the piece given,
  // and the last byte of its data given so far (-1 for none).
  bool line_open = false;
  int last_data_byte = -1;

  // line_source
  void begin_read() override;
  bool next_line(std::string_view* line) override;
  bool line_goes_on() const override { return line_open; }
  void next_piece(std::string_view* piece) override;
  void end_read() override;
  [[noreturn]] void read_error(int number) override;
  // record_sink
  void write_record(std::string_view record) override;

  // Adds bytes to the block buffer, writing out each block it fills.
  void put(std::string_view bytes);
  // Writes out the pending bytes here; a failure is the stop for
  // `operation`.
  void flush(io_operation operation);
  // Forgets the line being read.
  void forget_line();

 private:
  // Passes over the rest of the current line, its line end included.
  void pass_rest_of_line();
  void write_out_full_block();
  void start_writing();
  int block_size() const;
  bool fill();
  bool next_console_line(std::string_view* line);
  bool next_block_line(std::string_view* line);
  bool collect_piece(std::string_view* out);
  bool give_last_piece(int size, std::string_view* out);
  void line_data_ends(std::string_view last);
  void pass_to_line_feed();
  void end_input_at_run();
};

// The stream as a line source for free-form reads and as a record sink
// for free-form writes (the console itself for CON opened by name).
line_source& as_source(stream& s);
record_sink& as_sink(stream& s);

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

// Writes one record: on a file its characters and CR LF, on the console
// a console record (as stream's record_sink).
void write_record(stream& s, std::string_view record);
// Writes a record given in pieces: the first, any further ones, then its
// end; the same bytes as write_record of the whole record.
void begin_record(stream& s, std::string_view first);
void continue_record(stream& s, std::string_view piece);
void end_record(stream& s);

// The name as opened (shown in error stops).
std::string_view stream_name(const stream& s);

// True for a file on disk that is an ordinary file: reading it touches
// nothing that the program shows or writes (a device or a pipe under a
// file name is no ordinary file).
bool is_ordinary_file(const stream& s);

// Waits until every block handed to the writing thread has reached the
// platform.  A block that could not be written ends the program here,
// with the stop its write would have given.
void wait_for_blocks_written_behind();

// The platform, once every block written behind has reached it.  Every
// use of the platform goes through it, except the writing of blocks
// behind and the reading of ordinary files.
platform& platform_after_blocks_written();

// Ends the reading ahead of `s`, before anything else uses the position
// of its file.
void stop_reading_ahead(const stream& s);

// Ends the writing behind and the reading ahead of the run (after its
// closing).
void finish_io_threads();

// The I/O error stop F6700 (out of memory) for memory that ran out outside
// the stream layer: it names the stream last read or written, and how.
[[noreturn]] void out_of_memory_stop();

// Forgets the stream last read or written (a new run).
void reset_last_use();

}  // namespace ftx
