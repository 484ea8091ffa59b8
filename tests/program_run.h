// Running a program in a test: in process on a memory platform, or as the
// built executable in a directory, with standard input a pipe or a
// pseudo-terminal.
#pragma once

#include <string>
#include <vector>

#include "tests/memory_platform.h"

namespace ftx::testing {

struct run_result {
  int exit_status = -1;
  std::string standard_output;  // on a terminal: what the terminal received
  std::string error_output;
};

// Runs `body` in process on `sys` with the given arguments; the output is
// left in sys.standard_output and sys.error_output as well.
run_result run_in_memory(memory_platform& sys, void (*body)(),
                         const std::vector<std::string>& arguments = {});

// The path of a built program ("frustum", "modelfix", ...).
std::string program_path(const std::string& program);

// Runs the executable `program` with the current directory `directory`,
// standard input from a pipe holding `input`.
run_result run_executable(const std::string& program, const std::string& directory,
                          const std::string& input,
                          const std::vector<std::string>& arguments = {});

// The same with standard input and standard output on one pseudo-terminal
// (`input` is typed line by line, each line sent when the program waits);
// standard_output holds what the program wrote to the terminal.
run_result run_executable_on_terminal(const std::string& program,
                                      const std::string& directory,
                                      const std::string& input,
                                      const std::vector<std::string>& arguments = {});

// A fresh empty directory for one test; removed with its files when the
// object goes.
class scratch_directory {
 public:
  scratch_directory();
  ~scratch_directory();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Whole content of a file in it ("" and false when missing).
  bool read(const std::string& name, std::string* content) const;
  void write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

}  // namespace ftx::testing
