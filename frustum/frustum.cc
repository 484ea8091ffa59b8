#include "frustum/frustum.h"

#include <cmath>
#include <cstdint>

#include "model/arith.h"
#include "model/free_form_read.h"
#include "model/free_form_write.h"
#include "model/stop.h"
#include "model/stream.h"

namespace ftx {

namespace {

// The largest N whose 6N + 3 facets still fit a 32-bit count.
constexpr extended MAX_RING_HALF = 357913940;

constexpr const char* plain_surface_text = "1. 1. 1. 1 1.";

}  // namespace

void frustum_main() {
  real height, base_radius, top_radius, requested_facets;

  free_form_write(as_sink(console()), {"FRUSTRUM HEIGHT?"});
  free_form_read(as_source(console()), height);
  free_form_write(as_sink(console()), {"BASE AND TOP RADII?"});
  free_form_read(as_source(console()), base_radius, top_radius);
  free_form_write(as_sink(console()), {"NUMBER OF FACETS?"});
  free_form_read(as_source(console()), requested_facets);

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
  for (int32_t ring = 1; ring <= 2; ++ring) {
    real z, angle, r, x, y;
    z = (ring - 1) * height;
    for (int32_t j = 1; j <= m; ++j) {
      angle = (((j - 1) * pi) * 2) / m;
      r = (((z - height) * (top_radius - base_radius)) / height) + top_radius;
      const cos_sin turn = ext_cos_sin(angle);
      x = -(turn.cos * r);
      y = -(turn.sin * r);
      free_form_write(out, {x, y, z});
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
