/*
 * Lays out integers, reals and texts in a fixed buffer and passes each finished record to a sink.
 * Numbers reserve their columns and are then put in place; texts are copied, split where the room
 * runs out. The leading blank waits until something is written, so an empty record has length 0.
 */
#include "model/free_form_write.h"

#include <cstring>

#include "model/real_text.h"

namespace ftx {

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

// Leaves last_numeric_ alone, so a number carried over after another number still takes its extra
// blank.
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
    // An integer carried over after an integer takes 12 columns, its extra blank standing in
    // column 1; after a text it takes just 11.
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
  // A text that exactly fills the room also ends the record, so 79 characters give a full record
  // and then an empty one.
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
  // Even an empty text clears this, so a number after it takes no extra blank.
  last_numeric_ = false;
  return *this;
}

void free_form_writer::end() { end_record(); }

void free_form_item::add_to(free_form_writer& writer) const {
  switch (kind_) {
    case item_kind::integer:
      writer.item(integer_);
      break;
    case item_kind::real:
      writer.item(real::exactly(real_));
      break;
    case item_kind::text:
      writer.item(std::string_view(text_, length_));
      break;
  }
}

void free_form_write_in_records(record_sink& sink, std::span<const free_form_item> items) {
  free_form_writer writer(sink);
  for (const free_form_item& one : items) one.add_to(writer);
  writer.end();
}

}  // namespace ftx
