// For tests: lines in memory as a line source, whose read errors are
// thrown as read_failure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/line_source.h"

namespace ftx {

struct read_failure {
  int number;
};

// Counts what a read does with its lines.
class test_lines : public line_source {
 public:
  explicit test_lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  void begin_read() override { ++begins; }
  bool next_line(std::string_view* line) override {
    if (taken == lines_.size()) return false;
    *line = lines_[taken++];
    return true;
  }
  void end_read() override { ++ends; }
  void read_error(int number) override { throw read_failure{number}; }

  size_t taken = 0;
  int begins = 0;
  int ends = 0;

 private:
  std::vector<std::string> lines_;
};

}  // namespace ftx
