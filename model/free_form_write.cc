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

void free_form_writer::end_record() {
  sink_.write_record(std::string_view(record_, length_));
  length_ = 0;
  room_left_ = FREE_FORM_ROOM;
  blank_pending_ = true;
}

void free_form_writer::number(const char (&text)[16], int length, int field_width) {
  int width = field_width + (last_numeric_ ? 1 : 0);
  if (width < room_left_) {
    put_pending_blank();
  } else {
    // The number starts the next record, its own blanks first.
    end_record();
    blank_pending_ = false;
  }
  // Blanks and the text, moved in fixed 16-byte pieces (the widest field
  // with its extra blank is 16 columns).
  // What the copy puts behind the field is overwritten by the next item
  // or lies beyond the record's length.
  std::memset(record_ + length_, ' ', 16);
  std::memcpy(record_ + length_ + (width - length), text, 16);
  length_ += width;
  room_left_ -= width;
  last_numeric_ = true;
}

free_form_writer& free_form_writer::item(int32_t value) {
  char text[16];
  number(text, format_integer(value, text), INTEGER_FIELD_WIDTH);
  return *this;
}

free_form_writer& free_form_writer::item(real value) {
  char text[16];
  number(text, format_real(value.value(), text), REAL_FIELD_WIDTH);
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
      writer.item(real_);
      break;
    case kText:
      writer.item(text_);
      break;
  }
}

void free_form_write(record_sink& sink, std::initializer_list<ff_item> items) {
  free_form_writer writer(sink);
  for (const ff_item& one : items) one.add_to(writer);
  writer.end();
}

}  // namespace ftx
