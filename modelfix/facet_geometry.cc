#include "modelfix/facet_geometry.h"

#include <type_traits>

#include "model/deferred_step.h"

namespace ftx {

namespace {

// The length of the edge from (x0, y0, z0) to (x1, y1, z1): the squares
// summed in extended precision, in the order x, y, z.
template <class S>
extended edge_length(real x0, real y0, real z0, real x1, real y1, real z1) {
  return S::sqrt(((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0)) + (z1 - z0) * (z1 - z0));
}

template <class R>
void set_zero(basic_unit_normal<R>& normal) {
  normal.ux = 0.0f;
  normal.uy = 0.0f;
  normal.uz = 0.0f;
}

// Whether the stores of a triangle's normal can raise no stop flag: with
// every coordinate of its corners within NORMAL_SAFE_COORDINATE (1e10),
// the cross product is at most 8e20; the degeneracy limit of the edges and
// the sine (1e-5 each) keep its quotients below 8e35, their length below
// 1.4e36, and the unit normal below 1 and a rounding.  A step with deferred
// checks may then leave out a normal that nobody uses.
inline constexpr float NORMAL_SAFE_COORDINATE = 1.0e10f;

bool normal_is_safe(const point& p1, const point& p2, const point& p3) {
  for (const point* p : {&p1, &p2, &p3})
    for (float v : {p->x.value(), p->y.value(), p->z.value()})
      if (!(__builtin_fabsf(v) <= NORMAL_SAFE_COORDINATE)) return false;
  return true;
}

// The area of the triangle p1 p2 p3 (never negative) and its unit normal,
// which points to the side from which p1, p2, p3 run counter-clockwise,
// under the store policy S (see model/deferred_step.h).  A triangle whose
// edge p1 p2 or p1 p3, or whose sine at p1, is below DEGENERACY_LIMIT has
// a zero normal; so has one whose normal comes out of zero length.
// Without `normal_wanted`, the steps end with the area: only for a step with
// deferred checks whose triangle has normal_is_safe and whose normal is
// not used.
template <class S>
void triangle_steps(const point& p1, const point& p2, const point& p3, typename S::real& area,
                    basic_unit_normal<typename S::real>& normal, bool normal_wanted = true) {
  using R = typename S::real;
  set_zero(normal);
  area = 0.0f;

  // The edges P1P2, P2P3 and P1P3.
  R a = edge_length<S>(p2.x, p2.y, p2.z, p1.x, p1.y, p1.z);
  R b = edge_length<S>(p2.x, p2.y, p2.z, p3.x, p3.y, p3.z);
  R c = edge_length<S>(p1.x, p1.y, p1.z, p3.x, p3.y, p3.z);
  if (c < DEGENERACY_LIMIT || a < DEGENERACY_LIMIT) return;

  // The angle at P1, by the law of cosines.
  R cos_a = (((a * a + c * c) - b * b) / 2.0f) / a / c;
  if (cos_a > 1.0f) cos_a = 1.0f;
  if (cos_a < -1.0f) cos_a = -1.0f;
  R sin_a = S::sqrt(1.0f - cos_a * cos_a);
  R h = c * sin_a;
  area = (h * a) / 2.0f;
  if (sin_a < DEGENERACY_LIMIT || !normal_wanted) return;

  // (P2 - P1) x (P3 - P1), scaled by its length in exact arithmetic.
  R nx = (p2.y - p1.y) * (p3.z - p1.z) - (p2.z - p1.z) * (p3.y - p1.y);
  R ny = (p2.z - p1.z) * (p3.x - p1.x) - (p2.x - p1.x) * (p3.z - p1.z);
  R nz = (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
  normal.ux = nx / a / c / sin_a;
  normal.uy = ny / a / c / sin_a;
  normal.uz = nz / a / c / sin_a;

  R d = S::sqrt((normal.ux * normal.ux + normal.uy * normal.uy) + normal.uz * normal.uz);
  // Three corners on one line whose rounded edges still give an angle:
  // the cross product is zero and there is nothing to normalise.
  if (d == 0.0f) {
    set_zero(normal);
    return;
  }
  normal.ux = normal.ux / d;
  normal.uy = normal.uy / d;
  normal.uz = normal.uz / d;
}

// The facet steps under the store policy S.
template <class S>
void first_triangle_steps(std::span<const int32_t> vertex_list, const node_positions& nodes,
                          typename S::real& total_area,
                          basic_unit_normal<typename S::real>& normal) {
  if (vertex_list.size() < 3) {
    set_zero(normal);
    return;
  }
  typename S::real area;
  triangle_steps<S>(nodes.at(vertex_list[0]), nodes.at(vertex_list[1]), nodes.at(vertex_list[2]),
                    area, normal);
  total_area = area + total_area;
}

template <class S>
void rest_of_fan_steps(std::span<const int32_t> vertex_list, const node_positions& nodes,
                       typename S::real& total_area) {
  if (vertex_list.size() < 4) return;
  point first = nodes.at(vertex_list[0]);
  for (size_t k = 3; k < vertex_list.size(); ++k) {
    typename S::real area;
    basic_unit_normal<typename S::real> normal;
    point second = nodes.at(vertex_list[k - 1]), third = nodes.at(vertex_list[k]);
    // Only the area of these triangles is used: checked, their normals'
    // stores are made all the same.
    bool normal_wanted =
        std::is_same_v<S, checked_stores> || !normal_is_safe(first, second, third);
    triangle_steps<S>(first, second, third, area, normal, normal_wanted);
    total_area = area + total_area;
  }
}

template <class R>
R orientation_dot_of(const point& first, const basic_unit_normal<R>& normal) {
  R dot = (first.x * normal.ux + first.y * normal.uy) + first.z * normal.uz;
  return dot;
}

}  // namespace

void add_first_triangle(std::span<const int32_t> vertex_list,
                        const node_positions& nodes, real& total_area,
                        unit_normal& normal) {
  first_triangle_steps<checked_stores>(vertex_list, nodes, total_area, normal);
}

void add_rest_of_fan(std::span<const int32_t> vertex_list,
                     const node_positions& nodes, real& total_area) {
  rest_of_fan_steps<checked_stores>(vertex_list, nodes, total_area);
}

real orientation_dot(const point& first, const unit_normal& normal) {
  return orientation_dot_of(first, normal);
}

bool facet_steps_deferred(std::span<const int32_t> vertex_list, const node_positions& nodes,
                          real& total_area, real* dot) {
  if (!deferred_step_may_start()) return false;
  deferred_real total = total_area;
  basic_unit_normal<deferred_real> normal;
  deferred_real facet_dot;
  first_triangle_steps<deferred_stores>(vertex_list, nodes, total, normal);
  if (dot) facet_dot = orientation_dot_of(first_corner(vertex_list, nodes), normal);
  rest_of_fan_steps<deferred_stores>(vertex_list, nodes, total);
  if (!deferred_step_succeeded()) return false;
  total_area = total.stored();
  if (dot) *dot = facet_dot.stored();
  return true;
}

void start_extents(model_extents& extents) {
  extents.x_min = EXTENT_START;
  extents.y_min = EXTENT_START;
  extents.z_min = EXTENT_START;
  extents.x_max = -EXTENT_START;
  extents.y_max = -EXTENT_START;
  extents.z_max = -EXTENT_START;
}

void update_extents(model_extents& extents, real x, real y, real z) {
  if (x < extents.x_min) extents.x_min = x;
  if (y < extents.y_min) extents.y_min = y;
  if (z < extents.z_min) extents.z_min = z;
  if (x > extents.x_max) extents.x_max = x;
  if (y > extents.y_max) extents.y_max = y;
  if (z > extents.z_max) extents.z_max = z;
}

}  // namespace ftx
