// frustum: asks for a height, two radii and a number of facets, and writes
// a closed faceted frustum of a cone to FRUSTRUM.FTX.
#pragma once

namespace ftx {

// The whole program (run it with run_program or program_main).
void frustum_main();

}  // namespace ftx
