// Steps run with the flag reads deferred.
//
// A step is a stretch of arithmetic whose only effect is its stores into
// variables it owns: no output, no reads, no stops of its own (one
// triangle's area and normal, a run of ring points, one transformed node).
// Reading the flags after every store makes the x87 unit drain its
// pipeline each time, so a run of independent divisions and square roots
// is done one after the other.  A step is therefore written once, as a
// template over a store policy, and run twice at most:
//
// - first with `deferred_stores`: every store rounds exactly as the store
//   of a `real` but reads no flags; a square root of a negative number,
//   or a sine or cosine of a huge argument, does not stop but raises the
//   invalid flag.  One check at the end tells whether a stop flag came up.
//   When none did, no store of the step would have stopped, and the step
//   has succeeded: its results are the values the checked stores give.
// - otherwise the stop flags are cleared and the step runs again from the
//   same inputs with `checked_stores`, every store checked: it stops at the
//   store, and with the stop, where the checked code stops.
//
// A flag already raised before the step (by a comparison) must stop the
// step at its first checked store, so a step runs checked straight away
// when a stop flag is raised at its start.  The deferred pass writes no
// shared state: it keeps its results in variables of its own, taken over
// only once the step has succeeded, so that the replay reads its inputs as
// they were.
//
//   if (deferred_step_may_start()) {
//     deferred_stores::real a;
//     some_step<deferred_stores>(inputs, a);
//     if (deferred_step_succeeded()) { result = a.stored(); return; }
//   }
//   some_step<checked_stores>(inputs, result);
#pragma once

#include "model/arith.h"

namespace ftx {

// A single-precision variable of a step run with deferred checks: a store
// rounds once from extended to single precision, as the store of a `real`
// does, and leaves the flags for the check at the end of the step.
class deferred_real {
 public:
  deferred_real() = default;
  deferred_real(extended value) : value_(rounded(value)) {}
  deferred_real& operator=(extended value) {
    value_ = rounded(value);
    return *this;
  }
  deferred_real(const real& value) : value_(value.value()) {}
  operator extended() const { return value_; }
  // The value as a real, once the step has succeeded.
  real stored() const { return real::exactly(value_); }

 private:
  static float rounded(extended value) {
    float stored = static_cast<float>(value);
    // Keeps the rounding (and the flags it raises) even where the value is
    // not used, and before the check at the end of the step.
    asm volatile("" : "+m"(stored));
    return stored;
  }
  float value_ = 0.0f;
};

// The store policy of the checked pass: the arithmetic as everywhere else.
struct checked_stores {
  using real = ftx::real;
  static extended sqrt(extended x) { return ext_sqrt(x); }
  static cos_sin cos_and_sin(extended x) { return ext_cos_sin(x); }
};

// The store policy of the deferred pass.
struct deferred_stores {
  using real = deferred_real;
  // The x87 square root: a negative argument (below -0) raises invalid.
  static extended sqrt(extended x) {
    asm("fsqrt" : "+t"(x));
    return x;
  }
  // A huge argument, which would stop the checked pass, raises invalid.
  static cos_sin cos_and_sin(extended x) {
    if (is_total_loss_of_precision(x)) [[unlikely]]
      return raise_invalid();
    return ext_cos_sin(x);
  }

 private:
  static cos_sin raise_invalid();
};

// Whether steps may run with deferred checks at all.  Nothing that a run
// shows or writes depends on it; it is on unless a test compares a run
// whose steps all run checked.  Changed only between runs.
void allow_deferred_steps(bool allowed);
extern bool deferred_steps_allowed;

// True when deferred steps are allowed and no stop flag is raised: the
// step may run deferred.
inline bool deferred_step_may_start() {
  return deferred_steps_allowed && (raised_exceptions() & STOP_EXCEPTIONS) == 0;
}

// The check at the end of a deferred pass: true when no stop flag came up,
// so that its results may be taken over; otherwise clears the stop flags
// for the checked replay and gives false.
inline bool deferred_step_succeeded() {
  if ((raised_exceptions() & STOP_EXCEPTIONS) == 0) [[likely]]
    return true;
  clear_stop_flags();
  return false;
}

}  // namespace ftx
