#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>

#include "model/platform.h"

namespace ftx {

namespace {

int access_flags(file_access access) {
  switch (access) {
    case file_access::read_write: return O_RDWR;
    case file_access::read_only: return O_RDONLY;
    case file_access::write_only: return O_WRONLY;
  }
  return O_RDONLY;
}

class posix final : public platform {
 public:
  // Every standard stream closed at the start is held by a placeholder, so
  // that no file the program opens takes its descriptor; the stream itself
  // stays closed to the program.  A write to a pipe that nothing reads
  // fails with -EPIPE, rather than end the process without a word.
  posix() {
    for (int handle = STANDARD_INPUT; handle <= ERROR_OUTPUT; ++handle) {
      if (fcntl(handle, F_GETFD) >= 0 || errno != EBADF) continue;
      closed_[handle] = true;
      hold(handle);
    }
    std::signal(SIGPIPE, SIG_IGN);
  }

  bool is_terminal(int handle) override { return !closed(handle) && isatty(handle) == 1; }

  int open_existing(const std::string& path, file_access access) override {
    int fd = ::open(path.c_str(), access_flags(access) | O_CLOEXEC);
    if (fd < 0) return -errno;
    struct stat st;
    // A read-only open of a directory succeeds, so the type is checked here and the descriptor
    // closed again.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return -EISDIR;
    }
    return fd;
  }

  int create_new(const std::string& path, file_access access) override {
    // O_EXCL makes the check and the creation one step; the process's umask cuts the 0666 mode.
    int fd = ::open(path.c_str(), access_flags(access) | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd < 0 ? -errno : fd;
  }

  int exists(const std::string& path) override {
    struct stat st;
    // lstat doesn't follow links, so a dangling symbolic link counts as existing, just as
    // create_new refuses it.
    return lstat(path.c_str(), &st) == 0 ? 0 : -errno;
  }

  long read(int handle, char* buffer, size_t size) override {
    if (closed(handle)) return -EBADF;
    ssize_t n = ::read(handle, buffer, size);
    return n < 0 ? -errno : long(n);
  }

  long write(int handle, const char* data, size_t size) override {
    if (closed(handle)) return -EBADF;
    ssize_t n = ::write(handle, data, size);
    if (n < 0) return -errno;
    if (n == 0 && size > 0) return -ENOSPC;
    return long(n);
  }

  int seek(int handle, int64_t offset) override {
    return lseek(handle, off_t(offset), SEEK_SET) < 0 ? -errno : 0;
  }

  int truncate(int handle, int64_t length) override {
    // A file already cut there is left alone: cutting an empty file to
    // nothing would also make some file systems write it out in full at
    // its close, as they do for a file replaced by cutting.
    struct stat st;
    if (fstat(handle, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == off_t(length)) return 0;
    return ftruncate(handle, off_t(length)) < 0 ? -errno : 0;
  }

  int close(int handle) override { return ::close(handle) < 0 ? -errno : 0; }

  int remove(const std::string& path) override {
    return unlink(path.c_str()) < 0 ? -errno : 0;
  }

  int identity(int handle, file_identity* out) override {
    struct stat st;
    if (fstat(handle, &st) < 0) return -errno;
    *out = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    return 0;
  }

  int identity(const std::string& path, file_identity* out) override {
    struct stat st;
    // stat follows links, so a link's path gives the same identity as a handle opened through it.
    if (stat(path.c_str(), &st) < 0) return -errno;
    *out = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    return 0;
  }

  bool is_ordinary_file(int handle) override {
    struct stat st;
    return fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
  }

  bool is_ordinary_file(const std::string& path) override {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::string current_directory() override {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
  }

 private:
  bool closed(int handle) const {
    return handle >= STANDARD_INPUT && handle <= ERROR_OUTPUT && closed_[handle];
  }

  // Puts a placeholder on the closed descriptor `handle`: the null device,
  // or the root directory where there is none.  The lower descriptors are
  // open, so the open takes `handle` itself.
  static void hold(int handle) {
    int fd = ::open("/dev/null", O_RDWR);
    if (fd < 0) fd = ::open("/", O_RDONLY | O_DIRECTORY);
    if (fd >= 0 && fd != handle) {
      dup2(fd, handle);
      ::close(fd);
    }
  }

  bool closed_[3] = {false, false, false};
};

}  // namespace

platform& posix_platform() {
  static posix the_platform;
  return the_platform;
}

}  // namespace ftx
