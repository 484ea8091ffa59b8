// The arithmetic of the programs: values stored in single precision,
// expressions evaluated in x87 extended precision.
//
// A `real` is a single-precision variable.  Reading it gives its value as
// an `extended`, so every expression over reals runs in extended precision;
// assigning an extended value to a real is a store: the value is rounded
// once, to nearest, straight from extended to single precision, and an
// invalid operation, a division by zero or an overflow raised since the
// last check ends the program with the floating-point error stop.  A store
// is always visible in the code as an assignment to a `real`.  Stretches
// of arithmetic where reading the flags at every store costs too much run
// as steps with the flag reads deferred (model/deferred_step.h).
#pragma once

#include <cfenv>
#include <cstdint>
#include <limits>

namespace ftx {

using extended = long double;
static_assert(std::numeric_limits<extended>::digits == 64,
              "expressions must run in x87 extended precision");
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "reals are IEEE 754 single precision");

// The exceptions that end a program; the others keep their default results.
inline constexpr int STOP_EXCEPTIONS = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Ends the program for the first of `raised` (invalid, then division by
// zero, then overflow).
[[noreturn]] void floating_point_error_from_flags(int raised);

// The exception flags raised so far, in the FE_* bits: those of the x87
// unit (where extended arithmetic runs) and of the SSE unit together.  The
// FE_* values are the flags' bit positions in both status registers.
inline int raised_exceptions() {
  unsigned short x87_status;
  unsigned int sse_status;
  asm volatile("fnstsw %0" : "=am"(x87_status));
  asm volatile("stmxcsr %0" : "=m"(sse_status));
  return (x87_status | sse_status) & FE_ALL_EXCEPT;
}

// Ends the program when an invalid operation, a division by zero or an
// overflow has happened since the flags were last cleared.
inline void fp_check() {
  int raised = raised_exceptions() & STOP_EXCEPTIONS;
  if (raised) [[unlikely]]
    floating_point_error_from_flags(raised);
}

// Clears every floating-point flag (at start-up).
void fp_reset();

// Rounds an extended value to single precision and checks the flags: the
// store of every real.
inline float checked_store(extended value) {
  float stored = static_cast<float>(value);
  // Make the conversion happen before the flags are read.
  asm volatile("" : "+m"(stored));
  fp_check();
  return stored;
}

class real {
 public:
  constexpr real() = default;
  real(extended value) : value_(checked_store(value)) {}
  real& operator=(extended value) {
    value_ = checked_store(value);
    return *this;
  }
  // A stored value read back is exact in extended precision.
  operator extended() const { return value_; }
  float value() const { return value_; }
  // A real holding a value that is already single precision (no check).
  static constexpr real exactly(float value) {
    real r;
    r.value_ = value;
    return r;
  }

 private:
  float value_ = 0.0f;
};

// Converts the value of a real expression to a 32-bit integer: truncation
// toward zero to 64 bits, keeping the low 32 bits.  A magnitude of 2^63 or
// more is an invalid operation.
int32_t to_int32(extended value);

// Clears the invalid, division-by-zero and overflow flags.
void clear_stop_flags();

// The math error stops of the square root (a negative argument) and of
// the sine and cosine (a huge argument).
[[noreturn]] void sqrt_domain_stop();
[[noreturn]] void total_loss_of_precision_stop(const char* function);

// True for an argument whose sine and cosine are refused: a magnitude of
// 2^31 or more.
inline bool is_total_loss_of_precision(extended x) {
  return __builtin_fabsl(x) >= 0x1p31L;
}

// Square root and arc tangent in extended precision.  The square root of
// a negative number ends the program with the math error stop.  The
// square root is the x87 one, correctly rounded (-0 gives -0).
inline extended ext_sqrt(extended x) {
  if (x < 0) [[unlikely]]
    sqrt_domain_stop();
  asm("fsqrt" : "+t"(x));
  return x;
}
extended ext_atan(extended x);

// The cosine and the sine of one argument, computed together by the x87
// unit (whose 66-bit pi for the reduction keeps them accurate far beyond
// single precision for every argument below 2^31).  An argument of
// magnitude 2^31 or more ends the program with the math error stop of the
// cosine, which every caller takes first.
struct cos_sin {
  extended cos;
  extended sin;
};
inline cos_sin ext_cos_sin(extended x) {
  if (is_total_loss_of_precision(x)) [[unlikely]]
    total_loss_of_precision_stop("cos");
  if (x == 0) return {1, x};
  cos_sin result;
  asm("fsincos" : "=t"(result.cos), "=u"(result.sin) : "0"(x));
  return result;
}

// Keeps the floating-point flags as they were around library code that
// may raise flags of its own (the conversion of a real text, which works
// in double precision on the SSE unit): the SSE control and status
// register is saved and put back.
class fp_flags_guard {
 public:
  fp_flags_guard() { asm volatile("stmxcsr %0" : "=m"(saved_)); }
  ~fp_flags_guard() { asm volatile("ldmxcsr %0" : : "m"(saved_)); }
  fp_flags_guard(const fp_flags_guard&) = delete;
  fp_flags_guard& operator=(const fp_flags_guard&) = delete;

 private:
  unsigned int saved_;
};

}  // namespace ftx
