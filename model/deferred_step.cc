/*
 * Turns a refused sine or cosine into a raised flag and NaN results.
 */
#include "model/deferred_step.h"

#include <cfenv>
#include <limits>

namespace ftx {

cos_sin deferred_stores::raise_invalid() {
  // Raised explicitly, since returning a quiet NaN sets no flag.
  std::feraiseexcept(FE_INVALID);
  constexpr extended nan = std::numeric_limits<extended>::quiet_NaN();
  return {nan, nan};
}

}  // namespace ftx
