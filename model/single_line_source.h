// A line already in memory, read as a whole input of one line.
#pragma once

#include <string_view>

#include "model/line_source.h"

namespace ftx {

// Gives `line` once, then the end of the input; its errors are READ errors
// of the file `name` the line came from.
class single_line_source : public line_source {
 public:
  single_line_source(std::string_view line, std::string_view name) : line_(line), name_(name) {}
  void begin_read() override {}
  bool next_line(std::string_view* line) override;
  void end_read() override {}
  [[noreturn]] void read_error(int number) override;

 private:
  std::string_view line_;
  std::string_view name_;
  bool taken_ = false;
};

}  // namespace ftx
