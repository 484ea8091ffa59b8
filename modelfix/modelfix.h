// modelfix: reads a model file, checks its format version and its size,
// reports its facetized surface area and its extents along X, Y and Z,
// and, when a second file name is given, writes a corrected copy in which
// every facet whose normal points toward the origin is reversed; the copy
// is deleted again when no facet needed reversing.
#pragma once

#include <cstdint>

namespace ftx {

// The limits of the storage, compared with the counts of the model.
inline constexpr int32_t MAX_NODES_PER_FACET = 9000;
inline constexpr int32_t MAX_NODES = 35000;
inline constexpr int32_t MAX_FACETS = 35000;

// The whole program (run it with run_program or program_main).
void modelfix_main();

}  // namespace ftx
