#include "modelfix/modelfix.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>

#include "model/arith.h"
#include "model/deferred_step.h"
#include "model/file_names.h"
#include "model/free_form_write.h"
#include "model/model_file.h"
#include "model/stop.h"
#include "model/stream.h"
#include "modelfix/facet_geometry.h"

namespace ftx {

namespace {

constexpr comment_rule COMMENT_RULE = comment_rule::star_in_column_1;

constexpr std::string_view WRONG_VERSION = "WRONG FACETRIX VERSION.";
constexpr std::string_view TOO_MANY_NODES_PER_FACET =
    "CAN'T HANDLE MORE THAN 9000 NODES PER FACET.";
constexpr std::string_view TOO_MANY_NODES = "CAN'T HANDLE MORE THAN 35000 NODES.";
constexpr std::string_view TOO_MANY_FACETS = "CAN'T HANDLE MORE THAN 35000 FACETS.";

// The model data of a run, by node number from 1 (entry 0), and the node
// numbers of the current facet.  Zero at the start of every run.
real node_x[MAX_NODES];
real node_y[MAX_NODES];
real node_z[MAX_NODES];
int32_t vertex_list[MAX_NODES_PER_FACET];

const node_positions NODES{node_x, node_y, node_z};

void clear_storage() {
  for (real* table : {node_x, node_y, node_z}) std::fill_n(table, MAX_NODES, real());
  std::fill(std::begin(vertex_list), std::end(vertex_list), 0);
}

// The model file being read, for the refusals that come in the middle of
// a read.
stream* model_file = nullptr;

// A model that modelfix cannot process: the input is closed, the message
// is the stop message, and the exit status tells a script that nothing
// was done.
[[noreturn]] void refuse(std::string_view message) {
  close_file(*model_file);
  stop_program(message, 1);
}

// A facet with more node numbers than the vertex list holds.
void refuse_large_facet(int32_t) { refuse(TOO_MANY_NODES_PER_FACET); }

// Ends the run when facet `facet_number` names a node that no node record
// filled: every node number must lie from 1 to the node count (1 to 1
// when the model claims fewer, since node 1 is always read).
void check_node_numbers(std::span<const int32_t> corners, int32_t facet_number,
                        int32_t node_count) {
  int32_t last_node = std::max(node_count, int32_t{1});
  for (int32_t node_number : corners) {
    if (node_number >= 1 && node_number <= last_node) continue;
    char message[96];
    int length = std::snprintf(message, sizeof message,
                               "FACET %d NAMES NODE %d, WHICH THE MODEL DOES NOT HAVE.",
                               facet_number, node_number);
    refuse(std::string_view(message, static_cast<size_t>(length)));
  }
}

// Writes the facet record: its vertex count, its surface number and its
// node numbers, in file order or last to first.
void write_facet(stream& out, const facet_record& facet,
                 std::span<const int32_t> corners, bool reversed) {
  // Triangles and quadrilaterals, the common facets, as one write whose
  // layout is known where it is written.
  const size_t n = corners.size();
  auto corner = [&](size_t k) { return reversed ? corners[n - 1 - k] : corners[k]; };
  if (n == 3) {
    free_form_write(as_sink(out), {facet.vertex_count, facet.surface_number, corner(0), corner(1),
                                   corner(2)});
    return;
  }
  if (n == 4) {
    free_form_write(as_sink(out), {facet.vertex_count, facet.surface_number, corner(0), corner(1),
                                   corner(2), corner(3)});
    return;
  }
  free_form_writer writer(as_sink(out));
  writer.item(facet.vertex_count).item(facet.surface_number);
  if (reversed) {
    for (auto k = corners.rbegin(); k != corners.rend(); ++k) writer.item(*k);
  } else {
    for (int32_t node_number : corners) writer.item(node_number);
  }
  writer.end();
}

struct facet_totals {
  real total_area;
  int32_t reversed_count = 0;
};

// The orientation check's outcome for a facet written to the corrected
// file: the message and count for a reversed facet, then its record.
void write_corrected_facet(stream& corrected, const facet_record& facet, int32_t facet_number,
                           std::span<const int32_t> corners, real dot, facet_totals& totals) {
  bool reversed = is_reversed(dot);
  if (reversed) {
    if (facet_number == 1)
      free_form_write(as_sink(console()), {"REVERSING VERTICES FOR FACET 1."});
    else
      free_form_write(as_sink(console()), {"REVERSING VERTICES FOR FACET ", facet_number, "."});
    totals.reversed_count = totals.reversed_count + 1;
  }
  write_facet(corrected, facet, corners, reversed);
}

// The facet steps checked one by one around the output: the first
// triangle, the orientation check and the corrected record when a
// corrected file is written, then the rest of the fan.
void facet_steps_checked(const facet_record& facet, int32_t facet_number,
                         std::span<const int32_t> corners, stream* corrected,
                         facet_totals& totals) {
  unit_normal normal;
  add_first_triangle(corners, NODES, totals.total_area, normal);
  if (corrected) {
    real dot = orientation_dot(first_corner(corners, NODES), normal);
    write_corrected_facet(*corrected, facet, facet_number, corners, dot, totals);
  }
  add_rest_of_fan(corners, NODES, totals.total_area);
}

// The facet just read: its node numbers checked, then its facet steps.
// The arithmetic runs first as one step with deferred checks; only when
// that raises a stop flag does it run again step by step, checked, around
// the output, so that the run stops at the step that raised it.
void process_facet(const facet_record& facet, int32_t facet_number, int32_t node_count,
                   stream* corrected, facet_totals& totals) {
  std::span<const int32_t> corners =
      facet.vertex_list.first(static_cast<size_t>(std::max(facet.vertex_count, 0)));
  check_node_numbers(corners, facet_number, node_count);
  real dot;
  if (facet_steps_deferred(corners, NODES, totals.total_area, corrected ? &dot : nullptr)) {
    if (corrected) write_corrected_facet(*corrected, facet, facet_number, corners, dot, totals);
    return;
  }
  facet_steps_checked(facet, facet_number, corners, corrected, totals);
}

void report(bool corrected, const facet_totals& totals, const model_extents& e) {
  record_sink& screen = as_sink(console());
  if (corrected) {
    free_form_write(screen, {" "});
    free_form_write(screen, {"REVERSED VERTICES ON ", totals.reversed_count, " FACETS."});
  }
  free_form_write(screen, {" "});
  free_form_write(screen, {"FACETIZED SURFACE AREA = ", totals.total_area});
  free_form_write(screen, {" "});
  free_form_write(screen, {"X-EXTENT = ", e.x_min, " TO ", e.x_max});
  free_form_write(screen, {"Y-EXTENT = ", e.y_min, " TO ", e.y_max});
  free_form_write(screen, {"Z-EXTENT = ", e.z_min, " TO ", e.z_max});
}

}  // namespace

void modelfix_main() {
  clear_storage();
  file_name input_name, output_name;
  modelfix_file_names(input_name, output_name);
  model_extents extents;
  start_extents(extents);

  stream& model = open_must_exist(name_text(input_name));
  model_file = &model;
  stream* corrected = nullptr;
  if (!is_blank_name(output_name)) corrected = &open_create_or_overwrite(name_text(output_name));

  // The header, copied line by line to the corrected file.
  find_title_line(model, corrected, COMMENT_RULE);
  model_line line = next_record_line(model, corrected, COMMENT_RULE);
  int32_t format_version = 0;
  scratch_parse(model, line, format_version);
  if (format_version < 1 || format_version > 4) refuse(WRONG_VERSION);

  line = next_record_line(model, corrected, COMMENT_RULE);
  model_counts counts;
  read_counts(model, line, format_version, counts);
  if (counts.max_nodes_per_facet > MAX_NODES_PER_FACET) refuse(TOO_MANY_NODES_PER_FACET);
  if (counts.node_count > MAX_NODES) refuse(TOO_MANY_NODES);
  if (counts.facet_count > MAX_FACETS) refuse(TOO_MANY_FACETS);
  copy_surface_records(model, corrected, COMMENT_RULE, counts.surface_count);

  // Node 1 reaches the corrected file as the line it stands in, the other
  // nodes as records written again.
  line = next_record_line(model, corrected, COMMENT_RULE);
  scratch_parse(model, line, node_x[0], node_y[0], node_z[0]);
  update_extents(extents, node_x[0], node_y[0], node_z[0]);
  for (int32_t k = 2; k <= counts.node_count; ++k) {
    real &x = node_x[k - 1], &y = node_y[k - 1], &z = node_z[k - 1];
    std::string_view as_written;
    read_node_record(model, x, y, z, corrected ? &as_written : nullptr);
    // A line that is already the record written again is copied.
    if (corrected && !as_written.empty())
      write_record(*corrected, as_written);
    else if (corrected)
      free_form_write(as_sink(*corrected), {x, y, z});
    update_extents(extents, x, y, z);
  }

  // The facets; the lines before facet 1 reach no output.
  facet_totals totals;
  facet_record facet;
  facet.vertex_list = vertex_list;
  line = next_record_line(model, nullptr, COMMENT_RULE);
  totals.total_area = 0.0f;
  scratch_parse(model, line, facet, refuse_large_facet);
  process_facet(facet, 1, counts.node_count, corrected, totals);
  for (int32_t j = 2; j <= counts.facet_count; ++j) {
    read_facet_record(model, facet, refuse_large_facet);
    process_facet(facet, j, counts.node_count, corrected, totals);
  }

  close_file(model);
  if (corrected) {
    if (totals.reversed_count == 0)
      close_file_deleting(*corrected);
    else
      close_file(*corrected);
  }
  report(corrected != nullptr, totals, extents);
  stop_program();
}

}  // namespace ftx
