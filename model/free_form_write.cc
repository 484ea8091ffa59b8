#include "model/free_form_write.h"

#include <cstring>

#include "model/real_text.h"

namespace ftx {

static_assert(INTEGER_FIELD_WIDTH == kMaxIntegerText && REAL_FIELD_WIDTH == kMaxRealText,
              "a number's text fills its field when it is longest");

free_form_writer::free_form_writer(record_sink& sink) : sink_(sink) {}

void free_form_writer::put_pending_blank() {
  if (blank_pending_) {
    record_[length_++] = ' ';
    blank_pending_ = false;
  }
}

void free_form_writer::put(const char* text, int length) {
  std::memcpy(record_ + length_, text, length);
  length_ += length;
}

void free_form_writer::end_record() {
  sink_.write_record(std::string_view(record_, length_));
  length_ = 0;
  room_left_ = FREE_FORM_ROOM;
  blank_pending_ = true;
}

char* free_form_writer::number_field(int field_width) {
  int width = field_width;
  if (last_numeric_) ++width;
  if (width < room_left_) {
    put_pending_blank();
  } else {
    // The number starts the next record, its own blanks first.
    end_record();
    blank_pending_ = false;
  }
  // The extra blank; without one this column is the field's own.
  record_[length_] = ' ';
  length_ += width;
  room_left_ -= width;
  last_numeric_ = true;
  return record_ + length_;
}

free_form_writer& free_form_writer::item(int32_t value) {
  put_integer_field(value, number_field(INTEGER_FIELD_WIDTH));
  return *this;
}

free_form_writer& free_form_writer::item(real value) {
  put_real_field(value.value(), number_field(REAL_FIELD_WIDTH));
  return *this;
}

free_form_writer& free_form_writer::item(std::string_view text) {
  const char* rest = text.data();
  int left = static_cast<int>(text.size());
  while (left >= room_left_) {
    int taken = room_left_;
    put_pending_blank();
    put(rest, taken);
    rest += taken;
    left -= taken;
    end_record();
  }
  if (left > 0) {
    put_pending_blank();
    put(rest, left);
    room_left_ -= left;
  }
  last_numeric_ = false;
  return *this;
}

void free_form_writer::end() { end_record(); }

void ff_item::add_to(free_form_writer& writer) const {
  switch (kind_) {
    case kInteger:
      writer.item(integer_);
      break;
    case kReal:
      writer.item(real::exactly(real_));
      break;
    case kText:
      writer.item(std::string_view(text_, length_));
      break;
  }
}

// Most writes fit one record: then no item starts a record or breaks, the
// leading blank stands in column 1 and each item takes its width straight
// after the one before.  Puts the items so into `record` (room for the
// leading blank and FREE_FORM_ROOM columns) and gives the record's length,
// or -1 when they do not fit (nothing is written then but into `record`).
int ff_item::put_in_one_record(std::span<const ff_item> items, char* record) {
  // The columns of the record taken, the leading blank included.  An item
  // of width w fits when w < room left, that is when the record stays
  // within 1 + FREE_FORM_ROOM - 1 columns (an empty text always fits).
  constexpr int LAST = FREE_FORM_ROOM;
  record[0] = ' ';
  int length = 1;
  bool last_numeric = false;
  for (const ff_item& one : items) {
    if (one.kind_ == kText) {
      int text_length = static_cast<int>(one.length_);
      if (one.length_ > static_cast<uint32_t>(LAST - length)) return -1;
      std::memcpy(record + length, one.text_, text_length);
      length += text_length;
      last_numeric = false;
      continue;
    }
    bool integer = one.kind_ == kInteger;
    int width = (integer ? INTEGER_FIELD_WIDTH : REAL_FIELD_WIDTH) + last_numeric;
    if (length + width > LAST) return -1;
    // The extra blank; without one this column is the field's own.
    record[length] = ' ';
    length += width;
    if (integer)
      put_integer_field(one.integer_, record + length);
    else
      put_real_field(one.real_, record + length);
    last_numeric = true;
  }
  // Nothing written: the leading blank is still pending.
  return length == 1 ? 0 : length;
}

void free_form_write(record_sink& sink, std::span<const ff_item> items) {
  char record[1 + FREE_FORM_ROOM];
  int length = ff_item::put_in_one_record(items, record);
  if (length >= 0) {
    sink.write_record(std::string_view(record, length));
    return;
  }
  free_form_writer writer(sink);
  for (const ff_item& one : items) one.add_to(writer);
  writer.end();
}

void free_form_write(record_sink& sink, std::initializer_list<ff_item> items) {
  free_form_write(sink, std::span<const ff_item>(items.begin(), items.size()));
}

}  // namespace ftx
