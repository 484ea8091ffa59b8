// A model-reading program over arbitrary bytes: the first byte chooses
// which command-line arguments are given (bit 0: the model MODEL, bit 1:
// the output OUT); the rest, up to the first byte 0xFF, is typed at the
// console, and what follows it is the model file MODEL.FTX.  Whatever the
// bytes, the run ends in one of the defined stops with its exit status,
// nothing is left open, and no scratch file appears that the user did
// not name.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/runtime.h"
#include "tests/memory_platform.h"

inline int run_model_program(const uint8_t* data, size_t size, void (*body)()) {
  if (size == 0) return 0;
  ftx::testing::memory_platform sys;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t cut = rest.find('\xff');
  sys.standard_input = rest.substr(0, cut);
  if (cut != std::string::npos) sys.files["MODEL.FTX"] = rest.substr(cut + 1);
  sys.disk_space = 1 << 20;
  std::vector<std::string_view> arguments;
  if (data[0] & 1) arguments.push_back("MODEL");
  if (data[0] & 2) arguments.push_back(arguments.empty() ? "" : "OUT");
  int status = ftx::run_program(sys, arguments, body);
  if (status != 0 && status != 1 && status != 129 && status != 131 && status != 132) std::abort();
  if (sys.open_handles() != 0) std::abort();
  // A GARBAGE.FIL can only be a file the user named.
  std::string typed = sys.standard_input;
  for (char& c : typed) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (sys.files.count("GARBAGE.FIL") && typed.find("GARBAGE") == std::string::npos) std::abort();
  return 0;
}
