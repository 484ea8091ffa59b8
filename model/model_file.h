// The model file and its section reader.
//
// A model file (.FTX) holds, line by line: leading comment lines, the title
// line, the version line, the counts line, the surface records, the node
// block, the facet block and trailing text, with comment lines and blank
// lines where a reader skips them.  The section reader finds and reads
// these records in file order.  Every line it reads while it looks for a
// record can be copied to an output (`copy_to`, nullptr for none) as an
// 80-column line before the line is tested.  It holds nothing between calls
// and makes no checks of its own: a file that ends too soon or a value that
// does not read ends the program with the I/O error stop.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

#include "model/arith.h"
#include "model/free_form_read.h"
#include "model/single_line_source.h"
#include "model/stream.h"

namespace ftx {

// A line of a model file read as text: its first MODEL_LINE_WIDTH
// characters, blank-padded when it is shorter; a tab stays a tab.
struct model_line {
  std::array<char, MODEL_LINE_WIDTH> chars{};
  std::string_view text() const { return {chars.data(), chars.size()}; }
};

// Which lines a reader takes for comment lines.
enum class comment_rule {
  star_in_column_1,       // modelfix: "*" in column 1
  star_and_three_blanks,  // transform: "*" and three blanks in columns 1 to 4
};

// The values of the counts line; a field that the layout of the format
// version does not name keeps its value (0 from the start).
struct model_counts {
  int32_t surface_count = 0;
  int32_t node_count = 0;
  int32_t facet_count = 0;
  int32_t max_nodes_per_facet = 0;
  int32_t counts_extra = 0;
  int32_t counts_tail = 0;
};

// A facet record in the caller's storage: the vertex list holds the node
// numbers of the corners, and its size is what the caller can hold.
struct facet_record {
  int32_t vertex_count = 0;
  int32_t surface_number = 0;
  std::span<int32_t> vertex_list;
};

// The caller's answer to a facet with more node numbers than its vertex
// list holds.  A facet read calls it with the vertex_count just read,
// before it reads any node number; it is meant to end the program.  Should
// it return, the read goes on and drops the node numbers that do not fit.
using vertex_list_overflow = void (*)(int32_t vertex_count);

// Reads the next line of `model` as a model_line; at the end of the file,
// F6501.
void read_model_line(stream& model, model_line& line);

// Whether `line` is a comment line under `rule`.
bool is_comment_line(const model_line& line, comment_rule rule);

// Whether all 80 characters of `line` are blanks.
bool is_blank_line(const model_line& line);

// Reads lines up to the first one that is not a comment line (blank or
// not) and gives it: the title line.
model_line find_title_line(stream& model, stream* copy_to, comment_rule rule);

// Reads lines up to the first one that is neither a comment line nor a
// blank line and gives it.
model_line next_record_line(stream& model, stream* copy_to, comment_rule rule);

// What a scratch parse reads: 32-bit integers and reals.
template <typename T>
concept scratch_target = std::same_as<T, int32_t> || std::same_as<T, real>;

// One free-form read of `targets` from `line` alone, a line read from
// `model`: values after the last one needed are ignored, and a line that
// holds too few ends the program with F6501 for a READ of `model`.
template <scratch_target... Targets>
void scratch_parse(const stream& model, const model_line& line,
                   Targets&... targets) {
  single_line_source source(line.text(), stream_name(model));
  free_form_read(source, targets...);
}

// The facet form: vertex_count, surface_number, then as many node numbers
// as the vertex_count just read says (none when it is 0 or less), all from
// `line` alone.
void scratch_parse(const stream& model, const model_line& line,
                   facet_record& facet, vertex_list_overflow too_many);

// Reads the counts from the counts line in the layout of format_version:
// 3 or more, 2, 1 (tested in that order); 0 or less reads nothing.
void read_counts(const stream& model, const model_line& line,
                 int32_t format_version, model_counts& counts);

// Reads the surface records: the first after any comment and blank lines,
// then surface_count - 1 further lines whatever they hold.
void copy_surface_records(stream& model, stream* copy_to, comment_rule rule,
                          int32_t surface_count);

// One free-form read of x, y and z from `model`.  With `as_written`, also
// gives the record's line when it was one line that a free-form write of
// x, y and z gives to the character (valid until the next read of
// `model`), and an empty view otherwise.
void read_node_record(stream& model, real& x, real& y, real& z,
                      std::string_view* as_written = nullptr);

// One free-form read of a facet record from `model`.
void read_facet_record(stream& model, facet_record& facet,
                       vertex_list_overflow too_many);

// Copies every further line of `model` to `copy_to` until the end of the
// file: each line whole, blank-padded to 80 columns when it is shorter.
void copy_remaining_lines(stream& model, stream& copy_to);

}  // namespace ftx
