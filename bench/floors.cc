/*
 * Times plain system calls on one file, with the clock read before the open and after the close.
 * The timed functions and file_size report failure as -1, which no real time or size can be.
 */
#include "bench/floors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "bench/clock.h"

namespace ftx {

double write_floor(const std::string& path, int64_t bytes) {
  // Text of the kind the programs write, so that no file system can take
  // a shortcut for blocks of zeros.
  char block[FLOOR_BLOCK_SIZE];
  // The text is 17 characters long, so the index stays short of its terminating zero; 1024 bytes
  // hold 60 whole lines and 4 characters more.
  for (int i = 0; i < FLOOR_BLOCK_SIZE; ++i) block[i] = "  -1.000000E+00\r\n"[i % 17];

  double start = monotonic_seconds();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  bool ok = true;
  for (int64_t left = bytes; left > 0 && ok;) {
    size_t n = left < FLOOR_BLOCK_SIZE ? size_t(left) : size_t(FLOOR_BLOCK_SIZE);
    ok = write(fd, block, n) == ssize_t(n);
    left -= int64_t(n);
  }
  // close comes first in the condition so that the descriptor is released even after a failed
  // write.
  ok = close(fd) == 0 && ok;
  double seconds = monotonic_seconds() - start;
  unlink(path.c_str());
  return ok ? seconds : -1;
}

double read_floor(const std::string& path) {
  char block[FLOOR_BLOCK_SIZE];
  double start = monotonic_seconds();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0) {
  }
  close(fd);
  double seconds = monotonic_seconds() - start;
  // read gives 0 at the end of the file and -1 on an error, so only a complete pass yields a time.
  return n == 0 ? seconds : -1;
}

void read_through(const std::string& path) {
  char chunk[1 << 14];
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  while (read(fd, chunk, sizeof chunk) > 0) {
  }
  close(fd);
}

int64_t file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

}  // namespace ftx
