/*
 * Feeds repeated units into a descriptor from a forked child, leaving the parent free to start the
 * reader. In the child, both starters end in write_stream_and_exit; the parent gets the process
 * id, or -1. That id goes to stop_stream_writer, which also reaps a writer that has already
 * finished.
 */
#include "bench/generated_stream.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ftx {

namespace {

constexpr size_t CHUNK_SIZE = 1 << 16;

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    // An interrupted write moved no bytes and is repeated unchanged.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Writes `part` in chunks of whole units.
bool write_part(int fd, const stream_part& part, char* chunk) {
  const size_t unit_size = part.unit.size();
  if (unit_size == 0) return true;
  if (unit_size > CHUNK_SIZE) {
    for (int64_t i = 0; i < part.times; ++i)
      if (!write_all(fd, part.unit.data(), unit_size)) return false;
    return true;
  }
  const int64_t units_per_chunk = int64_t(CHUNK_SIZE / unit_size);
  // Copies just as many units as the largest write below needs. A 1-byte unit repeated 200,000,000
  // times fills the 65,536 bytes once, then goes out as 3,051 full chunks and one of 49,664 bytes.
  const int64_t filled = std::min(units_per_chunk, part.times);
  for (int64_t i = 0; i < filled; ++i)
    std::copy(part.unit.begin(), part.unit.end(), chunk + size_t(i) * unit_size);
  for (int64_t left = part.times; left > 0;) {
    int64_t units = std::min(left, units_per_chunk);
    if (!write_all(fd, chunk, size_t(units) * unit_size)) return false;
    left -= units;
  }
  return true;
}

[[noreturn]] void write_stream_and_exit(const generated_stream& stream, int fd) {
  // The reader closing the pipe ends the writer at its next write.
  signal(SIGPIPE, SIG_DFL);
  static char chunk[CHUNK_SIZE];
  for (const stream_part& part : stream)
    if (!write_part(fd, part, chunk)) _exit(1);
  _exit(close(fd) == 0 ? 0 : 1);
}

}  // namespace

int64_t stream_size(const generated_stream& stream) {
  int64_t size = 0;
  for (const stream_part& part : stream) size += int64_t(part.unit.size()) * part.times;
  return size;
}

pid_t start_stream_writer(const generated_stream& stream, int fd) {
  pid_t pid = fork();
  if (pid == 0) write_stream_and_exit(stream, fd);
  return pid;
}

pid_t start_named_pipe_writer(const generated_stream& stream, const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) _exit(1);
    write_stream_and_exit(stream, fd);
  }
  return pid;
}

void stop_stream_writer(pid_t pid) {
  // kill would take 0 as the caller's process group and -1 as every process it may signal, so the
  // id of a writer that did not start must stop here.
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace ftx
