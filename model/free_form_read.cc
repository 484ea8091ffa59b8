#include "model/free_form_read.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "model/real_parse.h"
#include "model/stop.h"

namespace ftx {

namespace {

// Pending repeats are held in 16 bits.
constexpr int32_t MAX_REPEAT_COUNT = 65535;

// The value of `c` as a digit of radix up to 36, or 36 when it is none.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 36;
}

// Reads an integer value: an optional sign and decimal digits of magnitude
// at most 2147483647, or an optional sign, an optional decimal radix, '#'
// and digits of that radix making a 32-bit pattern.  An empty text or a
// sign alone reads as 0.  A text that is no integer ends the read.
int32_t parse_integer_in_full(const char* text, int length, line_source& source) {
  int i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  int radix_end = i;
  while (radix_end < length && text[radix_end] != '#') ++radix_end;

  if (radix_end == length) {
    int64_t magnitude = 0;
    for (; i < length; ++i) {
      char c = text[i];
      if (c < '0' || c > '9') source.read_error(6101);
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > INT32_MAX) source.read_error(6100);
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
  }

  // Radix form.  An empty radix and a radix of 0 mean 16.
  int radix = 0;
  for (; i < radix_end; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') source.read_error(6101);
    radix = radix * 10 + (c - '0');
    if (radix > 36) radix = 37;  // out of range already; held there
  }
  if (radix == 0) radix = 16;
  if (radix < 2 || radix > 36) source.read_error(6303);
  const uint64_t limit = radix == 10 ? INT32_MAX : UINT32_MAX;
  uint64_t pattern = 0;
  for (i = radix_end + 1; i < length; ++i) {
    char c = text[i];
    if (c == '#') source.read_error(6302);
    int digit = digit_value(c);
    if (digit >= radix) source.read_error(6101);
    pattern = pattern * radix + digit;
    if (pattern > limit) source.read_error(6100);
  }
  uint32_t bits = static_cast<uint32_t>(pattern);
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

// The same, with the common case first: a sign and at most nine decimal
// digits, which cannot overflow.
int32_t parse_integer(std::string_view text, line_source& source) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (end - p <= 9) {
    uint32_t magnitude = 0;
    for (; p < end; ++p) {
      uint32_t digit = static_cast<unsigned char>(*p) - uint32_t{'0'};
      if (digit > 9) break;
      magnitude = magnitude * 10 + digit;
    }
    if (p == end) return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  }
  return parse_integer_in_full(text.data(), static_cast<int>(text.size()), source);
}

// The common values (below) are scanned sixteen characters at a time:
// SSE2 compares give a bit for each character, the first in the lowest,
// and digits are joined eight at a time in a 64-bit word (the first
// character in its lowest byte).

// The value of the first `n` (0 to 8) characters of `word`, all decimal
// digits: the digits are moved up to end the word, behind zeros (in two
// shifts, so that none is by 64), then joined in pairs, fours and the
// whole eight.
[[gnu::always_inline]] inline uint64_t digits_value(uint64_t word, int n) {
  constexpr uint64_t LOW_NIBBLES = 0x0F0F0F0F0F0F0F0F;
  word = ((word & LOW_NIBBLES) << (32 - 4 * n)) << (32 - 4 * n);
  word = word * 10 + (word >> 8);
  constexpr uint64_t PAIRS = 0x000000FF000000FF;
  word = ((word & PAIRS) * (100 + (uint64_t{1000000} << 32)) +
          ((word >> 16) & PAIRS) * (1 + (uint64_t{10000} << 32))) >> 32;
  return word;
}

constexpr uint64_t POWERS_OF_TEN[9] = {1,      10,      100,      1000,     10000,
                                       100000, 1000000, 10000000, 100000000};

// The number of marks before the first gap from `from` on: how many
// characters of a kind stand there.
[[gnu::always_inline]] inline int run_length(unsigned marks, int from) {
  return std::countr_zero(~marks >> from);
}

bool is_sign(char c) { return c == '+' || c == '-'; }

// All ones for a minus sign, else zero: signs are taken without a branch,
// as they come in no order.
uint32_t minus_mask(char c) { return 0u - static_cast<uint32_t>(c == '-'); }

// What sixteen characters of a line from a place in it are.
struct line_window {
  unsigned blanks;  // blanks and tabs, and every place beyond the line
  unsigned digits;  // decimal digits
};

// The blanks and tabs, and the digits, of sixteen characters.
[[gnu::always_inline]] inline line_window classify(__m128i chars) {
  __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8(' ')),
                               _mm_cmpeq_epi8(chars, _mm_set1_epi8('\t')));
  // A digit less '0' is at most 9 as an unsigned byte.
  __m128i offset = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
  __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
  return {static_cast<unsigned>(_mm_movemask_epi8(blank)),
          static_cast<unsigned>(_mm_movemask_epi8(digit))};
}

