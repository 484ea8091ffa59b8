/*
 * Checks that a step run deferred, with its checked replay, cannot be told from the same step run
 * with checked stores alone. Each sample step is a template over the store policy; make pairs its
 * two ways of running as plain functions, and the first test gives each a program run of its own.
 * The results leave a run through the global got, which is cleared before each run. Exit status,
 * output and the bits of the results must agree.
 */
#include "model/deferred_step.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_in_memory;

// Volatile, so that the arithmetic is done, and its flags raised, at run time and not folded by
// the compiler. huge_angle is 2^31.
volatile float zero = 0.0f, one = 1.0f, big = 1.0e30f, huge_angle = 2147483648.0f;

// The results of a sample step, under the store policy S.
template <class S>
struct results {
  typename S::real first, second, third;
};

// Sample steps, each stopping (or not) somewhere in the middle.
struct divide_by_zero_in_the_middle {
  template <class S>
  static void step(results<S>& r) {
    // 1/3 is stored normally. The checked pass stops at the second store and never reaches the
    // third; the deferred pass goes on to the end, and its values are then thrown away.
    r.first = extended(one) / 3.0f;
    r.second = r.first / zero;
    r.third = ext_sqrt(2.0f);
  }
};

// Overflow at one store, then invalid at a later one: the overflow stops.
struct overflow_then_invalid {
  template <class S>
  static void step(results<S>& r) {
    r.first = 2.0f;
    // 1e30 * 1e30 is 1e60, which extended precision holds; the overflow comes when the store
    // rounds it to single precision.
    r.second = extended(big) * big;
    // The deferred pass ends with both flags raised, which does not tell which came first. The
    // replay settles it by stopping at the second store.
    r.third = zero / zero;
  }
};

// A square root of a negative number after an overflow: the overflow stops.
struct overflow_then_sqrt_of_a_negative {
  template <class S>
  static void step(results<S>& r) {
    r.first = extended(big) * big;
    // With deferred stores this square root raises invalid; with checked stores it is not reached,
    // as the store above has stopped.
    r.second = S::sqrt(-extended(one));
  }
};

struct sqrt_of_a_negative {
  template <class S>
  static void step(results<S>& r) {
    r.first = extended(big) * 2.0f;
    // The root of -2e30. The deferred pass knows it as an invalid flag, but the run must end with
    // the DOMAIN error of the checked square root, not with the message for an invalid operation.
    r.second = S::sqrt(-extended(one) * r.first);
  }
};

struct huge_cosine_argument {
  template <class S>
  static void step(results<S>& r) {
    r.first = 1.0f;
    // 2^31 is already too large an argument, while no_stop takes a sine of 2^31 - 1 without a
    // stop.
    r.second = S::cos_and_sin(huge_angle).cos;
  }
};

// An invalid flag left by the comparison of a NaN before the step: its
// first store stops with it, whatever the step itself raises.
struct invalid_before_the_step {
  static void before() {
    extended nan = zero / zero;
    // A comparison with a NaN is false, so r.first is not changed; the flag is what the comparison
    // is for.
    if (nan < 1.0f) r.first = 5.0f;
  }
  template <class S>
  static void step(results<S>& r) {
    // This store would overflow, yet the run ends as invalid, from the flag raised earlier.
    // deferred_step_may_start sees that flag, so no deferred pass is made.
    r.first = extended(big) * big;
  }
  static inline results<checked_stores> r;
};

// A step that succeeds: its values are those of the checked stores.
struct no_stop {
  template <class S>
  static void step(results<S>& r) {
    // The product 1e60 stays in extended precision and is back at 1e30 when it is stored, so
    // nothing overflows.
    r.first = extended(big) * big / big;
    // The square root of -0 is -0 and raises no flag, so the sum is the sine alone.
    r.second = S::sqrt(-extended(zero)) + S::cos_and_sin(2147483647.0L).sin;
    // The value has more bits than single precision holds, so the comparison of bits shows whether
    // both kinds of store round alike.
    r.third = S::sqrt(extended(one) / 3.0f) * (1.0f + 0x1p-24f + 0x1p-60L);
  }
};

// Tells whether a case has something to do ahead of its step; for the others the call is not
// compiled.
template <class Case>
concept has_before = requires { Case::before(); };

// The functions that are run take no arguments and return nothing, so they leave their results
// here.
results<checked_stores> got;

template <class Case>
void checked_only() {
  if constexpr (has_before<Case>) Case::before();
  Case::template step<checked_stores>(got);
}

