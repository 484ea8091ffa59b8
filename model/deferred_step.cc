#include "model/deferred_step.h"

#include <cfenv>
#include <limits>

namespace ftx {

std::atomic<bool> deferred_steps_allowed{true};

void allow_deferred_steps(bool allowed) {
  deferred_steps_allowed.store(allowed, std::memory_order_relaxed);
}

cos_sin deferred_stores::raise_invalid() {
  std::feraiseexcept(FE_INVALID);
  constexpr extended nan = std::numeric_limits<extended>::quiet_NaN();
  return {nan, nan};
}

}  // namespace ftx
