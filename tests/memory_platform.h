// A platform held in memory, for running a program in process: files by
// name, standard input from a string, standard output and the error
// output collected, and terminals simulated.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/platform.h"

namespace ftx::testing {

class memory_platform : public platform {
 public:
  // What the run reads on standard input.  When input_is_terminal, each
  // read takes up to one line (through its LF), as a terminal gives it.
  std::string standard_input;
  bool input_is_terminal = false;
  bool output_is_terminal = false;
  // What the run wrote.
  std::string standard_output;
  std::string error_output;
  // Files by name (names are used as given; "./X" and "X" are the same).
  // A file in read_only_files can be opened for reading only.
  std::map<std::string, std::string> files;
  std::vector<std::string> read_only_files;
  // Files that are streams of another kind (a pipe, a device):
  // is_ordinary_file is false for their handles.
  std::vector<std::string> non_ordinary_files;
  std::vector<std::string> directories;
  // When set, writes fail with ENOSPC once a file would grow beyond it.
  long disk_space = -1;
  // When set, reads of a file fail with EIO from this offset on.
  long read_failure_at = -1;
  // Open handles at most (-EMFILE beyond).
  int max_open = 16;

  bool is_terminal(int handle) override;
  int open_existing(const std::string& path, file_access access) override;
  int create_new(const std::string& path, file_access access) override;
  int exists(const std::string& path) override;
  long read(int handle, char* buffer, size_t size) override;
  long write(int handle, const char* data, size_t size) override;
  int seek(int handle, int64_t offset) override;
  int truncate(int handle, int64_t length) override;
  int close(int handle) override;
  int remove(const std::string& path) override;
  int identity(int handle, file_identity* out) override;
  int identity(const std::string& path, file_identity* out) override;
  bool is_ordinary_file(int handle) override;
  bool is_ordinary_file(const std::string& path) override;
  std::string current_directory() override;

  // Handles still open (the end-of-program closing leaves none).
  int open_handles() const;

 private:
  // Held by every call: blocks are written behind from a second thread.
  // A copy of the platform has a lock of its own.
  struct call_lock {
    std::recursive_mutex mutex;
    call_lock() = default;
    call_lock(const call_lock&) {}
    call_lock& operator=(const call_lock&) { return *this; }
  };
  mutable call_lock lock_;
  struct handle_state {
    std::string path;
    file_access access;
    int64_t position = 0;
  };
  // The name a file of `path` is stored under: without a leading "./".
  std::string stored_path(const std::string& path) const;
  size_t input_position_ = 0;
  std::map<int, handle_state> handles_;
  int next_handle_ = 3;
};

}  // namespace ftx::testing