// The current line, for the scan of a common value.
struct line_scan {
  const char* data;
  size_t size;

  // The eight characters from `at` on; those beyond the end read as zero
  // bytes, so that nothing outside the line is read.
  uint64_t word_at(size_t at) const {
    uint64_t word = 0;
    if (at + 8 <= size) {
      std::memcpy(&word, data + at, 8);
    } else if (at < size && size >= 8) {
      // The last eight characters of the line, moved down.
      std::memcpy(&word, data + size - 8, 8);
      word >>= 8 * (at + 8 - size);
    } else if (at < size) {
      std::memcpy(&word, data + at, size - at);
    }
    return word;
  }

  [[gnu::always_inline]] line_window window_at(size_t at) const {
    __m128i chars;
    unsigned beyond = 0;
    if (at + 16 <= size) {
      chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    } else {
      chars = _mm_set_epi64x(static_cast<int64_t>(word_at(at + 8)),
                             static_cast<int64_t>(word_at(at)));
      beyond = 0xFFFFu << (size - at);
    }
    line_window w = classify(chars);
    return {(w.blanks | beyond) & 0xFFFF, w.digits & ~beyond & 0xFFFF};
  }

  // The window that begins with the value after the blanks and tabs from
  // `at` on, and the value's place; false when the line ends first.  The
  // window of the blanks serves when the value ends within it.
  [[gnu::always_inline]] bool value_window(size_t at, size_t& start, line_window& w) const {
    for (;;) {
      if (at >= size) return false;
      w = window_at(at);
      int n = run_length(w.blanks, 0);
      if (n == 16) {
        at += 16;
        continue;
      }
      start = at + n;
      if (start >= size) return false;
      if (n + run_length(~w.blanks, n) < 16) {
        w.blanks >>= n;
        w.digits >>= n;
      } else {
        w = window_at(start);
      }
      return true;
    }
  }
};

// A value after blanks and tabs, for the common values: where it begins,
// how long it is (up to the blank, tab or line end after it; at most 15
// characters), whether a sign comes first, and what its characters are.
struct value_place {
  size_t start;
  int length;
  int sign;
  line_window w;
  const char* text;

  // False when the line ends first or the value is longer.
  [[gnu::always_inline]] bool find(const line_scan& line, size_t at) {
    if (!line.value_window(at, start, w)) return false;
    length = run_length(~w.blanks, 0);
    text = line.data + start;
    sign = is_sign(text[0]);
    return length < 16;
  }
};

// True for a value (after its sign) of the layout the programs write in E
// form: a digit, a point, six digits, E, a sign and two digits, twelve
// characters in all.  `digits` marks its digits from its first character.
[[gnu::always_inline]] inline bool has_written_layout(unsigned digits, const char* text,
                                                      int length) {
  constexpr unsigned LAYOUT_DIGITS = 0b1100'1111'1101;  // d.dddddd?+dd
  return length == 12 && (digits & 0xFFF) == LAYOUT_DIGITS && text[1] == '.' &&
         (text[8] | 0x20) == 'e' && is_sign(text[9]);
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
  if (repeat_left_ == 0 && !slash_seen_) {
    // The next value is scanned: the line it begins in is taken first.
    if (!have_line_) take_line();
    if (read_common(target)) return;
  }
  value_kind kind = next_value(6101);
  if (kind == value_kind::null) return;
  if (kind != value_kind::plain) source_.read_error(6504);
  target = parse_integer(value_text_, source_);
}

