/*
 * Answers file, stream and terminal calls from strings and containers, so that a test can set a
 * program's files and its failures. Opening or creating a file enters a handle_state under a new
 * number; read, write, seek and truncate look that number up and work on the string in `files`,
 * read and write at the handle's own position. Failures come back as negative errno values. Every
 * call but stored_path takes the one lock first, so calls from two threads do not interleave.
 */
#include "tests/memory_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ftx::testing {

// Repeated prefixes go too: "././a" becomes "a", while a bare "./" stays. The file and directory
// lists are compared with the result, so their entries must be written without the prefix.
std::string memory_platform::stored_path(const std::string& path) const {
  std::string p = path;
  while (p.size() > 2 && p.compare(0, 2, "./") == 0) p.erase(0, 2);
  return p;
}

bool memory_platform::is_terminal(int handle) {
  std::lock_guard hold(lock_.mutex);
  if (handle == STANDARD_INPUT) return input_is_terminal;
  if (handle == STANDARD_OUTPUT) return output_is_terminal;
  return false;
}

int memory_platform::open_existing(const std::string& path, file_access access) {
  std::lock_guard hold(lock_.mutex);
  std::string p = stored_path(path);
  // The order of the checks decides which error is reported when several apply. A refused open
  // uses up no handle number.
  if (std::find(directories.begin(), directories.end(), p) != directories.end()) return -EISDIR;
  if (!files.count(p)) return -ENOENT;
  bool read_only =
      std::find(read_only_files.begin(), read_only_files.end(), p) != read_only_files.end();
  if (read_only && access != file_access::read_only) return -EACCES;
  if (int(handles_.size()) >= max_open) return -EMFILE;
  handles_[next_handle_] = {p, access, 0};
  // Numbers only go up, from 3, so a stale handle gives -EBADF instead of reaching a file opened
  // later.
  return next_handle_++;
}

int memory_platform::create_new(const std::string& path, file_access access) {
  std::lock_guard hold(lock_.mutex);
  std::string p = stored_path(path);
  if (files.count(p)) return -EEXIST;
  // For "a/b" the parent "a" must be listed in `directories`; a name without a slash needs no
  // parent.
  size_t slash = p.rfind('/');
  if (slash != std::string::npos &&
      std::find(directories.begin(), directories.end(), p.substr(0, slash)) == directories.end())
    return -ENOENT;
  if (int(handles_.size()) >= max_open) return -EMFILE;
  files[p] = "";
  handles_[next_handle_] = {p, access, 0};
  return next_handle_++;
}

int memory_platform::exists(const std::string& path) {
  std::lock_guard hold(lock_.mutex);
  std::string p = stored_path(path);
  if (files.count(p)) return 0;
  if (std::find(directories.begin(), directories.end(), p) != directories.end()) return 0;
  return -ENOENT;
}

long memory_platform::read(int handle, char* buffer, size_t size) {
  std::lock_guard hold(lock_.mutex);
  if (handle == STANDARD_INPUT) {
    size_t left = standard_input.size() - input_position_;
    size_t n = std::min(size, left);
    if (input_is_terminal) {
      // With "2\n1 1\n" waiting and a large buffer, lf is 1 and n becomes 2, so the second line is
      // left for the next read.
      size_t lf = standard_input.find('\n', input_position_);
      if (lf != std::string::npos) n = std::min(n, lf + 1 - input_position_);
    }
    std::memcpy(buffer, standard_input.data() + input_position_, n);
    input_position_ += n;
    return long(n);
  }
  auto it = handles_.find(handle);
  if (it == handles_.end()) return -EBADF;
  if (it->second.access == file_access::write_only) return -EBADF;
  const std::string& content = files[it->second.path];
  int64_t position = it->second.position;
  // Tested before the end of the file, so a failure set exactly at the file's size gives -EIO and
  // not 0.
  if (read_failure_at >= 0 && position >= read_failure_at) return -EIO;
  if (position >= int64_t(content.size())) return 0;
  size_t n = std::min(size, content.size() - size_t(position));
  // With read_failure_at 10 and position 8, this read gives 2 bytes and the next one fails.
  if (read_failure_at >= 0) n = std::min(n, size_t(read_failure_at - position));
  std::memcpy(buffer, content.data() + position, n);
  it->second.position += int64_t(n);
  return long(n);
}

