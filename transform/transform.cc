#include "transform/transform.h"

#include <cmath>
#include <cstdint>

#include "model/deferred_step.h"
#include "model/dialogue.h"
#include "model/file_names.h"
#include "model/free_form_write.h"
#include "model/model_file.h"
#include "model/stop.h"
#include "model/stream.h"

namespace ftx {

namespace {

constexpr comment_rule COMMENT_RULE = comment_rule::star_and_three_blanks;

// An angle of smaller magnitude is no rotation at all.
constexpr float SMALLEST_ANGLE = 1.0E-5f;

// The rotation angles as typed, in degrees: the Y angle is asked only
// while the X angle is 0, the Z angle only while both are.
void ask_rotation_angles(axis_values& angles) {
  angles.x = 0.0f;
  angles.y = 0.0f;
  angles.z = 0.0f;
  ask("ROTATION ANGLE (DEGREES) ABOUT X-AXIS?", angles.x);
  if (angles.x != 0.0f) return;
  ask("ROTATION ANGLE (DEGREES) ABOUT Y-AXIS?", angles.y);
  if (angles.y != 0.0f) return;
  ask("ROTATION ANGLE (DEGREES) ABOUT Z-AXIS?", angles.z);
}

// Degrees to radians with the stored pi; a tiny angle becomes 0 first.
void to_radians(real& angle, real pi) {
  if (std::fabs(angle.value()) < SMALLEST_ANGLE) angle = 0.0f;
  angle = angle * pi / 180.0f;
}

void write_node(stream& output, real x, real y, real z) {
  free_form_write(as_sink(output), {x, y, z});
}

// One rotation of transform_node, of the pair (p, q), under the store policy S.
template <class S>
void rotate_pair_steps(typename S::real& p, typename S::real& q, const cos_sin& turn) {
  extended cosine = turn.cos;
  extended sine = turn.sin;
  typename S::real t;
  t = p * cosine - q * sine;
  q = p * sine + q * cosine;
  p = t;
}

// The cosine and the sine of the angle about `axis` (0, 1, 2 for X, Y, Z),
// worked out the first time, so a huge angle stops at node 1 just where
// a fresh computation would.
const cos_sin& turn_about(transformation& t, int axis, real angle) {
  if (!t.turn_known[axis]) {
    t.turns[axis] = ext_cos_sin(angle);
    t.turn_known[axis] = true;
  }
  return t.turns[axis];
}

// transform_node under the store policy S, with `turn(axis, angle)` the
// cosine and the sine of the angle about `axis`.
template <class S, class Turn>
void transform_steps(const transformation& t, Turn&& turn, typename S::real& x,
                     typename S::real& y, typename S::real& z) {
  const axis_values& d = t.dilation_factors;
  const axis_values& s = t.shift_amounts;
  x = (x + s.x) * d.x;
  y = (y + s.y) * d.y;
  z = (z + s.z) * d.z;
  rotate_pair_steps<S>(y, z, turn(0, t.rotation_angles.x));
  rotate_pair_steps<S>(z, x, turn(1, t.rotation_angles.y));
  rotate_pair_steps<S>(x, y, turn(2, t.rotation_angles.z));
}

}  // namespace

// Once node 1 has worked out the turns, each node is one step with
// deferred checks (model/deferred_step.h), run again checked only when
// it raised a stop flag.  Working out a turn is no part of a step: the
// deferred pass reads the turns already known.
void transform_node(transformation& t, real& x, real& y, real& z) {
  if (t.turn_known[0] && t.turn_known[1] && t.turn_known[2] && deferred_step_may_start()) {
    auto known_turn = [&t](int axis, real) -> const cos_sin& { return t.turns[axis]; };
    deferred_real new_x = x, new_y = y, new_z = z;
    transform_steps<deferred_stores>(t, known_turn, new_x, new_y, new_z);
    if (deferred_step_succeeded()) {
      x = new_x.stored();
      y = new_y.stored();
      z = new_z.stored();
      return;
    }
  }
  auto turn = [&t](int axis, real angle) -> const cos_sin& { return turn_about(t, axis, angle); };
  transform_steps<checked_stores>(t, turn, x, y, z);
}

void transform_main() {
  file_name input_name{};
  file_name output_name{};
  transformation t;
  real pi;
  int32_t format_version = 0;
  model_counts counts;
  real x, y, z;

  pi = 4.0f * ext_atan(1.0f);
  transform_file_names(input_name, output_name);
  axis_values& d = t.dilation_factors;
  ask("X, Y, AND Z DILATION FACTORS?", d.x, d.y, d.z);
  axis_values& s = t.shift_amounts;
  ask("X, Y, AND Z SHIFT AMOUNTS?", s.x, s.y, s.z);
  axis_values& a = t.rotation_angles;
  ask_rotation_angles(a);
  to_radians(a.x, pi);
  to_radians(a.y, pi);
  to_radians(a.z, pi);
  transform_extend_names(input_name, output_name);

  stream& input = open_must_exist(name_text(input_name));
  stream& output = open_create_or_overwrite(name_text(output_name));

  // The header, copied as it is read.
  find_title_line(input, &output, COMMENT_RULE);
  scratch_parse(input, next_record_line(input, &output, COMMENT_RULE), format_version);
  read_counts(input, next_record_line(input, &output, COMMENT_RULE), format_version, counts);
  copy_surface_records(input, &output, COMMENT_RULE, counts.surface_count);

  // The node block, written again; the lines before node 1 are left out.
  scratch_parse(input, next_record_line(input, nullptr, COMMENT_RULE), x, y, z);
  transform_node(t, x, y, z);
  write_node(output, x, y, z);
  for (int64_t k = 2; k <= counts.node_count; ++k) {
    read_node_record(input, x, y, z);
    transform_node(t, x, y, z);
    write_node(output, x, y, z);
  }

  copy_remaining_lines(input, output);
  close_file(input);
  close_file(output);
  stop_program();
}

}  // namespace ftx
