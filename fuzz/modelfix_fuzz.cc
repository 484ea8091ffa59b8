// modelfix over arbitrary model files and answers.
#include "fuzz/model_program_fuzz.h"
#include "modelfix/modelfix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ftx::fuzzing::run_model_program(data, size, ftx::modelfix_main);
}
