// Free-form input: values separated by blanks, tabs, one comma, a slash or
// line ends; r*v repeats a value, r* gives r null values; a null value
// leaves its target unchanged; a slash ends the read.  A read takes as many
// lines as it needs and discards the rest of its last line.  A value that
// cannot be stored, or an input that ends too soon, ends the program with
// the I/O error stop of a READ of the source.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/arith.h"
#include "model/line_source.h"

namespace ftx {

// The longest plain value that a read takes; a longer one is an error.
inline constexpr int MAX_VALUE_LENGTH = 259;

// One read: serve the targets in order, then finish().  Targets left out
// (null value, slash) keep the value they had.  The first real stored is
// the checked store of every real; the caller computes nothing in reals
// between the targets of one read.
class free_form_reader {
 public:
  // Begins the read (the source's begin_read).
  explicit free_form_reader(line_source& source);
  void read(int32_t& target);
  void read(real& target);
  // Discards the rest of the last line used and ends the read.
  void finish();

 private:
  // What a scanned value is; a null value leaves its target unchanged.
  enum class value_kind : uint8_t { null, plain, quoted, parenthesised };
  // What next_char gives at the end of a line's data.
  static constexpr int LINE_END = -1;

  void store(real& target, float value);
  void take_line();
  void take_piece();
  int next_char();
  value_kind next_value(int unreadable);
  value_kind scan_value(int unreadable);
  value_kind scan_item(int c, int unreadable, bool after_count);
  value_kind scan_quoted();
  value_kind scan_parenthesised();
  int too_long_error(int unreadable, bool after_count);
  void remember_separator(int c);

  line_source& source_;
  // The current piece of the current line and the position in it; no line
  // is current once its line end has been taken.  While the line goes on
  // past the piece, no value that runs to the piece's end is taken from it
  // where it stands.
  std::string_view line_;
  size_t position_ = 0;
  bool piece_goes_on_ = false;
  bool have_line_ = false;
  bool took_line_ = false;
  // The character that ended the last value (' ' for blank, tab and line
  // end); a comma at the start.
  int separator_ = ',';
  bool slash_seen_ = false;
  // Whether a real has been stored: the first store checks the
  // floating-point flags, as every store does, and the later ones of the
  // read would find them the same.
  bool flags_checked_ = false;
  // How many more targets the last repeated value serves, and what it is;
  // its text stays in value_text_.
  int repeat_left_ = 0;
  value_kind repeated_ = value_kind::null;
  // The text of the last plain value: where it stands in the current piece
  // (which the reader keeps until the value is used, its repeats
  // included), or in value_ when it was collected character by character.
  std::string_view value_text_;
  char value_[MAX_VALUE_LENGTH];
  int value_length_ = 0;
};

// One read of all `targets` from `source`.
template <typename... Targets>
void free_form_read(line_source& source, Targets&... targets) {
  free_form_reader reader(source);
  (reader.read(targets), ...);
  reader.finish();
}

}  // namespace ftx
