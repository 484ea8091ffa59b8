// transform: reads a model file and writes a copy in which every node is
// shifted, scaled and then rotated about one coordinate axis.  The lines
// before and after the node block pass through as text, except the comment
// and blank lines just before node 1, which are left out.
#pragma once

#include "model/arith.h"

namespace ftx {

// Three values, one for each axis.
struct axis_values {
  real x, y, z;
};

// What transform_node does to a node: (coordinate + shift) × dilation,
// then the rotations about X, Y and Z by the angles in radians.
struct transformation {
  axis_values dilation_factors;
  axis_values shift_amounts;
  axis_values rotation_angles;
  // The cosine and the sine of each angle, worked out where the first
  // node needs them and kept for the others (every node turns alike).
  cos_sin turns[3];
  bool turn_known[3] = {false, false, false};
};

// Shifts, scales and rotates the node (x, y, z) in place.  Each rotation
// turns its pair (p, q) right-handed by the angle a: p cos a - q sin a,
// p sin a + q cos a, both from the old p and q.
void transform_node(transformation& t, real& x, real& y, real& z);

// The whole program (run it with run_program or program_main).
void transform_main();

}  // namespace ftx
