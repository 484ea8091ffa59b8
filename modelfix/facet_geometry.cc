#include "modelfix/facet_geometry.h"

namespace ftx {

namespace {

// The length of the edge from (x0, y0, z0) to (x1, y1, z1): the squares
// summed in extended precision, in the order x, y, z.
extended edge_length(real x0, real y0, real z0, real x1, real y1, real z1) {
  return ext_sqrt(((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0)) +
                  (z1 - z0) * (z1 - z0));
}

void set_zero(unit_normal& normal) {
  normal.ux = 0.0f;
  normal.uy = 0.0f;
  normal.uz = 0.0f;
}

}  // namespace

void triangle_area_normal(const point& p1, const point& p2, const point& p3,
                          real& area, unit_normal& normal) {
  set_zero(normal);
  area = 0.0f;

  // The edges P1P2, P2P3 and P1P3.
  real a = edge_length(p2.x, p2.y, p2.z, p1.x, p1.y, p1.z);
  real b = edge_length(p2.x, p2.y, p2.z, p3.x, p3.y, p3.z);
  real c = edge_length(p1.x, p1.y, p1.z, p3.x, p3.y, p3.z);
  if (c < DEGENERACY_LIMIT || a < DEGENERACY_LIMIT) return;

  // The angle at P1, by the law of cosines.
  real cos_a = (((a * a + c * c) - b * b) / 2.0f) / a / c;
  if (cos_a > 1.0f) cos_a = 1.0f;
  if (cos_a < -1.0f) cos_a = -1.0f;
  real sin_a = ext_sqrt(1.0f - cos_a * cos_a);
  real h = c * sin_a;
  area = (h * a) / 2.0f;
  if (sin_a < DEGENERACY_LIMIT) return;

  // (P2 - P1) x (P3 - P1), scaled by its length in exact arithmetic.
  real nx = (p2.y - p1.y) * (p3.z - p1.z) - (p2.z - p1.z) * (p3.y - p1.y);
  real ny = (p2.z - p1.z) * (p3.x - p1.x) - (p2.x - p1.x) * (p3.z - p1.z);
  real nz = (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
  normal.ux = nx / a / c / sin_a;
  normal.uy = ny / a / c / sin_a;
  normal.uz = nz / a / c / sin_a;

  real d = ext_sqrt((normal.ux * normal.ux + normal.uy * normal.uy) +
                    normal.uz * normal.uz);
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

void add_first_triangle(std::span<const int32_t> vertex_list,
                        const node_positions& nodes, real& total_area,
                        unit_normal& normal) {
  if (vertex_list.size() < 3) {
    set_zero(normal);
    return;
  }
  real area;
  triangle_area_normal(nodes.at(vertex_list[0]), nodes.at(vertex_list[1]),
                       nodes.at(vertex_list[2]), area, normal);
  total_area = area + total_area;
}

void add_rest_of_fan(std::span<const int32_t> vertex_list,
                     const node_positions& nodes, real& total_area) {
  if (vertex_list.size() < 4) return;
  point first = nodes.at(vertex_list[0]);
  for (size_t k = 3; k < vertex_list.size(); ++k) {
    real area;
    unit_normal normal;
    triangle_area_normal(first, nodes.at(vertex_list[k - 1]),
                         nodes.at(vertex_list[k]), area, normal);
    total_area = area + total_area;
  }
}

real orientation_dot(const point& first, const unit_normal& normal) {
  real dot = (first.x * normal.ux + first.y * normal.uy) + first.z * normal.uz;
  return dot;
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
