// Free-form output records: a list of items (32-bit integers in 11-column
// fields, single-precision reals in 15-column fields, texts character for
// character) written as one or more records.  Every record begins with one
// blank and offers 79 columns of room after it; a numeric item directly
// after another numeric item of the same write takes one more blank; a
// number that would not fit starts the next record; a text fills a record
// to column 80 and goes on in the next.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

#include "model/arith.h"
#include "model/real_text.h"
#include "model/record_sink.h"

namespace ftx {

inline constexpr int FREE_FORM_ROOM = 79;

// One write: add the items in order, then end().  Builds each record in
// fixed storage and hands it to the sink as it is finished.
class free_form_writer {
 public:
  explicit free_form_writer(record_sink& sink);
  free_form_writer& item(int32_t value);
  free_form_writer& item(real value);
  free_form_writer& item(std::string_view text);
  // Ends the last record, even when nothing has been written into it.
  void end();

 private:
  void put_pending_blank();
  void put(const char* text, int length);
  // Takes the columns of a number's field (and the extra blank) and gives
  // where the field ends; the number's text is put there in place.
  char* number_field(int field_width);
  void end_record();
  record_sink& sink_;
  // The record.
  char record_[1 + FREE_FORM_ROOM];
  int length_ = 0;            // characters in record_
  int room_left_ = FREE_FORM_ROOM;
  bool blank_pending_ = true;  // the leading blank of the current record
  bool last_numeric_ = false;
};

class free_form_item;

// Writes `items` as one free-form write.  (Defined below.)
inline void free_form_write(record_sink& sink, std::initializer_list<free_form_item> items);
inline void free_form_write(record_sink& sink, std::span<const free_form_item> items);

// An item of a one-call write.  A float is a real item; wider floating
// types must be stored into a real first.  Small, so that the list of a
// write is built in a few stores.
class free_form_item {
 public:
  free_form_item(int32_t value) : integer_(value), kind_(item_kind::integer) {}
  free_form_item(real value) : real_(value.value()), kind_(item_kind::real) {}
  free_form_item(float value) : real_(value), kind_(item_kind::real) {}
  // Texts are shorter than 2^32 characters.
  free_form_item(std::string_view text)
      : text_(text.data()), length_(static_cast<uint32_t>(text.size())), kind_(item_kind::text) {}
  free_form_item(const char* text) : free_form_item(std::string_view(text)) {}
  free_form_item(double) = delete;
  free_form_item(long double) = delete;

  void add_to(free_form_writer& writer) const;

 private:
  friend void free_form_write(record_sink& sink, std::span<const free_form_item> items);
  static int put_in_one_record(std::span<const free_form_item> items, char* record);
  // The most items that put_in_one_record takes.
  static constexpr size_t MAX_ONE_RECORD_ITEMS = 8;

  enum class item_kind : uint8_t { integer, real, text };
  union {
    int32_t integer_;
    float real_;
    const char* text_;
  };
  uint32_t length_ = 0;  // of a text
  item_kind kind_;
};

// Most writes fit one record: then no item starts a record or breaks, the
// leading blank stands in column 1 and each item takes its width straight
// after the one before.  Puts `items` so into `record` (room for the
// leading blank and FREE_FORM_ROOM columns) and gives the record's length,
// or -1 when they do not fit one record or are more than
// MAX_ONE_RECORD_ITEMS.
//
// Always inline: where a write is called its items' kinds and texts are
// known, so the columns of every item are known too and only the numbers
// are left to put.  The kinds and the columns are kept in arrays of their
// own so that they stay known across the calls that put the numbers.
[[gnu::always_inline]] inline int free_form_item::put_in_one_record(std::span<const free_form_item> items,
                                                             char* record) {
  if (items.size() > MAX_ONE_RECORD_ITEMS) return -1;
  // Where each item ends, the leading blank counted.  An item of width w
  // fits when w < room left, that is when the record then stays within
  // FREE_FORM_ROOM columns (an empty text always fits).
  item_kind kinds[MAX_ONE_RECORD_ITEMS] = {};
  int end[MAX_ONE_RECORD_ITEMS] = {};
  int length = 1;
  bool last_numeric = false;
#pragma GCC unroll 8
  for (size_t i = 0; i < items.size(); ++i) {
    const free_form_item& one = items[i];
    kinds[i] = one.kind_;
    if (one.kind_ == item_kind::text) {
      if (one.length_ >= FREE_FORM_ROOM) return -1;
      length += static_cast<int>(one.length_);
    } else {
      int width = one.kind_ == item_kind::integer ? INTEGER_FIELD_WIDTH : REAL_FIELD_WIDTH;
      length += width + last_numeric;
    }
    if (length > FREE_FORM_ROOM) return -1;
    end[i] = length;
    last_numeric = one.kind_ != item_kind::text;
  }
  record[0] = ' ';
  int at = 1;
#pragma GCC unroll 8
  for (size_t i = 0; i < items.size(); ++i) {
    const free_form_item& one = items[i];
    if (kinds[i] == item_kind::text) {
      std::memcpy(record + at, one.text_, one.length_);
    } else {
      // The extra blank; without one this column is the field's own.
      record[at] = ' ';
      if (kinds[i] == item_kind::integer)
        put_integer_field(one.integer_, record + end[i]);
      else
        put_real_field(one.real_, record + end[i]);
    }
    at = end[i];
  }
  // Nothing written: the leading blank is still pending.
  return length == 1 ? 0 : length;
}

// Writes `items` item by item through a free_form_writer.
void free_form_write_in_records(record_sink& sink, std::span<const free_form_item> items);

[[gnu::always_inline]] inline void free_form_write(record_sink& sink,
                                                  std::span<const free_form_item> items) {
  char record[1 + FREE_FORM_ROOM];
  int length = free_form_item::put_in_one_record(items, record);
  if (length >= 0) [[likely]]
    sink.write_record(std::string_view(record, static_cast<size_t>(length)));
  else
    free_form_write_in_records(sink, items);
}

[[gnu::always_inline]] inline void free_form_write(record_sink& sink,
                                                  std::initializer_list<free_form_item> items) {
  free_form_write(sink, std::span<const free_form_item>(items.begin(), items.size()));
}

}  // namespace ftx