long memory_platform::write(int handle, const char* data, size_t size) {
  std::lock_guard hold(lock_.mutex);
  if (handle == STANDARD_OUTPUT) {
    standard_output.append(data, size);
    return long(size);
  }
  if (handle == ERROR_OUTPUT) {
    error_output.append(data, size);
    return long(size);
  }
  auto it = handles_.find(handle);
  if (it == handles_.end()) return -EBADF;
  if (it->second.access == file_access::read_only) return -EBADF;
  std::string& content = files[it->second.path];
  size_t position = size_t(it->second.position);
  if (disk_space >= 0) {
    // The limit holds for each file by itself. With disk_space 10, position 8 and size 5, only 2
    // bytes are written and 2 is returned; the next write, at 10, gives -ENOSPC.
    if (position + size > size_t(disk_space)) {
      if (position >= size_t(disk_space)) return -ENOSPC;
      size = size_t(disk_space) - position;
    }
  }
  // After a seek beyond the end, the gap is filled with zero bytes. A write inside the file
  // replaces just its own range and keeps what follows.
  if (content.size() < position + size) content.resize(position + size);
  content.replace(position, size, data, size);
  it->second.position += int64_t(size);
  return long(size);
}

int memory_platform::seek(int handle, int64_t offset) {
  std::lock_guard hold(lock_.mutex);
  auto it = handles_.find(handle);
  if (it == handles_.end()) return -EBADF;
  it->second.position = offset;
  return 0;
}

int memory_platform::truncate(int handle, int64_t length) {
  std::lock_guard hold(lock_.mutex);
  auto it = handles_.find(handle);
  if (it == handles_.end()) return -EBADF;
  if (it->second.access == file_access::read_only) return -EINVAL;
  std::string& content = files[it->second.path];
  // Only shortens: a length beyond the end changes nothing. The handle's position is not moved.
  if (int64_t(content.size()) > length) content.resize(size_t(length));
  return 0;
}

int memory_platform::close(int handle) {
  std::lock_guard hold(lock_.mutex);
  return handles_.erase(handle) ? 0 : -EBADF;
}

int memory_platform::remove(const std::string& path) {
  std::lock_guard hold(lock_.mutex);
  return files.erase(stored_path(path)) ? 0 : -ENOENT;
}

int memory_platform::identity(int handle, file_identity* out) {
  std::lock_guard hold(lock_.mutex);
  auto it = handles_.find(handle);
  if (it == handles_.end()) return -EBADF;
  // Takes the lock a second time in the same thread, which is why the mutex must be recursive.
  return identity(it->second.path, out);
}

int memory_platform::identity(const std::string& path, file_identity* out) {
  std::lock_guard hold(lock_.mutex);
  auto it = files.find(stored_path(path));
  if (it == files.end()) return -ENOENT;
  // One file, one name: the identity follows from the name.
  *out = {1, uint64_t(std::hash<std::string>{}(it->first))};
  return 0;
}

bool memory_platform::is_ordinary_file(int handle) {
  std::lock_guard hold(lock_.mutex);
  auto it = handles_.find(handle);
  // Standard streams are not in handles_, so they count as not ordinary.
  if (it == handles_.end()) return false;
  return std::find(non_ordinary_files.begin(), non_ordinary_files.end(), it->second.path) ==
         non_ordinary_files.end();
}

bool memory_platform::is_ordinary_file(const std::string& path) {
  std::lock_guard hold(lock_.mutex);
  return files.count(stored_path(path)) != 0;
}

std::string memory_platform::current_directory() {
  std::lock_guard hold(lock_.mutex);
  return "/work";
}

int memory_platform::open_handles() const {
  std::lock_guard hold(lock_.mutex);
  return int(handles_.size());
}

}  // namespace ftx::testing
