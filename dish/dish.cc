#include "dish/dish.h"

#include <algorithm>
#include <vector>

#include "model/arith.h"
#include "model/dialogue.h"
#include "model/free_form_write.h"
#include "model/generated_model.h"
#include "model/ring_points.h"
#include "model/stop.h"
#include "model/stream.h"

namespace ftx {
namespace {

// The texts of the records that never change.
constexpr const char* PLAIN_TITLE_TEXT = "PARABOLA";
constexpr const char* HORN_TITLE_TEXT = "PARABOLIC DISH WITH PYRAMIDAL HORN FEED";
constexpr const char* DISH_SURFACE_TEXT = ".8 2. .1 3 .2";
constexpr const char* APEX_NODE_TEXT = "0. 0. 0.";
// The openings of the facet records: vertex count, surface number and,
// for the fan, the apex (and point 1 of ring 1 for its closing triangle).
constexpr const char* FAN_TRIANGLE_TEXT = "3 1 1 ";
constexpr const char* FAN_CLOSING_TEXT = "3 1 1 2 ";
constexpr const char* BAND_QUADRILATERAL_TEXT = "4 1 ";
constexpr const char* HORN_QUADRILATERAL_TEXT = "4 2 ";

constexpr const char* TOO_MANY_FACETS_MESSAGE = "NUMBER OF FACETS IN PARABOLA TOO LARGE.";

// The values of one run, all zero at its start.
struct dish_values {
  real diameter;
  real focal_length;
  real dish_radius;
  real requested_facets;
  int32_t ring_count = 0;
  int32_t ring_node_count = 0;
  int32_t dish_node_count = 0;
  int32_t with_horn = 0;
  int32_t horn_back_covered = 0;
  real pi;
};

// Questions 1 to 4, with the ring count worked out between 2 and 3.
void ask_for_dish(dish_values& v) {
  v.pi = 4.0f * ext_atan(1.0f);

  ask("DIAMETER AND FOCAL LENGTH OF PARABOLA?", v.diameter, v.focal_length);
  v.dish_radius = v.diameter / 2.0f;

  ask("NUMBER OF FACETS IN PARABOLA?", v.requested_facets);
  // N rings of N points give N x N facets: the largest square not above
  // the request, reached already from 0.001 below a whole root.
  v.requested_facets = ext_sqrt(v.requested_facets);
  extended rings = v.requested_facets + 0.001f;
  // More rings would give more nodes than a 32-bit count holds.
  if (rings >= MAX_RING_COUNT + 1) stop_program(TOO_MANY_FACETS_MESSAGE, 1);
  v.ring_count = to_int32(rings);
  v.ring_node_count = v.ring_count * v.ring_count;
  v.dish_node_count = v.ring_node_count + 1;

  ask("INPUT AN INTEGER 1 IF YOU WANT A PYRAMIDAL HORN AT THE FOCAL POINT.", v.with_horn);
  if (v.with_horn != 1) v.with_horn = 0;

  v.horn_back_covered = 0;
  if (v.with_horn == 1) {
    ask("INPUT ANOTHER INTEGER 1 IF YOU WANT THE BACK OF THE HORN COVERED.",
        v.horn_back_covered);
    if (v.horn_back_covered != 1) v.horn_back_covered = 0;
  }
}

// Title, version, counts, surface records and node 1, the apex.
void write_header(record_sink& model, const dish_values& v) {
  int32_t surface_count = v.with_horn + 1;
  int32_t node_count = v.dish_node_count + 8 * v.with_horn;
  int32_t facet_count = v.ring_node_count + 4 * v.with_horn + v.horn_back_covered;
  free_form_write(model, {v.with_horn == 1 ? HORN_TITLE_TEXT : PLAIN_TITLE_TEXT});
  free_form_write(model, {FORMAT_VERSION_TEXT});
  free_form_write(model, {surface_count, node_count, facet_count, COUNTS_TAIL_TEXT});
  free_form_write(model, {DISH_SURFACE_TEXT});
  if (v.with_horn == 1) free_form_write(model, {PLAIN_SURFACE_TEXT});
  free_form_write(model, {APEX_NODE_TEXT});
}

// The cosine and the sine of the angle of each point: every ring has the
// same angles, so ring 1 works them out and the other rings take them from
// here.  Entry j - 1 is point j.
using point_turns = std::vector<cos_sin>;

// Ring 1, of radius `ring_radius`: each point stores its angle and works
// out its cosine and sine, which go to `turns` once its run is written.
void write_first_ring(record_sink& model, const dish_values& v, real ring_radius,
                      real ring_height, point_turns& turns) {
  const int32_t n = v.ring_count;
  for (int32_t first = 1; first <= n; first += POINTS_PER_RUN) {
    const int32_t last = std::min(n, first + POINTS_PER_RUN - 1);
    cos_sin run_turns[POINTS_PER_RUN];
    write_ring_points(model, ring_height, first, last,
                      [&]<class S>(int32_t j, ring_point<S>& p) {
                        typename S::real point_angle;
                        point_angle = (j - 1) * v.pi * 2.0f / n;
                        cos_sin& turn = run_turns[j - first];
                        turn = S::cos_and_sin(point_angle);
                        p.x = turn.cos * ring_radius;
                        p.y = turn.sin * ring_radius;
                      });
    std::copy(run_turns, run_turns + (last - first + 1), turns.begin() + (first - 1));
  }
}

// A ring after ring 1, of radius `ring_radius`: its points at the angles
// of ring 1.
void write_outer_ring(record_sink& model, const dish_values& v, real ring_radius,
                      real ring_height, const point_turns& turns) {
  const int32_t n = v.ring_count;
  for (int32_t first = 1; first <= n; first += POINTS_PER_RUN) {
    write_ring_points(model, ring_height, first, std::min(n, first + POINTS_PER_RUN - 1),
                      [&]<class S>(int32_t j, ring_point<S>& p) {
                        const cos_sin& turn = turns[j - 1];
                        p.x = turn.cos * ring_radius;
                        p.y = turn.sin * ring_radius;
                      });
  }
}

// Rings 1 (innermost) to N (the rim), each from the angle 0 counter-
// clockwise seen from +Z.
void write_rings(record_sink& model, const dish_values& v) {
  const int32_t n = v.ring_count;
  point_turns turns(static_cast<size_t>(n));
  real ring_radius;
  real ring_height;
  for (int32_t i = 1; i <= n; ++i) {
    ring_radius = i * v.dish_radius / n;
    ring_height = ring_radius * ring_radius / 4.0f / v.focal_length;
    // A focal length this long stands for a flat disc.
    if (v.focal_length >= 1.0E30f) ring_height = 0.0f;
    if (i == 1)
      write_first_ring(model, v, ring_radius, ring_height, turns);
    else
      write_outer_ring(model, v, ring_radius, ring_height, turns);
  }
}

// The eight corners of the horn: its open mouth in the focal plane, then
// its back, a third as wide, beyond it.
void write_horn_nodes(record_sink& model, const dish_values& v) {
  real horn_mouth_half_width = v.dish_radius / 10.0f;
  real horn_back_half_width = horn_mouth_half_width / 3.0f;
  real horn_length = horn_mouth_half_width * 3.0f;
  real back_height = v.focal_length + horn_length;
  const float a = horn_mouth_half_width.value();
  const float b = horn_back_half_width.value();
  const float mouth = v.focal_length.value();
  const float back = back_height.value();
  const float corners[8][3] = {
      {-a, -a, mouth}, {a, -a, mouth}, {a, a, mouth}, {-a, a, mouth},
      {-b, -b, back},  {b, -b, back},  {b, b, back},  {-b, b, back},
  };
  for (const auto& corner : corners) free_form_write(model, {corner[0], corner[1], corner[2]});
}

// The centre fan and the bands, every facet clockwise seen from +Z.
// Without a ring there is no dish facet at all.
void write_dish_facets(record_sink& model, const dish_values& v) {
  const int32_t n = v.ring_count;
  if (n < 1) return;
  for (int32_t j = 1; j <= n - 1; ++j) free_form_write(model, {FAN_TRIANGLE_TEXT, j + 2, j + 1});
  free_form_write(model, {FAN_CLOSING_TEXT, n + 1});

  for (int32_t i = 2; i <= n; ++i) {
    // Node of point 1 of ring i - 1; point j of ring i is `first + j - 1 + n`.
    const int32_t first = (i - 2) * n + 2;
    for (int32_t j = 1; j <= n - 1; ++j) {
      int32_t a = first + j - 1;
      free_form_write(model, {BAND_QUADRILATERAL_TEXT, a, a + 1, a + n + 1, a + n});
    }
    int32_t last = first + n - 1;
    free_form_write(model, {BAND_QUADRILATERAL_TEXT, last, first, first + n, last + n});
  }
}

// The four sides of the horn and, when asked for, its back; the mouth is
// left open toward the dish.
void write_horn_facets(record_sink& model, const dish_values& v) {
  const int32_t h = v.dish_node_count;
  free_form_write(model, {HORN_QUADRILATERAL_TEXT, h + 1, h + 5, h + 8, h + 4});
  free_form_write(model, {HORN_QUADRILATERAL_TEXT, h + 2, h + 6, h + 5, h + 1});
  free_form_write(model, {HORN_QUADRILATERAL_TEXT, h + 2, h + 3, h + 7, h + 6});
  free_form_write(model, {HORN_QUADRILATERAL_TEXT, h + 4, h + 8, h + 7, h + 3});
  if (v.horn_back_covered == 1)
    free_form_write(model, {HORN_QUADRILATERAL_TEXT, h + 5, h + 6, h + 7, h + 8});
}

}  // namespace

void dish_main() {
  dish_values v;
  ask_for_dish(v);

  stream& file = open_create_or_overwrite(DISH_FILE_NAME);
  record_sink& model = as_sink(file);
  write_header(model, v);
  write_rings(model, v);
  if (v.with_horn == 1) write_horn_nodes(model, v);
  write_dish_facets(model, v);
  if (v.with_horn == 1) write_horn_facets(model, v);
  close_file(file);
  stop_program();
}

}  // namespace ftx
