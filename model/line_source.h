// Where free-form reads take their lines from: a file, the console, or one
// line already read into memory.  A line's data comes in pieces of bounded
// size, so that a line of any length is read in bounded memory.
#pragma once

#include <string_view>

namespace ftx {

class line_source {
 public:
  virtual ~line_source() = default;
  // Called once before a read takes its first line (the console ends an
  // open line here when it is shared).
  virtual void begin_read() = 0;
  // Gives the first piece of the data of the next line (without its line
  // end; valid until the next call), or false at the end of the input.
  virtual bool next_line(std::string_view* piece) = 0;
  // Whether the data of the current line may go on past the last piece
  // given; false once the piece given is known to end it.
  virtual bool line_goes_on() const { return false; }
  // Gives the next piece of the current line's data (only while
  // line_goes_on(); valid until the next call).  It is empty when the data
  // turns out to end with the piece before.
  virtual void next_piece(std::string_view* piece) { *piece = {}; }
  // Called once after a read that has all it needs: the rest of its last
  // line is passed over (and the shared console clears its open-line mark).
  virtual void end_read() = 0;
  // Ends the program with the I/O error stop of a READ of this source.
  [[noreturn]] virtual void read_error(int number) = 0;
};

}  // namespace ftx
