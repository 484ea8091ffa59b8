// Where free-form reads take their lines from: a file, the console, or one
// line already read into memory.
#pragma once

#include <string_view>

namespace ftx {

class line_source {
 public:
  virtual ~line_source() = default;
  // Called once before a read takes its first line (the console ends an
  // open line here when it is shared).
  virtual void begin_read() = 0;
  // Gives the data of the next line (without its line end; valid until the
  // next call), or false at the end of the input.
  virtual bool next_line(std::string_view* line) = 0;
  // Called once after a read that has all it needs (the shared console
  // clears its open-line mark here).
  virtual void end_read() = 0;
  // Ends the program with the I/O error stop of a READ of this source.
  [[noreturn]] virtual void read_error(int number) = 0;
};

}  // namespace ftx
