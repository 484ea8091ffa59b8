// The geometry that modelfix applies to a model: the area and unit normal
// of a triangle, the area of a facet as a fan of triangles from its first
// corner, the orientation check, and the extents of the model.  Every
// value that the steps store is a `real`, rounded to single precision
// there; a value beyond the single-precision range ends the program with
// the floating-point error stop.
#pragma once

#include <cstdint>
#include <span>

#include "model/arith.h"

namespace ftx {

// Bounds the two edges that meet at the first corner, and the sine of the
// angle there.
inline constexpr float DEGENERACY_LIMIT = 1.0e-5f;
// The start of the minima of the extents (the maxima start at its
// negative).
inline constexpr float EXTENT_START = 1.0e30f;

struct point {
  real x, y, z;
};

// A unit normal, or three zeros when the triangle has none (its reals of
// the type `R`, so that a step run with deferred checks has one too).
template <class R>
struct basic_unit_normal {
  R ux, uy, uz;
};
using unit_normal = basic_unit_normal<real>;

// The positions of the nodes, by node number: entry 0 of each array is
// node 1.  The caller sees to it that every node number asked for has an
// entry.
struct node_positions {
  std::span<const real> x, y, z;
  point at(int32_t node_number) const {
    size_t i = static_cast<size_t>(node_number) - 1;
    return {x[i], y[i], z[i]};
  }
};

// Adds the area of the facet's first triangle (list entries 1, 2, 3) to
// `total_area` and gives its unit normal, which points to the side from
// which the three corners run counter-clockwise.  A triangle whose edge
// 1 2 or 1 3, or whose sine at corner 1, is below DEGENERACY_LIMIT has a
// zero normal, and so has one whose normal comes out of zero length; a
// facet of fewer than three corners adds nothing and has a zero normal.
// `vertex_list` holds the facet's node numbers, as many as its vertex
// count.
void add_first_triangle(std::span<const int32_t> vertex_list,
                        const node_positions& nodes, real& total_area,
                        unit_normal& normal);

// Adds the areas of the other triangles of the fan, (1, k, k + 1) for
// k = 3 to n - 1 in this order, each to `total_area` on its own.
void add_rest_of_fan(std::span<const int32_t> vertex_list,
                     const node_positions& nodes, real& total_area);

// The position of the facet's first corner, or the origin for a facet
// without corners (whose normal is zero, and so its dot).
inline point first_corner(std::span<const int32_t> vertex_list, const node_positions& nodes) {
  return vertex_list.empty() ? point{} : nodes.at(vertex_list[0]);
}

// The orientation check's value for a facet whose first corner is at
// `first` and whose first triangle has the normal `normal`: below 0.0 when
// the normal points toward the origin, so that the facet is to be reversed.
real orientation_dot(const point& first, const unit_normal& normal);

// The facet steps of one facet as one step with deferred checks (see
// model/deferred_step.h): add_first_triangle, then orientation_dot of its
// first_corner when `dot` is given, then add_rest_of_fan.  True when the
// step has succeeded, with `total_area` and `*dot` set as the facet steps
// set them; false, with nothing changed, when the facet steps must run
// checked, one by one.
bool facet_steps_deferred(std::span<const int32_t> vertex_list, const node_positions& nodes,
                          real& total_area, real* dot);

// True when a facet with this orientation_dot is written reversed.
inline bool is_reversed(real dot) { return dot < 0.0f; }

struct model_extents {
  real x_min, x_max, y_min, y_max, z_min, z_max;
};

// Gives the extents their start values: the minima EXTENT_START, the
// maxima its negative.
void start_extents(model_extents& extents);

// Widens the extents by one node: six strict comparisons, in the order
// x, y, z below the minima, then x, y, z above the maxima.
void update_extents(model_extents& extents, real x, real y, real z);

}  // namespace ftx
