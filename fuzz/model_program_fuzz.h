// A model-reading program over arbitrary bytes: the first byte chooses
// which command-line arguments are given (bit 0: the model MODEL, bit 1:
// the output OUT) and the conditions of the run (fuzz/program_runs.h);
// the rest, up to the first byte 0xFF, is typed at the console, and what
// follows it is the model file MODEL.FTX (0xFE and a count repeat the line
// before, see expand_model).  The runs of fuzz/program_runs.h agree, and
// so does the run that reads the model as a stream that is not a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/program_runs.h"

namespace ftx::fuzzing {

inline int run_model_program(const uint8_t* data, size_t size, void (*body)()) {
  if (size == 0) return 0;
  ftx::testing::memory_platform sys;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t cut = rest.find('\xff');
  sys.standard_input = std::string(rest.substr(0, cut));
  bool have_model = cut != std::string::npos;
  if (have_model) sys.files["MODEL.FTX"] = expand_model(rest.substr(cut + 1));
  set_conditions(sys, data[0], have_model ? "MODEL.FTX" : "", "OUT.FTX");
  std::vector<std::string_view> arguments;
  if (data[0] & 1) arguments.push_back("MODEL");
  if (data[0] & 2) arguments.push_back(arguments.empty() ? "" : "OUT");

  std::vector<std::string> given;
  if (have_model) given.push_back("MODEL.FTX");
  if (arguments.size() == 2 || sys.files.count("OUT.FTX")) given.push_back("OUT.FTX");
  run_outcome usual = run_agreeing(sys, arguments, body, given, have_model ? "MODEL.FTX" : "");

  if (have_model) {
    ftx::testing::memory_platform stream = sys;
    stream.non_ordinary_files.push_back("MODEL.FTX");
    check_agree(usual, run_once(stream, arguments, body),
                "a model that is not a file reads otherwise than a file");
  }
  return 0;
}

}  // namespace ftx::fuzzing
