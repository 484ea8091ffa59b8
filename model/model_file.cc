#include "model/model_file.h"

#include <algorithm>

#include "model/free_form_read.h"
#include "model/stop.h"
#include "model/written_records.h"

namespace ftx {

namespace {

void copy_line(stream* copy_to, const model_line& line) {
  if (copy_to) write_record(*copy_to, line.text());
}

// Reads until a line that `skip` does not pass over; every line read goes
// to `copy_to` first.
template <typename Skip>
model_line read_until(stream& model, stream* copy_to, Skip skip) {
  model_line line;
  do {
    read_model_line(model, line);
    copy_line(copy_to, line);
  } while (skip(line));
  return line;
}

// The values of a facet record, within one free-form read: the node
// numbers are as many as the vertex_count read first.
void read_facet_values(free_form_reader& reader, facet_record& facet,
                       vertex_list_overflow too_many) {
  reader.read(facet.vertex_count);
  reader.read(facet.surface_number);
  int64_t capacity = static_cast<int64_t>(facet.vertex_list.size());
  if (facet.vertex_count > capacity) too_many(facet.vertex_count);
  int32_t dropped = 0;
  for (int32_t k = 0; k < facet.vertex_count; ++k) {
    reader.read(k < capacity ? facet.vertex_list[k] : dropped);
  }
}

}  // namespace

void read_model_line(stream& model, model_line& line) {
  read_text_line(model, line.chars);
}

bool is_comment_line(const model_line& line, comment_rule rule) {
  switch (rule) {
    case comment_rule::star_in_column_1:
      return line.chars[0] == '*';
    case comment_rule::star_and_three_blanks:
      return line.text().substr(0, 4) == "*   ";
  }
  return false;
}

bool is_blank_line(const model_line& line) {
  return std::all_of(line.chars.begin(), line.chars.end(),
                     [](char c) { return c == ' '; });
}

model_line find_title_line(stream& model, stream* copy_to, comment_rule rule) {
  return read_until(model, copy_to, [rule](const model_line& line) {
    return is_comment_line(line, rule);
  });
}

model_line next_record_line(stream& model, stream* copy_to, comment_rule rule) {
  return read_until(model, copy_to, [rule](const model_line& line) {
    return is_comment_line(line, rule) || is_blank_line(line);
  });
}

void scratch_parse(const stream& model, const model_line& line,
                   facet_record& facet, vertex_list_overflow too_many) {
  single_line_source source(line.text(), stream_name(model));
  free_form_reader reader(source);
  read_facet_values(reader, facet, too_many);
  reader.finish();
}

void read_counts(const stream& model, const model_line& line,
                 int32_t format_version, model_counts& counts) {
  model_counts& c = counts;
  if (format_version >= 3) {
    scratch_parse(model, line, c.surface_count, c.node_count, c.facet_count,
                  c.max_nodes_per_facet, c.counts_tail);
  } else if (format_version == 2) {
    scratch_parse(model, line, c.surface_count, c.node_count, c.facet_count,
                  c.counts_extra, c.max_nodes_per_facet, c.counts_tail);
  } else if (format_version == 1) {
    scratch_parse(model, line, c.surface_count, c.node_count,
                  c.max_nodes_per_facet, c.facet_count);
  }
  // 0 or less: nothing is taken from the counts line.
}

void copy_surface_records(stream& model, stream* copy_to, comment_rule rule,
                          int32_t surface_count) {
  next_record_line(model, copy_to, rule);
  model_line line;
  // Counted in 64 bits, so that no count wraps.
  for (int64_t k = 1; k <= int64_t{surface_count} - 1; ++k) {
    read_model_line(model, line);
    copy_line(copy_to, line);
  }
}

namespace {

// The source of `model` with a line already taken from it put back: that
// line first, then the source's own lines.
class source_with_line_put_back final : public line_source {
 public:
  source_with_line_put_back(std::string_view line, stream& model)
      : line_(line), model_(model), source_(as_source(model)) {}
  void begin_read() override { source_.begin_read(); }
  bool next_line(std::string_view* line) override {
    if (!line_given_) {
      line_given_ = true;
      *line = line_;
      return true;
    }
    return source_.next_line(line);
  }
  // The line put back is the source's current line: its further pieces are
  // the source's.
  bool line_goes_on() const override { return source_.line_goes_on(); }
  void next_piece(std::string_view* piece) override { source_.next_piece(piece); }
  void end_read() override { source_.end_read(); }
  [[noreturn]] void read_error(int number) override {
    source_.read_error(number);  // does not return
    io_error_stop(number, io_operation::read, stream_name(model_));
  }

 private:
  std::string_view line_;
  stream& model_;
  line_source& source_;
  bool line_given_ = false;
};

}  // namespace

void read_node_record(stream& model, real& x, real& y, real& z, std::string_view* as_written) {
  if (as_written) *as_written = {};
  line_source& source = as_source(model);
  if (!is_ordinary_file(model)) {
    free_form_read(source, x, y, z);
    return;
  }
  // A line as the programs write nodes is read in one pass; any other line
  // is read again by the read, as its first line.
  std::string_view line;
  if (!source.next_line(&line)) source.read_error(6501);
  float values[3];
  bool written = false;
  if (!source.line_goes_on() && read_written_reals(line, values, &written)) {
    // Stored as the read stores them: the first with the flags checked.
    x = static_cast<extended>(values[0]);
    y = real::exactly(values[1]);
    z = real::exactly(values[2]);
    if (as_written && written) *as_written = line;
    return;
  }
  source_with_line_put_back again(line, model);
  free_form_read(again, x, y, z);
}

void read_facet_record(stream& model, facet_record& facet,
                       vertex_list_overflow too_many) {
  line_source& source = as_source(model);
  if (!is_ordinary_file(model)) {
    free_form_reader reader(source);
    read_facet_values(reader, facet, too_many);
    reader.finish();
    return;
  }
  // A record of plain integers on one line is taken from it in one pass;
  // any other line is read again by the read, as its first line.
  std::string_view line;
  if (!source.next_line(&line)) source.read_error(6501);
  constexpr int ROOM = 16;
  int32_t values[ROOM];
  const int count = source.line_goes_on() ? -1 : read_plain_integers(line, values, ROOM);
  if (count >= 2) {
    const int32_t vertex_count = values[0];
    const int corners = std::max(vertex_count, 0);
    if (corners + 2 <= std::min(count, ROOM) && size_t(corners) <= facet.vertex_list.size()) {
      facet.vertex_count = vertex_count;
      facet.surface_number = values[1];
      std::copy(values + 2, values + 2 + corners, facet.vertex_list.begin());
      return;
    }
  }
  source_with_line_put_back again(line, model);
  free_form_reader reader(again);
  read_facet_values(reader, facet, too_many);
  reader.finish();
}

void copy_remaining_lines(stream& model, stream& copy_to) {
  model_line padded;
  bool first = true;
  // A line passes through piece by piece; a line shorter than a model
  // line is filled up with blanks.
  auto copy = [&](std::string_view piece, bool last) {
    if (first && last && piece.size() < padded.chars.size()) {
      std::fill(std::copy(piece.begin(), piece.end(), padded.chars.begin()),
                padded.chars.end(), ' ');
      write_record(copy_to, padded.text());
    } else {
      if (first)
        begin_record(copy_to, piece);
      else
        continue_record(copy_to, piece);
      if (last) end_record(copy_to);
    }
    first = last;
  };
  while (read_line_in_pieces(model, copy)) {
  }
}

}  // namespace ftx
