// Running a program in a test: in process on a memory platform, or as the
// built executable in a directory, with standard input a pipe or a
// pseudo-terminal.
#pragma once

#include <initializer_list>
#include <map>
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

// What a run of an executable is allowed beyond the defaults.
struct run_conditions {
  // The limit of open files (RLIMIT_NOFILE), lowered once the program has
  // written its first output, its input being held back until then (the
  // loader needs a descriptor of its own before); -1 leaves it.  Only for a
  // program that asks before it reads.
  int open_files = -1;
  // The largest file the program may write, in bytes (RLIMIT_FSIZE):
  // writing beyond it fails as "file too large"; -1 leaves it.
  long long file_size = -1;
  // Run without the capabilities by which root passes over file
  // permissions, so that a file that may only be read is read-only also to
  // a run as root.
  bool permissions_bind = false;
  // Standard streams (0, 1, 2) closed when the program starts.
  std::vector<int> closed_streams;
  // Standard streams open in a way that refuses the program's use of them:
  // standard input for writing only, the outputs for reading only.
  std::vector<int> refusing_streams;
  // Standard output a pipe whose reader has closed it.
  bool broken_output = false;
  // Seconds after which the program is ended by SIGALRM (exit status
  // 1000 + SIGALRM), so that a run that would hang fails; -1: no limit.
  int time_limit = -1;
};

// The piped run_executable under `conditions`.
run_result run_executable(const std::string& program, const std::string& directory,
                          const std::string& input,
                          const std::vector<std::string>& arguments,
                          const run_conditions& conditions);

// Whether a run with permissions_bind is refused writing to a file of mode
// 0444 (false where the capabilities cannot be dropped).
bool permissions_bind_in_runs();

// Texts of model files, for checking what the runs leave: `line` copied
// as a fixed-width line of 80 columns with its line end; a free-form
// output record of integers, each in its 11 columns; the lines of a file
// without their line ends.
std::string copied_line(const std::string& line);
std::string integer_record(std::initializer_list<int> values);
std::vector<std::string> lines_of(const std::string& file);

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
  // Every entry in it by name with its content; a symbolic link as "-> "
  // and its target, a directory as "/".
  std::map<std::string, std::string> entries() const;

 private:
  std::string path_;
};

}  // namespace ftx::testing
