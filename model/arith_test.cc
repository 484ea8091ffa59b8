/*
 * Runs small bodies of arithmetic on a memory platform and checks the stop each one ends in, or
 * the values it leaves behind. A body reports through static variables or through the exit status
 * and output of its run.
 */
#include "model/arith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_in_memory;

// Compares by representation, so a difference in the last bit of a stored value shows.
uint32_t bits(real r) {
  float f = r.value();
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

struct stop_case {
  const char* what;
  void (*body)();
  int exit_status;
  const char* error_output;
};

// Volatile keeps the compiler from folding the operations, so the flags are raised while the body
// runs.
volatile float zero = 0.0f, one = 1.0f, big = 1.0e30f;

TEST(ArithTest, StopsOfTheArithmetic) {
  const stop_case cases[] = {
      {"1/0", [] { real r; r = one / zero; }, 131,
       "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by 0\r\n"},
      {"0/0", [] { real r; r = zero / zero; }, 129,
       "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"},
      {"1e30*1e30 stored", [] { real r; r = extended(big) * big; }, 132,
       "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n"},
      {"1e30*1e30/1e30 stored", [] { real r; r = extended(big) * big / big; }, 0, ""},
      {"1e19 to an integer", [] { to_int32(extended(1.0e19f)); }, 129,
       "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"},
      {"sqrt of -1e-30", [] { ext_sqrt(-1.0e-30f); }, 1,
       "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n"},
      {"sqrt of -0", [] { real r; r = ext_sqrt(-zero); }, 0, ""},
      {"cosine and sine of 2^31", [] { ext_cos_sin(2147483648.0f); }, 1,
       "\r\nrun-time error M6205: MATH\r\n- cos: TLOSS error\r\n"},
      {"cosine and sine of -2^31", [] { ext_cos_sin(-2147483648.0f); }, 1,
       "\r\nrun-time error M6205: MATH\r\n- cos: TLOSS error\r\n"},
      {"cosine and sine of 2^31 - 1", [] { real r; r = ext_cos_sin(2147483647.0L).sin; }, 0,
       ""},
  };
  for (const stop_case& c : cases) {
    // A fresh platform for each case keeps one run's output out of the next comparison.
    memory_platform m;
    auto r = run_in_memory(m, c.body);
    EXPECT_EQ(r.exit_status, c.exit_status) << c.what;
    EXPECT_EQ(r.error_output, c.error_output) << c.what;
    // A body that returns normally still prints the closing line; a stopped one leaves standard
    // output empty.
    std::string out = c.exit_status == 0 ? "Stop - Program terminated.\r\n" : "";
    EXPECT_EQ(r.standard_output, out) << c.what;
  }
}

TEST(ArithTest, ConversionToInteger) {
  memory_platform m;
  // Static because the body is passed as a plain function pointer, so its lambda can't capture
  // locals.
  static int32_t got[6];
  run_in_memory(m, [] {
    got[0] = to_int32(2147483648.0L);
    got[1] = to_int32(4294967296.0L);
    got[2] = to_int32(-2.9L);
    got[3] = to_int32(2.9999L);
    // The quotient is 2^32, so the value is 4294967295: its low 32 bits are all ones, which reads
    // as -1.
    got[4] = to_int32(6.0L * 4294967296.0L / 6.0L - 1);
    // -2^31 - 1 has the low bits 0x7FFFFFFF, hence INT32_MAX.
    got[5] = to_int32(-2147483649.0L);
  });
  EXPECT_EQ(got[0], INT32_MIN);
  EXPECT_EQ(got[1], 0);
  EXPECT_EQ(got[2], -2);
  EXPECT_EQ(got[3], 2);
  EXPECT_EQ(got[4], -1);
  EXPECT_EQ(got[5], INT32_MAX);
}

TEST(ArithTest, StoresRoundOnceFromExtended) {
  memory_platform m;
  static real pi, s, c, x;
  run_in_memory(m, [] {
    pi = ext_atan(1) * 4;
    cos_sin zero_turn = ext_cos_sin(0.0f);
    s = zero_turn.sin;
    c = zero_turn.cos;
    // 1 + 2^-24 + 2^-60 rounds up to 1 + 2^-23 from extended, but would
    // round to 1 through double.
    x = 1.0L + 0x1p-24L + 0x1p-60L;
  });
  EXPECT_EQ(bits(pi), 0x40490FDBu);
  EXPECT_EQ(s.value(), 0.0f);
  // The comparison above also holds for -0, so the sign is checked separately.
  EXPECT_FALSE(std::signbit(s.value()));
  EXPECT_EQ(c.value(), 1.0f);
  EXPECT_EQ(x.value(), 1.0f + 0x1p-23f);
}

}  // namespace
}  // namespace ftx
