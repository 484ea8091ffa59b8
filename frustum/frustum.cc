#include "frustum/frustum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/arith.h"
#include "model/dialogue.h"
#include "model/free_form_write.h"
#include "model/generated_model.h"
#include "model/ring_points.h"
#include "model/stop.h"
#include "model/stream.h"

namespace ftx {

namespace {

// The largest N whose 6N + 3 facets still fit a 32-bit count.
constexpr extended MAX_RING_HALF = 357913940;

// The values that every point of a ring is computed from.
struct ring {
  real pi, z, height, base_radius, top_radius;
  int32_t m;
};

// Point j of the ring under the store policy S: its angle, the radius of
// its ring, then its position, the cosine and the sine of the angle times
// the radius, each negated.
template <class S>
void point_steps(const ring& g, int32_t j, ring_point<S>& p) {
  typename S::real angle, r;
  angle = (((j - 1) * g.pi) * 2) / g.m;
  r = (((g.z - g.height) * (g.top_radius - g.base_radius)) / g.height) + g.top_radius;
  const cos_sin turn = S::cos_and_sin(angle);
  p.x = -(turn.cos * r);
  p.y = -(turn.sin * r);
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
  free_form_write(out, {FORMAT_VERSION_TEXT});
  free_form_write(out, {"1 ", node_count, facet_count, COUNTS_TAIL_TEXT});
  free_form_write(out, {PLAIN_SURFACE_TEXT});
  free_form_write(out, {0.0f, 0.0f, 0.0f});

  // The base ring at z = 0, then the top ring at z = height.
  for (int32_t ring_number = 1; ring_number <= 2; ++ring_number) {
    ring g{pi, real(), height, base_radius, top_radius, m};
    g.z = (ring_number - 1) * height;
    for (int32_t first = 1; first <= m; first += POINTS_PER_RUN) {
      write_ring_points(out, g.z, first, std::min(m, first + POINTS_PER_RUN - 1),
                        [&g]<class S>(int32_t j, ring_point<S>& p) { point_steps(g, j, p); });
    }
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
