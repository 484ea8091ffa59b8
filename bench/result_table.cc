/*
 * Turns measured values into rows of finished text and prints them as a Markdown table. limit_row
 * and missing_row fill the cells and set the flags beside them. Printing uses only the cells,
 * while the two counts use only the flags, so the wording of a result never affects the verdict.
 */
#include "bench/result_table.h"

#include <algorithm>
#include <array>

namespace ftx {

namespace {

std::string printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string seconds_text(double seconds) { return printed("%.3f s", seconds); }

std::string kb_text(long kb) { return std::to_string(kb) + " kB"; }

std::string ratio_text(double ratio) { return printed("%.2f", ratio); }

table_row limit_row(std::string figure, std::string measured, std::string floor, double value,
                    double limit, row_kind kind) {
  table_row row;
  row.figure = std::move(figure);
  row.measured = std::move(measured);
  row.floor = std::move(floor);
  row.ratio = ratio_text(value);
  row.limit = ratio_text(limit);
  // The unrounded values are compared: 1.504 against 1.5 fails although both cells show 1.50.
  row.passed = value <= limit;
  row.kind = kind;
  // Parentheses set a reference apart, since faults() skips it even when it is over.
  if (kind == row_kind::reference)
    row.result = row.passed ? "(within)" : "(over)";
  else
    row.result = row.passed ? "pass" : "FAIL";
  return row;
}

table_row missing_row(std::string figure, std::string why, bool is_fault) {
  table_row row;
  row.figure = std::move(figure);
  row.measured = "-";
  row.result = std::move(why);
  row.passed = !is_fault;
  // Exactly one of the two counts takes the row: a fault has passed false, anything else has
  // absent true. The kind stays figure, which both counts require.
  row.absent = !is_fault;
  return row;
}

void result_table::print(FILE* out) const {
  const std::array<const char*, 6> heading = {"figure", "measured", "floor", "ratio", "limit",
                                              "result"};
  auto cells = [](const table_row& r) {
    // These point into the row, which must outlive them, and follow the order of the headings.
    return std::array<const std::string*, 6>{&r.figure, &r.measured, &r.floor,
                                             &r.ratio,  &r.limit,    &r.result};
  };
  std::array<size_t, 6> width{};
  for (size_t c = 0; c < width.size(); ++c) width[c] = std::string(heading[c]).size();
  for (const table_row& r : rows_) {
    auto row = cells(r);
    for (size_t c = 0; c < width.size(); ++c) width[c] = std::max(width[c], row[c]->size());
  }
  // The figure column is left-aligned, the numbers right-aligned.
  auto line = [&](const std::array<const char*, 6>& text) {
    std::fprintf(out, "| %-*s |", int(width[0]), text[0]);
    for (size_t c = 1; c < 5; ++c) std::fprintf(out, " %*s |", int(width[c]), text[c]);
    std::fprintf(out, " %-*s |\n", int(width[5]), text[5]);
  };
  line(heading);
  std::fprintf(out, "|%s|", std::string(width[0] + 2, '-').c_str());
  // The dashes and the colon together fill the cell with its two spaces: a width of 5 gives 6
  // dashes and a colon, 7 characters. The colon marks right alignment in Markdown.
  for (size_t c = 1; c < 5; ++c) std::fprintf(out, "%s:|", std::string(width[c] + 1, '-').c_str());
  std::fprintf(out, "%s|\n", std::string(width[5] + 2, '-').c_str());
  for (const table_row& r : rows_) {
    auto row = cells(r);
    std::array<const char*, 6> text;
    for (size_t c = 0; c < text.size(); ++c) text[c] = row[c]->c_str();
    line(text);
  }
}

int result_table::faults() const {
  return int(std::count_if(rows_.begin(), rows_.end(), [](const table_row& r) {
    return r.kind == row_kind::figure && !r.passed;
  }));
}

int result_table::absent() const {
  return int(std::count_if(rows_.begin(), rows_.end(), [](const table_row& r) {
    return r.kind == row_kind::figure && r.absent;
  }));
}

}  // namespace ftx