void free_form_reader::read(real& target) {
  if (repeat_left_ == 0 && !slash_seen_) {
    if (!have_line_) take_line();
    if (read_common(target)) return;
  }
  value_kind kind = next_value(6103);
  if (kind == value_kind::null) return;
  if (kind != value_kind::plain) source_.read_error(6504);
  store(target, parse_real(value_text_, source_));
}

// The common values, read where they stand in the current line in one
// pass: after blanks and tabs, a value of at most 15 characters ended by a
// blank, a tab or the line end, that is a decimal integer of at most ten
// digits, or a real (a sign, digits with a point, an exponent of at most
// three digits after E, D or a sign).  Such a value reads the same as the
// scanner and the conversions read it: its digits are all significant
// ones, and an integer of at most ten digits is refused only above
// 2147483647.  For anything else these give false, having changed
// nothing, and the value is scanned afresh.

[[gnu::always_inline]] inline bool free_form_reader::read_common(int32_t& target) {
  const line_scan line{line_.data(), line_.size()};
  value_place v;
  if (!v.find(line, position_) || (piece_goes_on_ && v.start + v.length >= line_.size()))
    return false;
  const auto [start, length, sign, w, text] = v;
  const int digits = run_length(w.digits, sign);
  if (sign + digits != length || digits == 0 || digits > 10) return false;
  uint64_t magnitude = digits_value(line.word_at(start + sign), digits < 8 ? digits : 8);
  if (digits > 8)
    magnitude = magnitude * POWERS_OF_TEN[digits - 8] +
                digits_value(line.word_at(start + sign + 8), digits - 8);
  if (magnitude > INT32_MAX) return false;
  end_common_value(start + length);
  uint32_t bits = static_cast<uint32_t>(magnitude);
  const uint32_t minus = minus_mask(text[0]);
  target = static_cast<int32_t>((bits ^ minus) - minus);
  return true;
}

