// The records that the model files written by frustum and dish share.
#pragma once

namespace ftx {

// The format version line.
inline constexpr const char* FORMAT_VERSION_TEXT = "4";
// The end of the counts line of a model of triangles and quadrilaterals:
// at most 4 nodes per facet, then the counts tail 2.
inline constexpr const char* COUNTS_TAIL_TEXT = " 4 2";
// The surface record of a plain surface.
inline constexpr const char* PLAIN_SURFACE_TEXT = "1. 1. 1. 1 1.";

}  // namespace ftx
