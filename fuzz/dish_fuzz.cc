// dish over arbitrary answers and conditions (fuzz/generator_fuzz.h).
#include "dish/dish.h"
#include "fuzz/generator_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ftx::fuzzing::run_generator(data, size, ftx::dish_main, ftx::DISH_FILE_NAME);
}
