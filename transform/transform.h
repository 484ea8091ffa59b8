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

// Rotates the pair (p, q) in place by the angle a (radians), right-handed:
// p cos a - q sin a, p sin a + q cos a, both from the old p and q.
void rotate_pair(real& p, real& q, real a);
// The same with the cosine and the sine of the angle given.
void rotate_pair(real& p, real& q, const cos_sin& turn);

// Shifts, scales and rotates the node (x, y, z) in place.
void transform_node(transformation& t, real& x, real& y, real& z);

// The whole program (run it with run_program or program_main).
void transform_main();

}  // namespace ftx
