// The points of a ring of a generated model (frustum, dish), each written
// as a node record: its x and y, then the z of its ring.
//
// The points of a ring are written in runs of at most POINTS_PER_RUN.  A
// run is worked out as one step with deferred checks (model/deferred_step.h)
// and then written.  When the run raises a stop flag, its points are worked
// out again one by one, checked, each written as soon as it is known, so
// that the run stops at the store that raised the flag, with the records of
// the points before it written.
#pragma once

#include <cstdint>

#include "model/arith.h"
#include "model/deferred_step.h"
#include "model/free_form_write.h"
#include "model/record_sink.h"

namespace ftx {

inline constexpr int32_t POINTS_PER_RUN = 32;

// The position of one ring point in the plane of its ring, under the store
// policy S.
template <class S>
struct ring_point {
  typename S::real x, y;
};

// Writes points `first` to `last` of a ring at height `z`, a run of at most
// POINTS_PER_RUN points.  `point_steps(j, p)` works out point j into `p`, a
// ring_point<S>, under the store policy S: in the deferred pass it writes
// nothing but `p` and variables of the run that the replay writes again.
template <class PointSteps>
void write_ring_points(record_sink& out, real z, int32_t first, int32_t last,
                       PointSteps&& point_steps) {
  if (deferred_step_may_start()) {
    ring_point<deferred_stores> points[POINTS_PER_RUN];
    for (int32_t j = first; j <= last; ++j) point_steps(j, points[j - first]);
    if (deferred_step_succeeded()) {
      for (int32_t j = first; j <= last; ++j) {
        const ring_point<deferred_stores>& p = points[j - first];
        free_form_write(out, {p.x.stored(), p.y.stored(), z});
      }
      return;
    }
  }
  for (int32_t j = first; j <= last; ++j) {
    ring_point<checked_stores> p;
    point_steps(j, p);
    free_form_write(out, {p.x, p.y, z});
  }
}

}  // namespace ftx
