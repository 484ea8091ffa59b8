// The table that the benchmark run prints: one row per figure, the
// measured value beside its floor, their ratio, the limit and the verdict.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ftx {

// How a row counts toward the verdict of the whole run.
enum class row_kind { figure, reference };

struct table_row {
  std::string figure;
  std::string measured;
  std::string floor = "-";
  std::string ratio = "-";
  std::string limit = "-";
  std::string result;  // "pass", "FAIL", "not built", or why it failed
  bool passed = true;
  bool absent = false;  // not measured: the program or its input is missing
  row_kind kind = row_kind::figure;
};

// Texts of the values in the table.
std::string seconds_text(double seconds);
std::string kb_text(long kb);
std::string ratio_text(double ratio);

// A row that holds `value` against `limit` (the value passes when it is
// not above the limit).
table_row limit_row(std::string figure, std::string measured, std::string floor, double value,
                    double limit, row_kind kind = row_kind::figure);

// A row of a figure that could not be measured.
table_row missing_row(std::string figure, std::string why, bool is_fault);

class result_table {
 public:
  void add(table_row row) { rows_.push_back(std::move(row)); }
  // Prints the rows in aligned columns under a heading.
  void print(FILE* out) const;
  // Figures that missed their limit or whose program failed (references
  // and programs not built do not count).
  int faults() const;
  // Figures that could not be measured for want of a program or input.
  int absent() const;

 private:
  std::vector<table_row> rows_;
};

}  // namespace ftx
