// The operating system as the programs see it: the three standard
// streams, files by name and by handle, and file identities.  The programs
// run on posix_platform(); tests may run them on a platform of their own.
// Every call returns a negated errno value on failure.  Writes to one
// handle may come from a second thread while the first reads another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ftx {

struct file_identity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const file_identity&) const = default;
};

enum class file_access { read_write, read_only, write_only };

class platform {
 public:
  virtual ~platform() = default;

  // Handles of the standard streams.
  static constexpr int STANDARD_INPUT = 0;
  static constexpr int STANDARD_OUTPUT = 1;
  static constexpr int ERROR_OUTPUT = 2;

  virtual bool is_terminal(int handle) = 0;
  // Opens an existing file; a handle (>= 0) or -errno.  -EISDIR for a
  // directory, whatever the access.
  virtual int open_existing(const std::string& path, file_access access) = 0;
  // Creates a file that must not exist yet (-EEXIST when it does).
  virtual int create_new(const std::string& path, file_access access) = 0;
  // 0 when something of that name exists, else -errno (-ENOENT).
  virtual int exists(const std::string& path) = 0;
  // Bytes read (0 at the end), or -errno.  A terminal gives one line.
  virtual long read(int handle, char* buffer, size_t size) = 0;
  // Bytes written (at least 1 when size > 0), or -errno.
  virtual long write(int handle, const char* data, size_t size) = 0;
  virtual int seek(int handle, int64_t offset) = 0;
  virtual int truncate(int handle, int64_t length) = 0;
  virtual int close(int handle) = 0;
  virtual int remove(const std::string& path) = 0;
  virtual int identity(int handle, file_identity* out) = 0;
  virtual int identity(const std::string& path, file_identity* out) = 0;
  // True for an ordinary file on disk (not a device, a pipe or a terminal).
  virtual bool is_ordinary_file(int handle) = 0;
  // The same for the file a name denotes (false when there is none).
  virtual bool is_ordinary_file(const std::string& path) = 0;
  // The current directory as an absolute path, or "" when unknown.
  virtual std::string current_directory() = 0;
};

// The real operating system.  Its first use holds every standard stream
// that is closed by a placeholder, so that no file opened later takes its
// descriptor; reads and writes of such a stream fail with -EBADF.  A write
// to a pipe that nothing reads fails with -EPIPE.
platform& posix_platform();

}  // namespace ftx
