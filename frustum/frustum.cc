#include "frustum/frustum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/arith.h"
#include "model/deferred_step.h"
#include "model/dialogue.h"
#include "model/free_form_write.h"
#include "model/stop.h"
#include "model/stream.h"

namespace ftx {

namespace {

// The largest N whose 6N + 3 facets still fit a 32-bit count.
constexpr extended MAX_RING_HALF = 357913940;

constexpr const char* plain_surface_text = "1. 1. 1. 1 1.";

// The values that every point of a ring is computed from.
struct ring {
  real pi, z, height, base_radius, top_radius;
  int32_t m;
};

// The reals of one ring point, under the store policy S.
template <class S>
struct ring_point {
  typename S::real angle, r, x, y;
};

// Point j of the ring: its angle, the radius of its ring and its position.
template <class S>
void ring_point_steps(const ring& g, int32_t j, ring_point<S>& p) {
  p.angle = (((j - 1) * g.pi) * 2) / g.m;
  p.r = (((g.z - g.height) * (g.top_radius - g.base_radius)) / g.height) + g.top_radius;
  const cos_sin turn = S::cos_and_sin(p.angle);
  p.x = -(turn.cos * p.r);
  p.y = -(turn.sin * p.r);
}

// The points of one run of a ring are worked out together, as one step
// with deferred checks (model/deferred_step.h), and then written.
constexpr int32_t POINTS_PER_STEP = 32;

// Writes points `first` to `last` of the ring.  When the run of them
// raises a stop flag, they are worked out again one by one, checked, each
// written as soon as it is known, so that the run stops just where it
// always did.
void write_ring_points(record_sink& out, const ring& g, int32_t first, int32_t last) {
  if (deferred_step_may_start()) {
    ring_point<deferred_stores> points[POINTS_PER_STEP];
    for (int32_t j = first; j <= last; ++j) ring_point_steps(g, j, points[j - first]);
    if (deferred_step_succeeded()) {
      for (int32_t j = first; j <= last; ++j) {
        const ring_point<deferred_stores>& p = points[j - first];
        free_form_write(out, {p.x.stored(), p.y.stored(), g.z});
      }
      return;
    }
  }
  for (int32_t j = first; j <= last; ++j) {
    ring_point<checked_stores> p;
    ring_point_steps(g, j, p);
    free_form_write(out, {p.x, p.y, g.z});
  }
}

}  // namespace

void frustum_main() {
  real height, base_radius, top_radius, requested_facets;

  ask("FRUSTRUM HEIGHT?", height);
  ask("BASE AND TOP RADII?", base_radius, top_radius);
  ask("NUMBER OF FACETS?", requested_facets);

  // The counts.  A request whose truncation is below 1 gives one half
  // ring, however negative; one whose facets would not fit a 32-bit count
  // is refused before anything is written.
  extended quotient = ((requested_facets - 3) / 6) + 0.001f;
  fp_check();
  extended truncated = truncl(quotient);
  int32_t n = 1;
  if (truncated > MAX_RING_HALF) stop_program("NUMBER OF FACETS TOO LARGE.", 1);
  if (truncated >= 1) n = to_int32(quotient);
  int32_t m = 2 * n + 1;  // points on each ring
  int32_t node_count = 2 * m + 2;
  int32_t facet_count = 3 * m;
  real pi;
  pi = ext_atan(1) * 4;

  stream& file = open_create_or_overwrite("FRUSTRUM.FTX");
  record_sink& out = as_sink(file);
  free_form_write(out, {"FRUSTRUM"});
  free_form_write(out, {"4"});
  free_form_write(out, {"1 ", node_count, facet_count, " 4 2"});
  free_form_write(out, {plain_surface_text});
  free_form_write(out, {0.0f, 0.0f, 0.0f});

  // The base ring at z = 0, then the top ring at z = height.
  for (int32_t ring_number = 1; ring_number <= 2; ++ring_number) {
    ring g{pi, real(), height, base_radius, top_radius, m};
    g.z = (ring_number - 1) * height;
    for (int32_t j = 1; j <= m; j += POINTS_PER_STEP)
      write_ring_points(out, g, j, std::min(m, j + POINTS_PER_STEP - 1));
  }
  free_form_write(out, {0.0f, 0.0f, height});

  // Base triangles, side quadrilaterals, top triangles; each runs
  // counter-clockwise seen from outside.
  for (int32_t k = 1; k <= m - 1; ++k) free_form_write(out, {"3 1 ", k + 2, k + 1, " 1"});
  free_form_write(out, {"3 1 2 ", m + 1, " 1"});
  for (int32_t k = 3; k <= m + 1; ++k) free_form_write(out, {"4 1 ", k + m, k + m - 1, k - 1, k});
  free_form_write(out, {"4 1 ", m + 2, 2 * m + 1, m + 1, " 2"});
  for (int32_t k = node_count - m; k <= node_count - 2; ++k)
    free_form_write(out, {"3 1 ", node_count, k, k + 1});
  free_form_write(out, {"3 1 ", node_count, node_count - 1, node_count - m});

  close_file(file);
  stop_program();
}

}  // namespace ftx
