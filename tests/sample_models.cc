/*
 * Supplies sample models as vectors of lines without line ends, so that tests can replace, insert
 * or slice records by index. file_of joins such lines into the bytes of a file. The rotated node
 * records stand in for elements 4 to 11 of FRUSTRUM_LINES, while the records around them stay the
 * same.
 */
#include "tests/sample_models.h"

namespace ftx::testing {

// Four nodes fill five lines, elements 8 to 12, because node 3 spans two; the third facet likewise
// spans elements 15 and 16. Tests slice by these indexes.
const std::vector<std::string> TETRAHEDRON_LINES = {
    "*   EXAMPLE MODEL",
    "*   FOUR NODES AND FOUR FACETS",
    "TETRAHEDRON",
    "",
    "3",
    "1 4 4 3 0",
    "1. 1. 1. 1 1.",
    "*   NODES",
    "0. 0. 0.",
    "1. 0. 0.",
    "0. 1.",
    "0.",
    "0. 0. 1.",
    "3 1 1 3 2",
    "3 1 1 2 4",
    "3 1",
    "1 4 3",
    "3 1 2 4 3",
    "END OF MODEL",
};

const std::vector<std::string> FRUSTRUM_LINES = {
    " FRUSTRUM",
    " 4",
    " 1           8           9 4 2",
    " 1. 1. 1. 1 1.",
    "    0.000000E+00    0.000000E+00    0.000000E+00",
    "       -1.000000    0.000000E+00    0.000000E+00",
    "    5.000001E-01   -8.660254E-01    0.000000E+00",
    "    4.999999E-01    8.660254E-01    0.000000E+00",
    "       -1.000000    0.000000E+00        2.000000",
    "    5.000001E-01   -8.660254E-01        2.000000",
    "    4.999999E-01    8.660254E-01        2.000000",
    "    0.000000E+00    0.000000E+00        2.000000",
    " 3 1           3           2 1",
    " 3 1           4           3 1",
    " 3 1 2           4 1",
    " 4 1           6           5           2           3",
    " 4 1           7           6           3           4",
    " 4 1           5           7           4 2",
    " 3 1           8           5           6",
    " 3 1           8           6           7",
    " 3 1           8           7           5",
};

// Node 5 shows the turn: (-1, 0, 2) gives y = -2 sin a = -2 and z = 2 cos a = -8.742278E-08.
const std::vector<std::string> ROTATED_FRUSTRUM_NODES = {
    "    0.000000E+00    0.000000E+00    0.000000E+00",
    "       -1.000000    0.000000E+00    0.000000E+00",
    "    5.000001E-01    3.785517E-08   -8.660254E-01",
    "    4.999999E-01   -3.785517E-08    8.660254E-01",
    "       -1.000000       -2.000000   -8.742278E-08",
    "    5.000001E-01       -2.000000   -8.660254E-01",
    "    4.999999E-01       -2.000000    8.660253E-01",
    "    0.000000E+00       -2.000000   -8.742278E-08",
};

std::string file_of(const std::vector<std::string>& lines) {
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  return file;
}

}  // namespace ftx::testing
