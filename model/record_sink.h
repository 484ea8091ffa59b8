// Where finished free-form output records go: a file (the record, then
// CR LF) or the console (a console record under the open-line mark).
#pragma once

#include <string_view>

namespace ftx {

class record_sink {
 public:
  virtual ~record_sink() = default;
  // Ends one finished record.  `record` holds every character of it, its
  // leading blank included, and no line end.
  virtual void write_record(std::string_view record) = 0;
};

}  // namespace ftx
