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
};

// Rotates the pair (p, q) in place by the angle a (radians), right-handed:
// p cos a - q sin a, p sin a + q cos a, both from the old p and q.
void rotate_pair(real& p, real& q, real a);

// Shifts, scales and rotates the node (x, y, z) in place.
void transform_node(const transformation& t, real& x, real& y, real& z);

// The whole program (run it with run_program or program_main).
void transform_main();

}  // namespace ftx