template <class Case>
void deferred_then_checked() {
  // Must come before deferred_step_may_start, which has to see the flags this raises.
  if constexpr (has_before<Case>) Case::before();
  if (deferred_step_may_start()) {
    results<deferred_stores> deferred;
    Case::template step<deferred_stores>(deferred);
    if (deferred_step_succeeded()) {
      // got is written after the check has passed, so a failed deferred pass leaves it as it was
      // for the replay.
      got = {deferred.first.stored(), deferred.second.stored(), deferred.third.stored()};
      return;
    }
  }
  Case::template step<checked_stores>(got);
}

struct replay_case {
  const char* what;
  void (*deferred)();
  void (*checked)();
  int exit_status;
  const char* error_output;
};

template <class Case>
replay_case make(const char* what, int exit_status, const char* error_output) {
  return {what, deferred_then_checked<Case>, checked_only<Case>, exit_status, error_output};
}

constexpr const char* INVALID =
    "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n";
constexpr const char* OVERFLOW =
    "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";

// Compares reals by their bits: as numbers, 0 and -0 would be equal and a NaN would differ from
// itself.
uint32_t bits(real r) {
  float f = r.value();
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

TEST(DeferredStepTest, StopsAsTheCheckedStoresDo) {
  // The stops on a flag have a status of their own, 129, 131 or 132; the errors of the square root
  // and the cosine end with 1.
  const replay_case cases[] = {
      make<divide_by_zero_in_the_middle>(
          "divide by zero in the middle", 131,
          "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by 0\r\n"),
      make<overflow_then_invalid>("overflow, then invalid", 132, OVERFLOW),
      make<overflow_then_sqrt_of_a_negative>("overflow, then sqrt of -1", 132, OVERFLOW),
      make<sqrt_of_a_negative>("sqrt of a negative", 1,
                               "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n"),
      make<huge_cosine_argument>("cos of 2^31", 1,
                                 "\r\nrun-time error M6205: MATH\r\n- cos: TLOSS error\r\n"),
      make<invalid_before_the_step>("invalid before the step", 129, INVALID),
      make<no_stop>("no stop", 0, ""),
  };
  for (const replay_case& c : cases) {
    memory_platform checked_platform, deferred_platform;
    // Cleared before both runs, so that a value left by one run cannot hide a store the other did
    // not make. For a step that stops, this also compares the stores made before the stop.
    got = {};
    auto checked = run_in_memory(checked_platform, c.checked);
    results<checked_stores> checked_results = got;
    got = {};
    auto deferred = run_in_memory(deferred_platform, c.deferred);
    EXPECT_EQ(checked.exit_status, c.exit_status) << c.what;
    EXPECT_EQ(checked.error_output, c.error_output) << c.what;
    EXPECT_EQ(deferred.exit_status, checked.exit_status) << c.what;
    EXPECT_EQ(deferred.error_output, checked.error_output) << c.what;
    EXPECT_EQ(deferred.standard_output, checked.standard_output) << c.what;
    EXPECT_EQ(bits(got.first), bits(checked_results.first)) << c.what;
    EXPECT_EQ(bits(got.second), bits(checked_results.second)) << c.what;
    EXPECT_EQ(bits(got.third), bits(checked_results.third)) << c.what;
  }
}

// A step that succeeds leaves no stop flag raised; one that failed has its
// stop flags cleared for the replay.
TEST(DeferredStepTest, TheCheckAtTheEndLeavesNoStopFlag) {
  memory_platform m;
  // Static, so that the lambda can use them without a capture.
  static bool succeeded[2];
  static int raised_after[2];
  run_in_memory(m, [] {
    results<deferred_stores> r;
    no_stop::step<deferred_stores>(r);
    succeeded[0] = deferred_step_succeeded();
    raised_after[0] = raised_exceptions() & STOP_EXCEPTIONS;
    // Raises overflow and invalid together, and both must be gone after the check.
    overflow_then_invalid::step<deferred_stores>(r);
    succeeded[1] = deferred_step_succeeded();
    raised_after[1] = raised_exceptions() & STOP_EXCEPTIONS;
  });
  EXPECT_TRUE(succeeded[0]);
  EXPECT_FALSE(succeeded[1]);
  EXPECT_EQ(raised_after[0], 0);
  EXPECT_EQ(raised_after[1], 0);
}

}  // namespace
}  // namespace ftx
