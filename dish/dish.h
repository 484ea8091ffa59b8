// dish: asks for the diameter and focal length of a paraboloid, a number
// of facets and whether a pyramidal feed horn (with or without a covered
// back) stands at the focus, then writes the faceted dish into the model
// file PARABOLA.FTX in one pass.
#pragma once

#include <cstdint>

namespace ftx {

// The model file the dish is written to, in the current directory.
inline constexpr const char* DISH_FILE_NAME = "PARABOLA.FTX";

// The most rings a dish may have: with more, its node count would not fit
// a 32-bit count.
inline constexpr int32_t MAX_RING_COUNT = 46340;

// The whole program (run it with run_program or program_main).
void dish_main();

}  // namespace ftx
