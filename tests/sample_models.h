// Model files that many tests read or expect: the tetrahedron written by
// hand, the FRUSTRUM.FTX that frustum writes for the height 2, the radii 1
// and 1 and 9 facets, and that model's nodes turned 90 degrees about X.
#pragma once

#include <string>
#include <vector>

namespace ftx::testing {

// Lines without their line ends.
extern const std::vector<std::string> TETRAHEDRON_LINES;
extern const std::vector<std::string> FRUSTRUM_LINES;
// The node records of FRUSTRUM.FTX after transform's 90 degrees about X:
// the stored angle, a little more than a right angle, leaves no exact zero.
extern const std::vector<std::string> ROTATED_FRUSTRUM_NODES;

// The lines, each followed by CR LF.
std::string file_of(const std::vector<std::string>& lines);

}  // namespace ftx::testing
