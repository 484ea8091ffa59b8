#include "model/free_form_read.h"

#include <cstring>

#include "model/integer_parse.h"
#include "model/real_parse.h"

namespace ftx {

namespace {

// Pending repeats are held in 16 bits.
constexpr int32_t MAX_REPEAT_COUNT = 65535;

// The place of the first character from `at` on in `line` that is no
// blank or tab, or the line's end.
size_t after_blanks(std::string_view line, size_t at) {
  constexpr uint64_t EIGHT_BLANKS = 0x2020202020202020;
  uint64_t word;
  while (at + 8 <= line.size() && (std::memcpy(&word, line.data() + at, 8), word == EIGHT_BLANKS))
    at += 8;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at;
}

// Characters that end an unquoted value (line ends included).
bool ends_value(int c) {
  return c == ' ' || c == '\t' || c == ',' || c == '/' || c < 0;
}

// Characters that end a plain value, or make what came before it a
// repeat count, within a line.
bool ends_plain_value(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '/' || c == '*';
}

}  // namespace

free_form_reader::free_form_reader(line_source& source) : source_(source) {
  source_.begin_read();
}

void free_form_reader::read(int32_t& target) {
  value_kind kind = next_value(6101);
  if (kind == value_kind::null) return;
  if (kind != value_kind::plain) source_.read_error(6504);
  target = parse_integer(value_text_, source_);
}

void free_form_reader::read(real& target) {
  value_kind kind = next_value(6103);
  if (kind == value_kind::null) return;
  if (kind != value_kind::plain) source_.read_error(6504);
  store(target, parse_real(value_text_, source_));
}

void free_form_reader::store(real& target, float value) {
  if (flags_checked_) {
    // Checked at this read's first real: nothing since can have raised a
    // flag (the reader works in integers, parse_real leaves the flags as
    // they were, and the value is single precision already).
    target = real::exactly(value);
  } else {
    target = static_cast<extended>(value);
    flags_checked_ = true;
  }
}

void free_form_reader::finish() {
  // A read without targets still uses one line.
  if (!took_line_ && !source_.next_line(&line_)) source_.read_error(6501);
  // The rest of the current line is not read: the next read begins with the
  // next line.
  source_.end_read();
}

void free_form_reader::take_line() {
  if (!source_.next_line(&line_)) source_.read_error(6501);
  have_line_ = took_line_ = true;
  position_ = 0;
  piece_goes_on_ = source_.line_goes_on();
}

void free_form_reader::take_piece() {
  source_.next_piece(&line_);
  position_ = 0;
  piece_goes_on_ = source_.line_goes_on();
}

int free_form_reader::next_char() {
  if (!have_line_) take_line();
  while (position_ == line_.size() && piece_goes_on_) take_piece();
  if (position_ < line_.size())
    return static_cast<unsigned char>(line_[position_++]);
  have_line_ = false;
  return LINE_END;
}

// The value for the next target: the pending repeat's, nothing after a
// slash, or the next one scanned.  `unreadable` is the target's error
// number for a value it cannot read.
free_form_reader::value_kind free_form_reader::next_value(int unreadable) {
  if (repeat_left_ > 0) {
    --repeat_left_;
    return repeated_;
  }
  if (slash_seen_) return value_kind::null;
  return scan_value(unreadable);
}

free_form_reader::value_kind free_form_reader::scan_value(int unreadable) {
  int c;
  for (;;) {
    // Blanks and tabs are passed over within the line at once, runs of
    // eight blanks a word at a time.
    if (!have_line_) take_line();
    position_ = after_blanks(line_, position_);
    c = next_char();
    // A line end, or blanks that go on in the next piece of the line.
    if (c == LINE_END || c == ' ' || c == '\t') continue;
    if (c != ',') break;
    // A comma after a blank separator belongs to it; any other ends a null
    // value.
    if (separator_ != ' ') return value_kind::null;
    separator_ = ',';
  }
  if (c == '/') {
    remember_separator(c);
    return value_kind::null;
  }
  return scan_item(c, unreadable, false);
}

// Scans a value that begins with `c` (no separator); `after_count` when it
// follows the asterisk of a repeat count.
free_form_reader::value_kind free_form_reader::scan_item(int c, int unreadable,
                                                         bool after_count) {
  if (c == '\'') return scan_quoted();
  if (c == '(') return scan_parenthesised();
  // The common case: a value without a repeat count, taken where it stands
  // in the line (`c` is the character before position_).
  size_t start = position_ - 1;
  size_t end = start;
  while (end < line_.size() && !ends_plain_value(line_[end])) ++end;
  // A value that runs to the end of a piece the line goes on after is
  // scanned character by character.
  const bool ended = end < line_.size() ? line_[end] != '*' : !piece_goes_on_;
  if (end - start <= size_t(MAX_VALUE_LENGTH) && ended) {
    value_text_ = line_.substr(start, end - start);
    position_ = end;
    remember_separator(next_char());
    return value_kind::plain;
  }
  // Otherwise character by character.
  value_length_ = 0;
  for (;; c = next_char()) {
    if (ends_value(c)) {
      remember_separator(c);
      value_text_ = std::string_view(value_, value_length_);
      return value_kind::plain;
    }
    if (c == '*') {
      if (after_count) source_.read_error(6503);
      int32_t count = parse_integer(std::string_view(value_, value_length_), source_);
      if (count < 1) source_.read_error(6502);
      if (count > MAX_REPEAT_COUNT) source_.read_error(6100);
      c = next_char();
      value_kind kind = value_kind::null;
      if (ends_value(c))
        remember_separator(c);
      else
        kind = scan_item(c, unreadable, true);
      repeat_left_ = count - 1;
      repeated_ = kind;
      return kind;
    }
    if (value_length_ == MAX_VALUE_LENGTH)
      source_.read_error(too_long_error(unreadable, after_count));
    value_[value_length_++] = static_cast<char>(c);
  }
}

// The error of a value longer than the store: F6101 for a repeat count,
// the error its target gives for a value it cannot read for any other
// value.  The rest of the value is scanned first, for an asterisk.
int free_form_reader::too_long_error(int unreadable, bool after_count) {
  for (int c = next_char(); !ends_value(c); c = next_char())
    if (c == '*') return after_count ? 6503 : 6101;
  return unreadable;
}

// A quoted text, after its opening apostrophe: it ends at an apostrophe not
// followed by another (two stand for one).  Across a line end it goes on
// with the second character of the next line.  The character after the
// closing apostrophe is its separator, whatever it is.  An empty text is a
// null value.
free_form_reader::value_kind free_form_reader::scan_quoted() {
  bool empty = true;
  int c = next_char();
  for (;;) {
    if (c == LINE_END) {
      int first = next_char();
      c = first == LINE_END ? LINE_END : next_char();
      continue;
    }
    if (c == '\'') {
      c = next_char();
      if (c != '\'') break;
    }
    empty = false;
    c = next_char();
  }
  remember_separator(c);
  return empty ? value_kind::null : value_kind::quoted;
}

// A parenthesised value, after its opening parenthesis: it runs to the next
// closing parenthesis, over blanks, commas and line ends, and ends there
// as at a blank.
free_form_reader::value_kind free_form_reader::scan_parenthesised() {
  while (next_char() != ')') {
  }
  separator_ = ' ';
  return value_kind::parenthesised;
}

void free_form_reader::remember_separator(int c) {
  if (c == LINE_END || c == ' ' || c == '\t') {
    separator_ = ' ';
  } else {
    separator_ = c;
    if (c == '/') slash_seen_ = true;
  }
}

}  // namespace ftx