[[gnu::always_inline]] inline bool free_form_reader::read_common(real& target) {
  const line_scan line{line_.data(), line_.size()};
  value_place v;
  if (!v.find(line, position_) || (piece_goes_on_ && v.start + v.length >= line_.size()))
    return false;
  const auto [start, length, sign, w, text] = v;
  int whole_digits, fraction_digits, fraction_start, exponent;
  if (has_written_layout(w.digits >> sign, text + sign, length - sign)) {
    // The layout the programs write, as in 2.673797E-02.
    whole_digits = 1;
    fraction_digits = 6;
    fraction_start = sign + 2;
    const char* e = text + sign + 9;
    const uint32_t minus = minus_mask(e[0]);
    exponent = (e[1] - '0') * 10 + (e[2] - '0');
    exponent = static_cast<int>((static_cast<uint32_t>(exponent) ^ minus) - minus);
  } else {
    // The mantissa's digits, and those after a point.
    whole_digits = run_length(w.digits, sign);
    int at = sign + whole_digits;
    fraction_digits = 0;
    fraction_start = at;
    if (at < length && text[at] == '.') {
      fraction_start = at + 1;
      fraction_digits = run_length(w.digits, fraction_start);
      at = fraction_start + fraction_digits;
    }
    if (whole_digits + fraction_digits == 0) return false;
    exponent = 0;
    if (at < length) {
      // E or D (either case) and an optional sign, or a sign alone; then
      // one to three digits that end the value.
      char letter = static_cast<char>(text[at] | 0x20);
      if (letter == 'e' || letter == 'd') {
        ++at;
      } else if (!is_sign(text[at])) {
        return false;
      }
      const bool signed_exponent = at < length && is_sign(text[at]);
      const uint32_t minus = signed_exponent ? minus_mask(text[at]) : 0;
      at += signed_exponent;
      int n = run_length(w.digits, at);
      if (n == 0 || n > 3 || at + n != length) return false;
      for (; at < length; ++at) exponent = exponent * 10 + (text[at] - '0');
      exponent = static_cast<int>((static_cast<uint32_t>(exponent) ^ minus) - minus);
    }
  }
  end_common_value(start + length);
  // Up to eight digits before the point and eight after it are joined
  // here; the conversion takes the rest.
  bool joined = whole_digits <= 8 && fraction_digits <= 8;
  uint64_t significand =
      joined ? digits_value(line.word_at(start + sign), whole_digits) *
                       POWERS_OF_TEN[fraction_digits] +
                   digits_value(line.word_at(start + fraction_start), fraction_digits)
             : 1;
  // The digits have no sign: a value of zeros alone is +0.0.
  float value = 0.0f;
  if (significand != 0) {
    // The conversion may raise the inexact flag: the flags are kept from
    // the first one on and put back when the reader is done.
    if (!kept_flags_) kept_flags_.emplace();
    if (joined && convert_exactly(significand, exponent - fraction_digits, &value)) {
      value = std::bit_cast<float>(std::bit_cast<uint32_t>(value) ^ (minus_mask(text[0]) << 31));
    } else {
      value = parse_real(std::string_view(text, static_cast<size_t>(length)), source_);
    }
  }
  store(target, value);
  return true;
}

// A common value ends at `end`: its separator (a blank) is taken.
void free_form_reader::end_common_value(size_t end) {
  position_ = end;
  if (position_ < line_.size())
    ++position_;
  else
    have_line_ = false;
  separator_ = ' ';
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
    // Blanks and tabs are passed over within the line at once.
    if (!have_line_) take_line();
    while (position_ < line_.size() && (line_[position_] == ' ' || line_[position_] == '\t'))
      ++position_;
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

namespace {

// One field of 16 characters of a line as the programs write reals: blanks,
// then a value that ends the field, in the E layout (a digit, a point, six
// digits, E, a sign and two digits, a minus sign or a blank before it) or
// the fixed layout (one to seven digits, a point and six digits, a minus
// sign or a blank before it).  Gives its digits, the power of ten they are
// scaled by and its sign, as a read joins them; false for any other field.
//
// It also tells whether the field is the one the programs write for its
// value's digits (`as_digits`): only the blank ' ' where blanks stand, an
// upper-case E, a first digit other than 0, the E layout only below 1 and
// from 10^7 on, the fixed layout only between, with zeros after the
// seventh significant digit, and zero only as 0.000000E+00, and not
// 1.000000 in the E layout.  `decimal_exponent` is that of the first digit.
[[gnu::always_inline]] inline bool written_field(const char* f, uint64_t& significand, int& scale,
                                                 uint32_t& minus, int& decimal_exponent,
                                                 bool& as_digits) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
  const line_window w = classify(chars);
  // The blanks that are tabs: a read takes them as blanks, a write puts none.
  const unsigned spaces =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8(' '))));
  const bool no_tabs = (w.blanks & ~spaces) == 0;
  // E layout: digits at 4, 6 to 11, 14 and 15.
  constexpr unsigned E_DIGITS = 0b1100'1111'1101'0000;
  if (w.digits == E_DIGITS) {
    if ((w.blanks & 0b111) != 0b111 || (f[3] != ' ' && f[3] != '-') ||
        !has_written_layout(w.digits >> 4, f + 4, 12))
      return false;
    uint64_t fraction;
    std::memcpy(&fraction, f + 6, 8);
    significand = uint64_t(f[4] - '0') * 1000000 + digits_value(fraction, 6);
    const uint32_t exponent_minus = minus_mask(f[13]);
    const int exponent = (f[14] - '0') * 10 + (f[15] - '0');
    decimal_exponent =
        static_cast<int>((static_cast<uint32_t>(exponent) ^ exponent_minus) - exponent_minus);
    scale = decimal_exponent - 6;
    minus = minus_mask(f[3]);
    // A power of ten (1.000000) is left out: the float nearest to it may
    // lie below it and be written with the exponent below.
    if (significand == 0)
      as_digits = f[3] == ' ' && f[13] == '+' && exponent == 0;
    else
      as_digits = f[4] != '0' && significand != 1000000 &&
                  (decimal_exponent < 0 || decimal_exponent >= 7);
    as_digits = as_digits && no_tabs && f[12] == 'E';
    return true;
  }
  // Fixed layout: six digits at 10 to 15 after the point at 9, and one to
  // seven before it, from `first` on.
  constexpr unsigned FRACTION = 0b1111'1100'0000'0000;
  const unsigned whole = w.digits & 0x1FF;
  if ((w.digits & ~0x1FFu) != FRACTION || whole == 0 || f[9] != '.') return false;
  const int first = std::countr_zero(whole);
  if (first < 2 || whole != (0x1FFu >> first) << first) return false;
  // Blanks before the digits, but for a minus sign just before them.
  const unsigned before = (1u << (first - 1)) - 1;
  if ((w.blanks & before) != before || (f[first - 1] != ' ' && f[first - 1] != '-')) return false;
  uint64_t whole_digits, fraction = 0;
  std::memcpy(&whole_digits, f + first, 8);
  std::memcpy(&fraction, f + 10, 6);
  significand = digits_value(whole_digits, 9 - first) * 1000000 + digits_value(fraction, 6);
  scale = -6;
  minus = minus_mask(f[first - 1]);
  decimal_exponent = 8 - first;
  // The digits after the seventh significant one are zeros.
  as_digits = no_tabs && f[first] != '0';
  for (int at = 16 - decimal_exponent; at < 16 && as_digits; ++at) as_digits = f[at] == '0';
  return true;
}

