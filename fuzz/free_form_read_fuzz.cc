// Free-form reads of arbitrary bytes into integer and real targets.  Whatever
// the bytes, a read ends in a value or in the I/O error stop; what it stores
// is what the text says: an integer written back as an integer item reads
// back the same, and the text of a real reads back within one unit of its
// seventh significant digit.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/free_form_read.h"
#include "model/real_text.h"
#include "model/runtime.h"
#include "model/single_line_source.h"
#include "model/stream.h"
#include "tests/memory_platform.h"

namespace {

using namespace ftx;

void check(bool holds) {
  if (!holds) std::abort();
}

int32_t read_back(const char* text, int length, int32_t) {
  int32_t value = 0;
  single_line_source source(std::string_view(text, size_t(length)), "BACK");
  free_form_read(source, value);
  return value;
}

float read_back(const char* text, int length, float) {
  real value;
  single_line_source source(std::string_view(text, size_t(length)), "BACK");
  free_form_read(source, value);
  return value.value();
}

void read_everything() {
  // Two integers, then three reals, then two integers, ... until the
  // input ends.
  for (int turn = 0;; ++turn) {
    char text[REAL_FIELD_WIDTH + 1];
    if (turn % 2 == 0) {
      int32_t a = 7, b = -7;
      free_form_read(as_source(console()), a, b);
      for (int32_t v : {a, b}) {
        // -2147483648 reads only in the radix form (16#80000000).
        if (v == INT32_MIN) continue;
        int n = put_integer_field(v, text + INTEGER_FIELD_WIDTH);
        check(read_back(text + INTEGER_FIELD_WIDTH - n, n, int32_t()) == v);
      }
    } else {
      real x, y, z;
      x = 1.5f;
      free_form_read(as_source(console()), x, y, z);
      for (real v : {x, y, z}) {
        float f = v.value();
        check(std::isfinite(f));
        int n = put_real_field(f, text + REAL_FIELD_WIDTH);
        float back = read_back(text + REAL_FIELD_WIDTH - n, n, float());
        long double unit = fabsl((long double)f) * 1e-6L;
        check(fabsl((long double)back - f) <= unit + 1e-45L);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ftx::testing::memory_platform sys;
  sys.standard_input.assign(reinterpret_cast<const char*>(data), size);
  int status = ftx::run_program(sys, {}, read_everything);
  check(status == 1);  // the input always ends, with F6501 at the latest
  check(sys.error_output.rfind("\r\nrun-time error F", 0) == 0);
  check(sys.open_handles() == 0);
  return 0;
}
