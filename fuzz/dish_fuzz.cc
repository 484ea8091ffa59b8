// dish over arbitrary answers: every run ends in one of its stops, and
// what it wrote is closed.
#include <cstdint>
#include <cstdlib>

#include "dish/dish.h"
#include "model/runtime.h"
#include "tests/memory_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ftx::testing::memory_platform sys;
  sys.standard_input.assign(reinterpret_cast<const char*>(data), size);
  sys.disk_space = 1 << 20;  // large requests end with a full disk
  int status = ftx::run_program(sys, {}, ftx::dish_main);
  if (status != 0 && status != 1 && status != 129 && status != 131 && status != 132) std::abort();
  if (sys.open_handles() != 0) std::abort();
  return 0;
}