// The largest binary exponent of a float whose unit in the last place is
// below the unit of the seventh significant digit of a decimal whose
// first digit has the exponent e (-37 to 38): 2^(E - 23) < 10^(e - 6).
// Such a float, the nearest to a decimal of seven digits, lies within
// less than half that decimal unit of it, and so is written as it.
constexpr int MIN_WRITTEN_EXPONENT = -37;
constexpr int MAX_WRITTEN_EXPONENT = 38;
constexpr int16_t LARGEST_BINARY_EXPONENT[] = {
    -120, -117, -114, -110, -107, -104, -100, -97, -94, -90, -87, -84, -80, -77, -74, -71,
    -67,  -64,  -61,  -57,  -54,  -51,  -47,  -44, -41, -37, -34, -31, -27, -24, -21, -17,
    -14,  -11,  -7,   -4,   -1,   3,    6,    9,   13,  16,  19,  22,  26,  29,  32,  36,
    39,   42,   46,   49,   52,   56,   59,   62,  66,  69,  72,  76,  79,  82,  86,  89,
    92,   96,   99,   102,  106,  109,  112,  116, 119, 122, 125, 129};
static_assert(std::size(LARGEST_BINARY_EXPONENT) ==
              MAX_WRITTEN_EXPONENT - MIN_WRITTEN_EXPONENT + 1);

// Whether a value converted from a field that is as written (see
// written_field) is written again as the same digits.
bool written_again_as_read(float value, int decimal_exponent) {
  if (value == 0.0f) return true;
  if (decimal_exponent < MIN_WRITTEN_EXPONENT || decimal_exponent > MAX_WRITTEN_EXPONENT)
    return false;
  const int biased = int((std::bit_cast<uint32_t>(value) >> 23) & 0xFF);
  if (biased == 0) return false;  // subnormal
  return biased - 127 <= LARGEST_BINARY_EXPONENT[decimal_exponent - MIN_WRITTEN_EXPONENT];
}

}  // namespace

