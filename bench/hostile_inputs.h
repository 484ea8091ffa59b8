// The programs on hostile inputs, for their peak memory: a model whose
// first line is 200 MB long, a model followed by 300 MB of NUL bytes, a
// line of 200 MB after the nodes, a console answer of 200 MB and
// /dev/zero as the model.  The long inputs are made as they are read (a
// named pipe or standard input fed by a writer process) and the NUL bytes
// are a hole in a sparse file, so that the inputs take little disk.
#pragma once

#include <string>
#include <vector>

#include "bench/measure.h"

namespace ftx {

// The runs of one program on one hostile input.
struct hostile_figure {
  std::string figure;
  measurement runs;
  std::string absent;  // the input that could not be made, if any
};

// Runs the programs of `program_dir` on each hostile input `repeats`
// times in `directory` (an empty directory, left empty again).
std::vector<hostile_figure> measure_hostile_inputs(const std::string& program_dir,
                                                   const std::string& directory, int repeats);

}  // namespace ftx
