/*
 * Holds the switch for deferred steps and the out-of-line path that a huge angle takes.
 */
#include "model/deferred_step.h"

#include <cfenv>
#include <limits>

namespace ftx {

bool deferred_steps_allowed = true;

void allow_deferred_steps(bool allowed) {
  deferred_steps_allowed = allowed;
}

// A quiet NaN raises no flag by being returned, so the flag is raised explicitly for the check at
// the end.
cos_sin deferred_stores::raise_invalid() {
  std::feraiseexcept(FE_INVALID);
  constexpr extended nan = std::numeric_limits<extended>::quiet_NaN();
  return {nan, nan};
}

}  // namespace ftx