bool read_written_reals(std::string_view line, float (&values)[3], bool* as_written) {
  constexpr size_t FIELD = 16;
  if (line.size() != 3 * FIELD) return false;
  uint64_t significands[3];
  int scales[3];
  uint32_t minus[3];
  int decimal_exponents[3];
  bool as_digits[3];
  for (size_t k = 0; k < 3; ++k)
    if (!written_field(line.data() + FIELD * k, significands[k], scales[k], minus[k],
                       decimal_exponents[k], as_digits[k]))
      return false;
  // Converted as a read converts them, the flags kept as they were.
  fp_flags_guard keep_flags;
  float converted[3];
  for (size_t k = 0; k < 3; ++k) {
    converted[k] = 0.0f;  // zeros alone are +0.0
    if (significands[k] == 0) continue;
    if (!convert_exactly(significands[k], scales[k], &converted[k])) return false;
    converted[k] = std::bit_cast<float>(std::bit_cast<uint32_t>(converted[k]) ^ (minus[k] << 31));
  }
  std::copy(converted, converted + 3, values);
  if (as_written) {
    *as_written = true;
    for (size_t k = 0; k < 3; ++k)
      *as_written = *as_written && as_digits[k] &&
                    written_again_as_read(converted[k], decimal_exponents[k]);
  }
  return true;
}

int read_plain_integers(std::string_view line, int32_t* values, int room) {
  // Lines shorter than the 64 places of a word.
  constexpr size_t MAX_LINE = 63;
  const size_t size = line.size();
  if (size > MAX_LINE) return -1;
  // The line, zeros after it, so that every load stays in the copy.
  alignas(16) char text[MAX_LINE + 17] = {};
  std::memcpy(text, line.data(), size);
  uint64_t blanks = 0, digits = 0, signs = 0;
  for (size_t at = 0; at < size; at += 16) {
    __m128i chars = _mm_load_si128(reinterpret_cast<const __m128i*>(text + at));
    line_window w = classify(chars);
    __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8('+')),
                                _mm_cmpeq_epi8(chars, _mm_set1_epi8('-')));
    blanks |= uint64_t{w.blanks} << at;
    digits |= uint64_t{w.digits} << at;
    signs |= uint64_t(unsigned(_mm_movemask_epi8(sign))) << at;
  }
  const uint64_t in_line = (uint64_t{1} << size) - 1;
  blanks &= in_line;
  digits &= in_line;
  signs &= in_line;
  if ((blanks | digits | signs) != in_line) return -1;
  // A value's first place; a sign only there, and a digit after it.
  const uint64_t values_at = ~blanks & in_line;
  const uint64_t starts = values_at & ~(values_at << 1);
  if ((signs & ~starts) != 0 || ((signs << 1) & ~digits) != 0) return -1;
  int count = 0;
  for (uint64_t left = starts; left != 0; left &= left - 1) {
    const int at = std::countr_zero(left);
    const int sign = int((signs >> at) & 1);
    const int n = std::countr_one(digits >> (at + sign));
    if (n > 9) return -1;
    uint64_t word;
    std::memcpy(&word, text + at + sign, 8);
    uint64_t magnitude = digits_value(word, n < 8 ? n : 8);
    if (n == 9) magnitude = magnitude * 10 + uint64_t(text[at + sign + 8] - '0');
    const uint32_t minus = minus_mask(text[at]);
    if (count < room)
      values[count] = static_cast<int32_t>((static_cast<uint32_t>(magnitude) ^ minus) - minus);
    ++count;
  }
  return count;
}

bool single_line_source::next_line(std::string_view* line) {
  if (taken_) return false;
  taken_ = true;
  *line = line_;
  return true;
}

void single_line_source::read_error(int number) {
  io_error_stop(number, io_operation::read, name_);
}

}  // namespace ftx
