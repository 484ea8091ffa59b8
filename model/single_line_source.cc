/*
 * Serves a stored line once; a later begin_read does not rewind it.
 */
#include "model/single_line_source.h"

#include "model/stop.h"

namespace ftx {

bool single_line_source::next_line(std::string_view* line) {
  // At the end of input `*line` is left unchanged.
  if (taken_) return false;
  taken_ = true;
  *line = line_;
  return true;
}

void single_line_source::read_error(int number) {
  io_error_stop(number, io_operation::read, name_);
}

}  // namespace ftx
