// A stream of bytes made as it is read: parts, each a unit repeated a
// number of times, written by a process of its own into a pipe or a named
// pipe, so that an input of hundreds of megabytes takes neither memory
// nor disk.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ftx {

struct stream_part {
  std::string unit;
  int64_t times = 1;
};

using generated_stream = std::vector<stream_part>;

// The number of bytes of `stream`.
int64_t stream_size(const generated_stream& stream);

// Starts a process that writes `stream` into the descriptor `fd` and
// ends, also at a write once the pipe's reader has closed it.  -1 on
// failure.
pid_t start_stream_writer(const generated_stream& stream, int fd);

// The same for the named pipe `path`, which the process opens for writing
// (waiting there until a reader opens it).
pid_t start_named_pipe_writer(const generated_stream& stream, const std::string& path);

// Ends the writer `pid` wherever it is and waits for it.
void stop_stream_writer(pid_t pid);

}  // namespace ftx
