// A model generator over arbitrary answers: the first byte chooses the
// conditions of the run (fuzz/program_runs.h), the rest is typed at the
// console.  The runs of fuzz/program_runs.h agree, and a model that the
// generator wrote is read by modelfix and by an identity transform without
// a stop of the free-form read (F65xx); the dish of no rings has no facets,
// which modelfix refuses whatever the model holds, and is read by
// transform alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dish/dish.h"
#include "fuzz/program_runs.h"
#include "modelfix/modelfix.h"
#include "transform/transform.h"

namespace ftx::fuzzing {

// The facet count of a written model (the third number of its third
// line), or -1.
inline long written_facet_count(const std::string& model) {
  size_t at = 0;
  for (int line = 0; line < 2; ++line) {
    at = model.find('\n', at);
    if (at == std::string::npos) return -1;
    ++at;
  }
  long surfaces = 0, nodes = 0, facets = -1;
  if (std::sscanf(model.c_str() + at, "%ld %ld %ld", &surfaces, &nodes, &facets) != 3)
    return -1;
  return facets;
}

// `model` read by `body` with the answers `typed`, as MODEL.FTX written to
// OUT.FTX: no free-form read stop.
inline void read_back(const std::string& model, void (*body)(), const char* typed) {
  ftx::testing::memory_platform sys;
  sys.files["MODEL.FTX"] = model;
  sys.standard_input = typed;
  std::vector<std::string_view> arguments = {"MODEL", "OUT"};
  run_outcome back = run_once(sys, arguments, body);
  if (back.error_output.find("F65") != std::string::npos) {
    std::fprintf(stderr, "%s\nof the model:\n%s\n", back.error_output.c_str(),
                 model.substr(0, 400).c_str());
    fail("a written model does not read back");
  }
}

inline int run_generator(const uint8_t* data, size_t size, void (*body)(),
                         const std::string& output) {
  if (size == 0) return 0;
  ftx::testing::memory_platform sys;
  sys.standard_input.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  set_conditions(sys, data[0], "", output);
  run_outcome usual = run_agreeing(sys, {}, body, {output});
  auto written = usual.files.find(output);
  if (usual.status != 0 || written == usual.files.end()) return 0;
  bool facetless_dish = body == ftx::dish_main && written_facet_count(written->second) == 0;
  if (!facetless_dish) read_back(written->second, ftx::modelfix_main, "");
  read_back(written->second, ftx::transform_main, "1 1 1\n0 0 0\n0\n0\n0\n");
  return 0;
}

}  // namespace ftx::fuzzing
