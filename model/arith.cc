/*
 * Holds the cold paths that the header's inline checks branch to, and the conversion to integers,
 * which settles pending flags before it looks at the value.
 */
#include "model/arith.h"

#include <cmath>

#include "model/stop.h"

namespace ftx {

void floating_point_error_from_flags(int raised) {
  if (raised & FE_INVALID) floating_point_error_stop(fp_error::invalid);
  if (raised & FE_DIVBYZERO) floating_point_error_stop(fp_error::divide_by_zero);
  // What remains is overflow, so callers must pass at least one stop flag, as fp_check does.
  floating_point_error_stop(fp_error::overflow);
}

void fp_reset() { std::feclearexcept(FE_ALL_EXCEPT); }

int32_t to_int32(extended value) {
  fp_check();
  extended truncated = truncl(value);
  // The negated comparison is true for a NaN; -2^63 stops too.
  if (!(fabsl(truncated) < 0x1p63L))  // also a NaN
    floating_point_error_stop(fp_error::invalid);
  int64_t wide = static_cast<int64_t>(truncated);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

void clear_stop_flags() { std::feclearexcept(STOP_EXCEPTIONS); }

void sqrt_domain_stop() { math_error_stop(6201, "sqrt"); }

void total_loss_of_precision_stop(const char* function) { math_error_stop(6205, function); }

extended ext_atan(extended x) { return atanl(x); }

}  // namespace ftx
